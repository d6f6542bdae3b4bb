/*
 * Keeps identities by sender and slot, within a limit on senders and one byte budget for all of
 * them. storeAll takes a batch whole or refuses it whole, and find reads single entries back.
 * usedBytes is the sum of the senders' own byte counts, which lets dropSender release a sender
 * without visiting its slots.
 */
#include "engine/multiplayer/ZrvMultiplayerIdentityCache.h"

#include <bitset>

namespace Zorvane3D {

std::size_t ZrvMultiplayerIdentityCache::costOf(const Identity& identity) {
  return kIdentityOverheadBytes + identity.guid.size() + identity.originalGuid.size() + identity.playerGuid.size() +
         identity.playerName.size();
}

// The pointer leads into the cache: dropSender and clear leave it dangling.
const ZrvMultiplayerIdentityCache::Identity* ZrvMultiplayerIdentityCache::find(const std::string& sender,
                                                                                std::uint16_t slot) const {
  const auto entry = senders.find(sender);
  if (entry == senders.end()) return nullptr;
  const auto found = entry->second.slots.find(slot);
  return found == entry->second.slots.end() ? nullptr : &found->second;
}

ZrvMultiplayerIdentityCache::StoreResult ZrvMultiplayerIdentityCache::storeAll(const std::string& sender,
                                                                               SlotIdentities identities) {
  if (identities.empty()) return StoreResult::Stored;
  const auto entry = senders.find(sender);
  const bool isNew = entry == senders.end();
  // The limit concerns new senders only; known ones can still update.
  if (isNew && senders.size() >= limits.maxSenders) return StoreResult::TooManySenders;

  // Only the last identity of each slot stays (walking backwards, the first
  // one met); the ones it replaces free their cost.
  std::bitset<65536> counted;
  std::size_t added = isNew ? kSenderOverheadBytes + sender.size() : 0;
  std::size_t freed = 0;
  for (auto last = identities.rbegin(); last != identities.rend(); ++last) {
    if (counted.test(last->first)) continue;
    counted.set(last->first);
    added += costOf(last->second);
    if (isNew) continue;
    const auto old = entry->second.slots.find(last->first);
    if (old != entry->second.slots.end()) freed += costOf(old->second);
  }
  // Checked before anything is written. If slot 3 holds 180 bytes and the batch brings it twice,
  // with 200 and then 250, added is 250, freed is 180 and usage grows by 70.
  if (usedBytes - freed + added > limits.byteBudget) return StoreResult::OverBudget;

  Sender& target = isNew ? senders[sender] : entry->second;
  // Walks forwards, so the last identity of a slot wins, as counted above.
  for (auto& [slot, identity] : identities) target.slots[slot] = std::move(identity);
  target.bytes = target.bytes - freed + added;
  usedBytes = usedBytes - freed + added;
  return StoreResult::Stored;
}

void ZrvMultiplayerIdentityCache::dropSender(const std::string& sender) {
  const auto entry = senders.find(sender);
  if (entry == senders.end()) return;
  // Must precede the erase, which destroys the count.
  usedBytes -= entry->second.bytes;
  senders.erase(entry);
}

void ZrvMultiplayerIdentityCache::clear() {
  senders.clear();
  usedBytes = 0;
}

}  // namespace Zorvane3D
