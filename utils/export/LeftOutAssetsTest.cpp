/*
 * Checks the wording of the left-out sentence, the clean-up of outside text and the reasons for
 * failed library copies. The table cases compare whole sentences, so a change of punctuation fails
 * them too, while the clean-up cases mostly search for pieces of a longer sentence.
 */
#include "utils/export/LeftOutAssets.h"

#include "utils/net/Utf8Validator.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

namespace {

using Assets = std::vector<LeftOutAsset>;

// The names all differ, so none is dropped as a duplicate.
Assets numbered(int count) {
  Assets assets;
  for (int i = 1; i <= count; ++i) assets.push_back({"p" + std::to_string(i) + ".png", "not in the library"});
  return assets;
}

TEST(LeftOutAssets, theSentenceNamesTheFirstFewWithWhyAndCountsTheRest) {
  // Five equals kLeftOutNamed, so no count follows; seven leaves 7 - 5 = 2 to count. With
  // halves.png repeated, its first reason stays and the plural comes from two distinct names.
  const struct {
    const char* what;
    Assets assets;
    std::string sentence;
  } cases[] = {
      {"none", {}, ""},
      {"one", {{"halves.png", "not in the library"}},
       "Left out of the export, so the game plays without it: halves.png (not in the library)."},
      {"two, one of them twice",
       {{"halves.png", "not in the library"}, {"sky.png", "download failed: status 404"},
        {"halves.png", "could not be read"}},
       "Left out of the export, so the game plays without them: halves.png (not in the library); sky.png (download "
       "failed: status 404)."},
      {"five", numbered(5),
       "Left out of the export, so the game plays without them: p1.png (not in the library); p2.png (not in the "
       "library); p3.png (not in the library); p4.png (not in the library); p5.png (not in the library)."},
      {"seven", numbered(7),
       "Left out of the export, so the game plays without them: p1.png (not in the library); p2.png (not in the "
       "library); p3.png (not in the library); p4.png (not in the library); p5.png (not in the library); and 2 more "
       "(see zrv_export.log)."},
  };
  for (const auto& c : cases) EXPECT_EQ(leftOutSentence(c.assets), c.sentence) << c.what;
}

TEST(LeftOutAssets, namesAreMadeReadableAndShort) {
  // In the second name 0xFF can start no character and 0xC3 lacks its continuation byte, so each
  // gives its own "?". The third has 304 bytes and is cut.
  const std::string sentence = leftOutSentence({{"a\nb\x01.png", "not in the library"},
                                                {"bad\xff\xc3.png", "could not be read"},
                                                {std::string(300, 'x') + ".png", "not in the library"}});
  EXPECT_NE(sentence.find("a\\x0ab\\x01.png (not in the library)"), std::string::npos) << sentence;
  EXPECT_NE(sentence.find("bad??.png (could not be read)"), std::string::npos) << sentence;
  EXPECT_NE(sentence.find(std::string(80, 'x') + "\xe2\x80\xa6 (not in the library)"), std::string::npos) << sentence;
  // Together with the check for 80, this pins the cut to the exact byte.
  EXPECT_EQ(sentence.find(std::string(81, 'x')), std::string::npos);
  EXPECT_TRUE(Utf8Validator::isValid(sentence));
  // A cut never splits a character.
  EXPECT_EQ(readableText(std::string(79, 'x') + "\xc3\xa9", 80), std::string(79, 'x') + "\xe2\x80\xa6");
  // Five bytes are within the limit, so no ellipsis is added.
  EXPECT_EQ(readableText("caf\xc3\xa9", 80), "caf\xc3\xa9");
}

TEST(LeftOutAssets, aLibraryCopyFailureSaysWhetherTheFileIsThere) {
  const std::error_code error = std::make_error_code(std::errc::no_space_on_device);
  EXPECT_EQ(libraryCopyFailure("/nonexistent/zrv/halves.png", error), "not in the library");
  // This link leads to the running test program, which exists and can be opened, so the last
  // reason is reached. Only the start is compared, because the system words the rest.
  EXPECT_EQ(libraryCopyFailure("/proc/self/exe", error).rfind("could not be copied: ", 0), 0u);
}

}  // namespace
