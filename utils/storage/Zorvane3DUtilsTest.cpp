/*
 * Pins down the edge cases of the Zorvane3DUtils helpers, mostly with literal inputs and expected
 * results. The tables run one input through several checks, or many inputs through one, and print
 * the text that failed. The id test works from whatever value the shared counter has reached, so
 * it does not depend on which tests ran before. The geometry tests use one triangle in the z = 0
 * plane and rays along the z axis, which makes the expected hits easy to work out by hand.
 */
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreQuaternion.h>
#include <OgreRay.h>
#include <OgreVector.h>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace Zorvane3D;
using Strings = std::vector<std::string>;

TEST(Zorvane3DUtils, idsComeFromOneCounterInOrder) {
  const int first = Zorvane3DUtils::getNextId();
  EXPECT_EQ(Zorvane3DUtils::getNextIdStr(), std::to_string(first + 1));
  EXPECT_EQ(Zorvane3DUtils::getNextId(), first + 2);
}

TEST(Zorvane3DUtils, formatVarNameKeepsOnlyAsciiLettersAndDigits) {
  EXPECT_EQ(Zorvane3DUtils::formatVarName("my var-1"), "my_var_1");
  EXPECT_EQ(Zorvane3DUtils::formatVarName("3d"), "3d");
  EXPECT_EQ(Zorvane3DUtils::formatVarName(""), "");
  // The two bytes of a UTF-8 "é" are replaced one by one, hence two underscores.
  EXPECT_EQ(Zorvane3DUtils::formatVarName("h\xC3\xA9"), "h__");
}

// Runs each text through four checks whose rules overlap but differ. " 12" passes the two that
// skip leading blanks but not isNumber, "+5" fails isNumber because it takes only a minus sign,
// and "0x1A" is accepted by isNumeric alone. The twenty-digit row passes everywhere, since none of
// the checks tests the range.
TEST(Zorvane3DUtils, numberChecksFollowTheirSyntax) {
  struct Case {
    const char* text;
    bool numeric;
    bool integerSigned;
    bool integerUnsigned;
    bool number;
  };
  const Case cases[] = {
      {"0x1A", true, false, false, false},  {"-2.5e3", true, false, false, false},
      {"nan", true, false, false, false},   {" 12", true, true, true, false},
      {"", false, false, false, false},     {"12 ", false, false, false, false},
      {"1,5", false, false, false, false},  {"+5", true, true, true, false},
      {"-5", true, true, false, true},      {"5.0", true, false, false, true},
      {"-0.50", true, false, false, true},  {"42", true, true, true, true},
      {"1.", true, false, false, false},    {".5", true, false, false, false},
      {"1e5", true, false, false, false},   {"99999999999999999999", true, true, true, true},
  };
  for (const Case& c : cases) {
    // Adds the text to every failure message in this pass, which the four expectations do not
    // print themselves.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Zorvane3DUtils::isNumeric(c.text), c.numeric);
    EXPECT_EQ(Zorvane3DUtils::isInteger(c.text, true), c.integerSigned);
    EXPECT_EQ(Zorvane3DUtils::isInteger(c.text, false), c.integerUnsigned);
    EXPECT_EQ(Zorvane3DUtils::isNumber(c.text), c.number);
  }
}

TEST(Zorvane3DUtils, safeStofFallsBackUnlessTheWholeTextIsAFiniteFloat) {
  EXPECT_FLOAT_EQ(Zorvane3DUtils::safeStof("2.5", -1.0f), 2.5f);
  EXPECT_FLOAT_EQ(Zorvane3DUtils::safeStof(" 2.5", -1.0f), 2.5f);
  // Each text fails for its own reason: "2.5 " and "2.5x" leave bytes unread, "" has nothing to
  // parse, "1e40" lies beyond the largest float (about 3.4e38), and "inf" and "nan" parse fully
  // but are not finite.
  for (const char* text : {"2.5 ", "2.5x", "", "1e40", "inf", "nan"}) {
    EXPECT_EQ(Zorvane3DUtils::safeStof(text, -1.0f), -1.0f) << text;
  }
}

// The rows sit on both sides of int's limits: 2147483647 is returned and 2147483648 is not. "- 1"
// gives nothing because a digit must follow the sign directly.
TEST(Zorvane3DUtils, parseLeadingIntReadsAsStoiDoesAndRefusesWhatItCannotHold) {
  const struct {
    const char* text;
    std::optional<int> value;
  } cases[] = {
      {"42", 42},          {"  -7", -7},   {"+3", 3},         {"12abc", 12},     {"2147483647", 2147483647},
      {"", std::nullopt}, {"abc", std::nullopt}, {"- 1", std::nullopt}, {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt}, {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Zorvane3DUtils::parseLeadingInt(c.text), c.value) << c.text;
}

TEST(Zorvane3DUtils, toleranceIsInclusiveAndNanNeverFits) {
  EXPECT_TRUE(Zorvane3DUtils::isWithinTolerance(5, 3, 2));
  EXPECT_TRUE(Zorvane3DUtils::isWithinTolerance(1, 3, 2));
  EXPECT_FALSE(Zorvane3DUtils::isWithinTolerance(6, 3, 2));
  // Added as plain ints, b + tolerance would overflow here.
  EXPECT_TRUE(Zorvane3DUtils::isWithinTolerance(std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 1));
  EXPECT_FALSE(Zorvane3DUtils::isWithinTolerance(std::numeric_limits<float>::quiet_NaN(), 1.0f, 5.0f));
}

TEST(Zorvane3DUtils, scaleToLongestSideOnlyShrinks) {
  int w = 2048, h = 1024;
  EXPECT_TRUE(Zorvane3DUtils::scaleToLongestSide(512, w, h));
  EXPECT_EQ(w, 512);
  EXPECT_EQ(h, 256);
  w = 400, h = 300;
  EXPECT_FALSE(Zorvane3DUtils::scaleToLongestSide(512, w, h));
  EXPECT_EQ(w, 400);
  // At factor 0.1 the height would round to 0; the expected 1 pins the lower bound on a side.
  w = 1000, h = 1;
  EXPECT_TRUE(Zorvane3DUtils::scaleToLongestSide(100, w, h));
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 1);
  EXPECT_FALSE(Zorvane3DUtils::scaleToLongestSide(0, w, h));
}

TEST(Zorvane3DUtils, removeFirstSlashesDropsLeadingParts) {
  EXPECT_EQ(Zorvane3DUtils::removeFirstSlashes("a/b/c/d", 2), "c/d");
  // Asking for more parts than there are keeps the last one instead of emptying the text.
  EXPECT_EQ(Zorvane3DUtils::removeFirstSlashes("a/b/c", 5), "c");
  EXPECT_EQ(Zorvane3DUtils::removeFirstSlashes("abc", 1), "abc");
  EXPECT_EQ(Zorvane3DUtils::removeFirstSlashes("a/b", 0), "a/b");
}

TEST(Zorvane3DUtils, toLowerChangesAsciiLettersOnly) {
  // The bytes C3 89 are a UTF-8 "É"; they must come through unchanged, or the text would turn into
  // a different character or invalid UTF-8.
  EXPECT_EQ(Zorvane3DUtils::toLower("Tree.PNG \xC3\x89"), "tree.png \xC3\x89");
}

TEST(Zorvane3DUtils, splitStringBehavesLikeALineReader) {
  EXPECT_EQ(Zorvane3DUtils::splitString("", ','), Strings{});
  EXPECT_EQ(Zorvane3DUtils::splitString("a,,b", ','), (Strings{"a", "", "b"}));
  EXPECT_EQ(Zorvane3DUtils::splitString(",a", ','), (Strings{"", "a"}));
  // A trailing delimiter adds nothing after "a", yet in the next line a lone delimiter gives one
  // empty piece: the one in front of it.
  EXPECT_EQ(Zorvane3DUtils::splitString("a,", ','), Strings{"a"});
  EXPECT_EQ(Zorvane3DUtils::splitString(",", ','), Strings{""});
  // Splitting gives " a ", " " and "b\t"; trimming empties the middle piece, which is then
  // dropped.
  EXPECT_EQ(Zorvane3DUtils::splitStringTrimmed(" a , ,b\t", ','), (Strings{"a", "b"}));
}

TEST(Zorvane3DUtils, transformationWithZeroScaleOrNanIsInvalid) {
  const Ogre::Vector3 origin(0, 0, 0);
  const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(Zorvane3DUtils::isValidTransformation(origin, identity, Ogre::Vector3(1, 1, 1)));
  EXPECT_FALSE(Zorvane3DUtils::isValidTransformation(origin, identity, Ogre::Vector3(1, 0, 1)));
  // Negative zero equals zero in a comparison, so a scale of -0 must be refused like 0.
  EXPECT_FALSE(Zorvane3DUtils::isValidTransformation(origin, identity, Ogre::Vector3(1, -0.0f, 1)));
  EXPECT_FALSE(Zorvane3DUtils::isValidTransformation(Ogre::Vector3(nan, 0, 0), identity, Ogre::Vector3(1, 1, 1)));
  // OGRE's constructor takes w first, so the NaN sits in w while x, y and z are finite.
  EXPECT_FALSE(Zorvane3DUtils::isValidTransformation(origin, Ogre::Quaternion(nan, 0, 0, 0), Ogre::Vector3(1, 1, 1)));
  EXPECT_FALSE(Zorvane3DUtils::isValidFloat(std::numeric_limits<float>::infinity()));
}

TEST(Zorvane3DUtils, rayHitsFrontFacesAndBackFacesOnlyWhenAsked) {
  // Counter-clockwise seen from +z: the front face looks towards +z.
  const Ogre::Vector3 a(-1, -1, 0), b(1, -1, 0), c(0, 1, 0);
  // The ray starts at z = 5 and its direction has length 1, so the distance to the plane z = 0 is
  // exactly 5.
  const Ogre::Ray fromFront(Ogre::Vector3(0, 0, 5), Ogre::Vector3(0, 0, -1));
  const Ogre::Ray fromBehind(Ogre::Vector3(0, 0, -5), Ogre::Vector3(0, 0, 1));

  const auto front = Zorvane3DUtils::checkRayTriangleIntersection(fromFront, a, b, c, false);
  EXPECT_TRUE(front.first);
  EXPECT_FLOAT_EQ(front.second, 5.0f);
  EXPECT_FALSE(Zorvane3DUtils::checkRayTriangleIntersection(fromBehind, a, b, c, false).first);
  EXPECT_TRUE(Zorvane3DUtils::checkRayTriangleIntersection(fromBehind, a, b, c, true).first);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Passing true for back faces leaves the NaN vertex as the only reason for a miss.
  EXPECT_EQ(Zorvane3DUtils::checkRayTriangleIntersection(fromFront, Ogre::Vector3(nan, 0, 0), b, c, true),
            std::make_pair(false, 0.0f));
}

TEST(Zorvane3DUtils, indexOutsideTheVerticesIsAMissWithoutReadingThem) {
  const Ogre::Ray ray(Ogre::Vector3(0, 0, 5), Ogre::Vector3(0, 0, -1));
  const Ogre::Vector3 vertices[] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
  // Starting at entry 1 gives the triangle 0, 1, 2, and the leading 7 would cause a miss if the
  // offset were ignored. Starting at entry 2 gives 1, 2, 3, where 3 is not below the vertex count
  // of 3; the null vertex pointer would crash if it were read.
  const std::uint32_t indices[] = {7, 0, 1, 2, 3};
  EXPECT_TRUE(Zorvane3DUtils::checkRayTriangleIntersectionWithIndices(ray, vertices, indices, 1, 3, false).first);
  EXPECT_EQ(Zorvane3DUtils::checkRayTriangleIntersectionWithIndices(ray, nullptr, indices, 2, 3, false),
            std::make_pair(false, 0.0f));
}
