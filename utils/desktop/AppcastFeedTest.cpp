/*
 * Feeds small documents to the parser and checks both places a version can stand, the fallback for
 * the shown version, and the refusal of other text.
 */
#include "utils/desktop/AppcastFeed.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

TEST(AppcastFeed, readsVersionsFromEnclosuresAndElements) {
  // The feed binds the prefix "sp" instead of the customary "sparkle", so the lookup has to follow
  // the declaration. The last item names no version, so three items give two entries.
  const auto items = AppcastFeed::parse(R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sp="http://www.andymatuschak.org/xml-namespaces/sparkle">
  <channel>
    <title>Zorvane3D</title>
    <item>
      <title>Version 2.2.0</title>
      <enclosure url="https://example.invalid/setup-2.2.0.exe" sp:version="2.2.0" length="0" type="application/octet-stream"/>
    </item>
    <item>
      <title>Version 2.3</title>
      <sp:version>2.3.0.118</sp:version>
      <sp:shortVersionString>2.3</sp:shortVersionString>
    </item>
    <item><title>No version</title><enclosure url="https://example.invalid/x.exe"/></item>
  </channel>
</rss>)");
  ASSERT_TRUE(items.has_value());
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ((*items)[0].version, "2.2.0");
  EXPECT_EQ((*items)[0].displayVersion, "2.2.0");
  EXPECT_EQ((*items)[0].title, "Version 2.2.0");
  EXPECT_EQ((*items)[1].version, "2.3.0.118");
  EXPECT_EQ((*items)[1].displayVersion, "2.3");

  const auto newest = AppcastFeed::newest(*items);
  ASSERT_TRUE(newest.has_value());
  EXPECT_EQ(newest->version, "2.3.0.118");
}

TEST(AppcastFeed, textThatIsNoFeedIsRefused) {
  // The HTML page is well-formed but has no rss element; the last text has one, but its tags are
  // not closed.
  for (const std::string text : {"", "not xml", "<html><body>Not found</body></html>", "<rss><channel>"}) {
    EXPECT_FALSE(AppcastFeed::parse(text).has_value()) << text;
  }
  // An empty channel still counts as a feed, so the result is an empty list and not nullopt.
  EXPECT_EQ(AppcastFeed::parse("<rss><channel/></rss>")->size(), 0u);
  EXPECT_FALSE(AppcastFeed::newest({}).has_value());
}
