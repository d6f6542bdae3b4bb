/*
 * Draws 10000 identifiers on one thread and checks each for the lower-case 8-4-4-4-12 form,
 * version digit 4, a variant digit from 8 to b, and repeats.
 */
#include "engine/document/ZrvGuid.h"

#include <gtest/gtest.h>

#include <regex>
#include <unordered_set>

using namespace Zorvane3D;

TEST(ZrvGuid, tenThousandGuidsAreDistinctVersion4Texts) {
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::unordered_set<std::string> seen;
  for (int i = 0; i < 10000; ++i) {
    const std::string guid = ZrvGuid::generate();
    ASSERT_TRUE(std::regex_match(guid, form)) << guid;
    ASSERT_TRUE(seen.insert(guid).second) << "repeated " << guid;
  }
}
