#include "engine/multiplayer/ZrvMultiplayerIdentityCache.h"

namespace Zorvane3D {

std::size_t ZrvMultiplayerIdentityCache::costOf(const Identity& identity) {
  return kIdentityOverheadBytes + identity.guid.size() + identity.originalGuid.size() + identity.playerGuid.size() +
         identity.playerName.size();
}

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
  if (isNew && senders.size() >= limits.maxSenders) return StoreResult::TooManySenders;

  // Only the last identity of each slot stays; the ones it replaces free
  // their cost.
  std::unordered_map<std::uint16_t, const Identity*> kept;
  kept.reserve(identities.size());
  for (const auto& [slot, identity] : identities) kept[slot] = &identity;
  std::size_t added = isNew ? kSenderOverheadBytes + sender.size() : 0;
  std::size_t freed = 0;
  for (const auto& [slot, identity] : kept) {
    added += costOf(*identity);
    if (isNew) continue;
    const auto old = entry->second.slots.find(slot);
    if (old != entry->second.slots.end()) freed += costOf(old->second);
  }
  if (usedBytes - freed + added > limits.byteBudget) return StoreResult::OverBudget;

  Sender& target = isNew ? senders[sender] : entry->second;
  for (auto& [slot, identity] : identities) target.slots[slot] = std::move(identity);
  target.bytes = target.bytes - freed + added;
  usedBytes = usedBytes - freed + added;
  return StoreResult::Stored;
}

void ZrvMultiplayerIdentityCache::dropSender(const std::string& sender) {
  const auto entry = senders.find(sender);
  if (entry == senders.end()) return;
  usedBytes -= entry->second.bytes;
  senders.erase(entry);
}

void ZrvMultiplayerIdentityCache::clear() {
  senders.clear();
  usedBytes = 0;
}

}  // namespace Zorvane3D
