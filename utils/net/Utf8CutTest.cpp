/*
 * Checks where utf8Prefix cuts, first with a table of texts whose characters end before, at or
 * across the limit, then by trying every limit on one valid text. The second test uses
 * Utf8Validator as an independent judge that the kept part still ends on a character boundary.
 */
#include "utils/net/Utf8Cut.h"
#include "utils/net/Utf8Validator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorvane3D;

TEST(Utf8Cut, aCutNeverEndsInsideACharacter) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t maxBytes;
    std::string kept;
  };
  const std::string a19(19, 'a');
  // With six continuation bytes and limit 5 the back-off goes from 5 to 2, still finds a
  // continuation byte there, and returns to 5.
  const std::vector<Case> cases = {
      {"shorter than the limit", "abc", 20, "abc"},
      {"exactly the limit", a19 + "b", 20, a19 + "b"},
      {"ascii past the limit", a19 + "bcd", 20, a19 + "b"},
      {"two-byte character across the limit", a19 + "\xc3\xa9", 20, a19},
      {"two-byte character ending at the limit", std::string(18, 'a') + "\xc3\xa9z", 20,
       std::string(18, 'a') + "\xc3\xa9"},
      {"three-byte character across the limit", std::string(18, 'a') + "\xe2\x82\xac", 20, std::string(18, 'a')},
      {"four-byte character across the limit", std::string(17, 'a') + "\xf0\x9f\x98\x80", 20, std::string(17, 'a')},
      {"four-byte character split after its first byte", a19 + "\xf0\x9f\x98\x80", 20, a19},
      {"a limit inside the first character", "\xc3\xa9", 1, ""},
      {"a limit of zero", "abc", 0, ""},
      {"bytes that are no UTF-8 are cut where they fall", "\x80\x80\x80\x80\x80\x80", 5, "\x80\x80\x80\x80\x80"},
      {"a stray lead byte stays", a19 + "\xc3z", 20, a19 + "\xc3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(utf8Prefix(c.text, c.maxBytes)), c.kept) << c.name;
  }
}

TEST(Utf8Cut, validTextStaysValidAtEveryLimit) {
  // Characters of one to four bytes, 13 bytes in all, so the limits run from 0 to 14, one past the
  // end.
  const std::string text = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z\xd7\xa9";
  for (std::size_t limit = 0; limit <= text.size() + 1; ++limit) {
    const std::string_view kept = utf8Prefix(text, limit);
    EXPECT_TRUE(Utf8Validator::isValid(kept)) << limit;
    EXPECT_LE(kept.size(), limit);
    // The 3 is added on the left because the sizes are unsigned: limit - 3 would wrap for limits
    // below 3.
    EXPECT_GE(kept.size() + 3, std::min(limit, text.size())) << limit;
  }
}
