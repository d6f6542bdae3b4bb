/*
 * Drives the identity cache through its public calls alone: packets go in with storeAll, and find,
 * bytesUsed, senderCount and whole-cache equality show what they left behind. Expected byte counts
 * are built from costOf and the overhead constants, so they follow a change of those constants.
 * The tests share no cache, and the limit test sizes its own so that packets of one or two
 * identities reach the boundary.
 */
#include "engine/multiplayer/ZrvMultiplayerIdentityCache.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zorvane3D;

namespace {

using Identity = ZrvMultiplayerIdentityCache::Identity;
using Store = ZrvMultiplayerIdentityCache::StoreResult;

Identity namedIdentity(const std::string& guid, std::size_t nameBytes = 4) {
  return {guid, "original", "player", std::string(nameBytes, 'n'), 1};
}

}  // namespace

TEST(ZrvMultiplayerIdentityCache, aPacketsIdentitiesAreStoredAndTheLastOfASlotWins) {
  ZrvMultiplayerIdentityCache cache;
  ASSERT_EQ(cache.storeAll("p1", {{1, namedIdentity("a")}, {2, namedIdentity("b")}, {1, namedIdentity("c")}}),
            Store::Stored);
  ASSERT_NE(cache.find("p1", 1), nullptr);
  EXPECT_EQ(cache.find("p1", 1)->guid, "c");
  EXPECT_EQ(cache.find("p1", 2)->guid, "b");
  EXPECT_EQ(cache.find("p1", 3), nullptr);
  EXPECT_EQ(cache.find("p2", 1), nullptr);
  // The 2 is the length of "p1", counted once for the sender. The replaced identity "a" must leave
  // no cost behind.
  EXPECT_EQ(cache.bytesUsed(), ZrvMultiplayerIdentityCache::kSenderOverheadBytes + 2 +
                                   ZrvMultiplayerIdentityCache::costOf(namedIdentity("c")) +
                                   ZrvMultiplayerIdentityCache::costOf(namedIdentity("b")));
}

TEST(ZrvMultiplayerIdentityCache, replacingDroppingAndClearingGiveTheirBytesBack) {
  ZrvMultiplayerIdentityCache cache;
  ASSERT_EQ(cache.storeAll("p1", {{1, namedIdentity("a", 200)}}), Store::Stored);
  const std::size_t one = cache.bytesUsed();
  ASSERT_EQ(cache.storeAll("p1", {{1, namedIdentity("a", 10)}}), Store::Stored);
  // Only the name shrank, from 200 bytes to 10, so exactly 190 come back.
  EXPECT_EQ(cache.bytesUsed(), one - 190);
  ASSERT_EQ(cache.storeAll("p2", {{1, namedIdentity("b")}}), Store::Stored);
  EXPECT_EQ(cache.senderCount(), 2u);
  const std::size_t two = cache.bytesUsed();
  cache.dropSender("p1");
  cache.dropSender("unknown");
  EXPECT_EQ(cache.find("p1", 1), nullptr);
  // After its replacement p1 accounted for one - 190 bytes. What remains is p2's share, so
  // dropping the unknown sender took nothing.
  EXPECT_EQ(cache.bytesUsed(), two - (one - 190));
  cache.clear();
  EXPECT_EQ(cache.bytesUsed(), 0u);
  EXPECT_EQ(cache.senderCount(), 0u);
  EXPECT_EQ(cache.storeAll("p3", {}), Store::Stored);
  EXPECT_EQ(cache.senderCount(), 0u) << "a packet without identities makes no entry";
}

TEST(ZrvMultiplayerIdentityCache, theDefaultLimitsAre16MiBAnd256Senders) {
  EXPECT_EQ(ZrvMultiplayerIdentityCache().getLimits(), (ZrvMultiplayerIdentityCache::Limits{16u << 20, 256}));
}

TEST(ZrvMultiplayerIdentityCache, aPacketPastALimitStoresNothing) {
  const std::size_t perIdentity = ZrvMultiplayerIdentityCache::costOf(namedIdentity("a"));
  const std::size_t perSender = ZrvMultiplayerIdentityCache::kSenderOverheadBytes + 2;
  // Room for one sender with exactly three identities. Two senders are allowed, so the refusal of
  // p2 below comes from the bytes and not from the count.
  ZrvMultiplayerIdentityCache cache({perSender + 3 * perIdentity, 2});
  ASSERT_EQ(cache.storeAll("p1", {{1, namedIdentity("a")}, {2, namedIdentity("a")}}), Store::Stored);
  const ZrvMultiplayerIdentityCache before = cache;
  // Two identities are held and only one more would fit, so an unchanged cache shows that the
  // first of the packet was not kept either.
  EXPECT_EQ(cache.storeAll("p1", {{3, namedIdentity("a")}, {4, namedIdentity("a")}}), Store::OverBudget);
  EXPECT_EQ(cache, before);
  // Slot 1 is replaced and slot 3 is new, which makes three identities: filling the budget to the
  // last byte is allowed.
  EXPECT_EQ(cache.storeAll("p1", {{1, namedIdentity("b")}, {3, namedIdentity("c")}}), Store::Stored)
      << "a replaced identity frees its place";
  EXPECT_EQ(cache.bytesUsed(), perSender + 3 * perIdentity);
  EXPECT_EQ(cache.storeAll("p2", {{1, namedIdentity("a")}}), Store::OverBudget);

  ZrvMultiplayerIdentityCache capped({1u << 20, 2});
  ASSERT_EQ(capped.storeAll("p1", {{1, namedIdentity("a")}}), Store::Stored);
  ASSERT_EQ(capped.storeAll("p2", {{1, namedIdentity("a")}}), Store::Stored);
  const ZrvMultiplayerIdentityCache full = capped;
  EXPECT_EQ(capped.storeAll("p3", {{1, namedIdentity("a")}}), Store::TooManySenders);
  EXPECT_EQ(capped, full);
  EXPECT_EQ(capped.storeAll("p2", {{2, namedIdentity("a")}}), Store::Stored) << "known senders still store";
  capped.dropSender("p1");
  EXPECT_EQ(capped.storeAll("p3", {{1, namedIdentity("a")}}), Store::Stored) << "a player who left frees a place";
}
