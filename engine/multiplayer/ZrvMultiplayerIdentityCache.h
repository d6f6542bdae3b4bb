#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Zorvane3D {

// The identities that other players' binary state packets announced, by
// sender guid and slot number: a record that carries no identity is matched
// to its object through them. The session owns one, drops a sender's entry
// when that player leaves and empties it when its state is cleared.
//
// Peers are not trusted, so the cache is bounded: an estimate of its memory
// stays within a byte budget and it holds at most a number of senders. The
// identities of one packet are stored all together or not at all.
class ZrvMultiplayerIdentityCache {
 public:
  struct Identity {
    std::string guid;
    std::string originalGuid;
    std::string playerGuid;
    std::string playerName;
    int multiPlayerInstance = 0;

    bool operator==(const Identity&) const = default;
  };

  struct Limits {
    std::size_t byteBudget = 16u << 20;
    std::size_t maxSenders = 256;

    bool operator==(const Limits&) const = default;
  };

  // What one cached identity and one sender cost besides their strings
  // (string headers, hash nodes and buckets), as counted against the budget.
  static constexpr std::size_t kIdentityOverheadBytes = 192;
  static constexpr std::size_t kSenderOverheadBytes = 128;

  // One packet's identities in packet order; a later one of a slot
  // replaces an earlier one.
  using SlotIdentities = std::vector<std::pair<std::uint16_t, Identity>>;

  enum class StoreResult { Stored, OverBudget, TooManySenders };

  ZrvMultiplayerIdentityCache() = default;
  explicit ZrvMultiplayerIdentityCache(Limits limits) : limits(limits) {}

  // The identity last stored for the sender's slot, or null.
  const Identity* find(const std::string& sender, std::uint16_t slot) const;

  // Stores all of `identities` for the sender, or, when that would take the
  // cache past a limit, none of them (the cache stays as it was). Storing no
  // identities changes nothing.
  StoreResult storeAll(const std::string& sender, SlotIdentities identities);

  void dropSender(const std::string& sender);
  void clear();

  std::size_t bytesUsed() const { return usedBytes; }
  std::size_t senderCount() const { return senders.size(); }
  const Limits& getLimits() const { return limits; }

  // Same limits and the same identities under the same senders and slots.
  bool operator==(const ZrvMultiplayerIdentityCache&) const = default;

  static std::size_t costOf(const Identity& identity);

 private:
  using Slots = std::unordered_map<std::uint16_t, Identity>;
  struct Sender {
    Slots slots;
    std::size_t bytes = 0;  // its own overhead and guid included

    bool operator==(const Sender&) const = default;
  };

  Limits limits;
  std::unordered_map<std::string, Sender> senders;
  std::size_t usedBytes = 0;
};

}  // namespace Zorvane3D
