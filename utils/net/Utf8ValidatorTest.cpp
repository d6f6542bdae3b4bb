/*
 * Checks Utf8Validator both ways it is used: isValid on whole texts, and feed called piece by
 * piece on one object. The table puts accepted edge values next to the forbidden forms just beyond
 * them, and the later tests follow the state kept between calls.
 */
#include "utils/net/Utf8Validator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorvane3D;

TEST(Utf8Validator, acceptsWellFormedTextAndRejectsWhatRfc3629Forbids) {
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
  };
  // Neighbours show that each bound is exact: ED 9F BF is the last code point before the
  // surrogates and passes, ED A0 80 is the first surrogate and fails.
  const std::vector<Case> cases = {
      {"empty", "", true},
      {"ascii", "hello", true},
      {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", true},
      {"edges U+0080 U+07FF U+0800 U+FFFF", "\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf", true},
      {"last before and first after the surrogates", "\xed\x9f\xbf\xee\x80\x80", true},
      {"highest code point U+10FFFF", "\xf4\x8f\xbf\xbf", true},
      {"stray continuation byte", "a\x80", false},
      {"overlong two-byte form", "\xc0\xaf", false},
      {"overlong C1", "\xc1\xbf", false},
      {"overlong three-byte form", "\xe0\x9f\xbf", false},
      {"overlong four-byte form", "\xf0\x8f\xbf\xbf", false},
      {"surrogate U+D800", "\xed\xa0\x80", false},
      {"past U+10FFFF", "\xf4\x90\x80\x80", false},
      {"F5 lead byte", "\xf5\x80\x80\x80", false},
      {"FF byte", "\xff", false},
      {"lead byte followed by ascii", "\xc3(", false},
      {"truncated at the end", "\xe2\x82", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8Validator::isValid(c.bytes), c.valid) << c.name;
  }
}

TEST(Utf8Validator, codePointSplitAcrossPiecesAtEveryPointIsValid) {
  const std::string text = "a\xf0\x9f\x98\x80\xe2\x82\xac\xc3\xa9";
  // The first and last cut make one piece empty, which must leave the state as it was.
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    Utf8Validator validator;
    EXPECT_TRUE(validator.feed(std::string_view(text).substr(0, cut))) << cut;
    EXPECT_TRUE(validator.feed(std::string_view(text).substr(cut))) << cut;
    EXPECT_TRUE(validator.complete()) << cut;
  }
}

TEST(Utf8Validator, badByteFailsAsSoonAsItArrivesAndStaysFailed) {
  Utf8Validator validator;
  // An open sequence is no error yet, so feed returns true and only complete() tells that bytes
  // are owed.
  EXPECT_TRUE(validator.feed("\xe2"));
  EXPECT_FALSE(validator.complete()) << "a code point is still open";
  EXPECT_FALSE(validator.feed("\x28"));
  // These bytes are plain ASCII; they are refused only because the failure lasts until reset().
  EXPECT_FALSE(validator.feed("fine"));
  validator.reset();
  EXPECT_TRUE(validator.feed("fine"));
  EXPECT_TRUE(validator.complete());
}
