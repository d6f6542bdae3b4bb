/*
 * Checks the search functions on short literal strings, where the expected offsets and counts can
 * be worked out by hand.
 */
#include "editor/chrome/SourceFind.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

// "Level" starts at 1 and 9: a search from 2 has passed the first, and one from 10 has passed
// both, so it comes back to 1.
TEST(SourceFind, theNextOccurrenceGoesOnFromTheStartAndAnEmptyQueryFindsNothing) {
  struct Case {
    const char* text;
    const char* query;
    std::size_t from;
    std::optional<std::size_t> found;
  } cases[] = {
      {"<Level/><Level/>", "Level", 0, 1},
      {"<Level/><Level/>", "Level", 2, 9},
      {"<Level/><Level/>", "Level", 10, 1},  // wraps round
      {"<Level/>", "Level", 100, 1},          // past the end
      {"<Level/>", "Cube", 0, std::nullopt},
      {"<Level/>", "", 0, std::nullopt},
      {"ab", "abc", 0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SourceFind::next(c.text, c.query, c.from), c.found) << c.text << " " << c.from;
}

TEST(SourceFind, replaceAllNeverRescansWhatItPutInAndCountsWhatItReplaced) {
  // The replacement contains the query, so a loop that searched its own output would keep finding
  // more than these three.
  std::string text = "aaa";
  EXPECT_EQ(SourceFind::replaceAll(text, "a", "aa"), 3u);
  EXPECT_EQ(text, "aaaaaa");
  text = "<Cube/><Cube/>";
  EXPECT_EQ(SourceFind::replaceAll(text, "Cube", "Sphere"), 2u);
  EXPECT_EQ(text, "<Sphere/><Sphere/>");
  EXPECT_EQ(SourceFind::replaceAll(text, "Cone", "x"), 0u);
  EXPECT_EQ(SourceFind::replaceAll(text, "", "x"), 0u);
  // Neither call that replaced nothing may have altered the text left by the Sphere step.
  EXPECT_EQ(text, "<Sphere/><Sphere/>");
  EXPECT_EQ(SourceFind::count("aaaa", "aa"), 2u) << "occurrences do not overlap";
  EXPECT_EQ(SourceFind::count("abc", ""), 0u);
}
