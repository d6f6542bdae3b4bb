#include "engine/multiplayer/ZrvMultiplayerCodec.h"

#include "engine/multiplayer/ZrvMultiplayerIdentityCache.h"
#include "utils/net/Utf8Cut.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <bitset>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace Zorvane3D {

namespace {

using json = nlohmann::json;

struct FloatProp {
  std::uint16_t bit;
  std::string_view name;
};

// The mask bits of the properties carried as 32-bit floats, in the order
// their values follow the mask. Bit 8 is the packed orientation.
constexpr FloatProp FLOAT_PROPS[] = {
    {1, "x"},
    {2, "y"},
    {4, "z"},
    {16, "linearVelocityX"},
    {32, "linearVelocityY"},
    {64, "linearVelocityZ"},
    {128, "angularVelocityX"},
    {256, "angularVelocityY"},
    {512, "angularVelocityZ"},
    {1024, "engineForce"},
    {2048, "breakingForce"},
    {4096, "vehicleSteering"},
};
constexpr std::size_t kFloatCount = std::size(FLOAT_PROPS);
constexpr std::uint16_t kOrientationBit = 8;

constexpr std::uint8_t kIdentityFlag = 1;
constexpr std::uint8_t kEffectedByFlag = 2;

// Every member of a property set that the packet carries, in the byte order
// of their names, which is the order of a JSON object's members: a decoded
// object is filled from first to last without searching, and a property
// set's members are classified with one binary search each.
struct Member {
  enum Kind { Float, Turn, IdentityText, Instance, EffectedBy };
  std::string_view name;
  Kind kind;
  // Float: the FLOAT_PROPS entry; Turn: x, y, z, w; IdentityText: guid,
  // originalGuid, playerGuid, playerName.
  std::size_t index;
};
constexpr Member kMembers[] = {
    {"angularVelocityX", Member::Float, 6},
    {"angularVelocityY", Member::Float, 7},
    {"angularVelocityZ", Member::Float, 8},
    {"breakingForce", Member::Float, 10},
    {"effectedByPlayerGuid", Member::EffectedBy, 0},
    {"engineForce", Member::Float, 9},
    {"guid", Member::IdentityText, 0},
    {"linearVelocityX", Member::Float, 3},
    {"linearVelocityY", Member::Float, 4},
    {"linearVelocityZ", Member::Float, 5},
    {"multiPlayerInstance", Member::Instance, 0},
    {"orientationW", Member::Turn, 3},
    {"orientationX", Member::Turn, 0},
    {"orientationY", Member::Turn, 1},
    {"orientationZ", Member::Turn, 2},
    {"originalGuid", Member::IdentityText, 1},
    {"playerGuid", Member::IdentityText, 2},
    {"playerName", Member::IdentityText, 3},
    {"vehicleSteering", Member::Float, 11},
    {"x", Member::Float, 0},
    {"y", Member::Float, 1},
    {"z", Member::Float, 2},
};
constexpr std::size_t kMemberCount = std::size(kMembers);
static_assert(std::ranges::is_sorted(kMembers, {}, &Member::name));
static_assert(std::ranges::all_of(kMembers, [](const Member& member) {
  return member.kind != Member::Float || FLOAT_PROPS[member.index].name == member.name;
}));

constexpr std::size_t memberAt(std::string_view name) {
  for (std::size_t at = 0; at < kMemberCount; ++at) {
    if (kMembers[at].name == name) return at;
  }
  return kMemberCount;
}
constexpr std::size_t kEffectedByAt = memberAt("effectedByPlayerGuid");
constexpr std::size_t kInstanceAt = memberAt("multiPlayerInstance");
constexpr std::size_t kTurnAt[] = {memberAt("orientationX"), memberAt("orientationY"), memberAt("orientationZ"),
                                   memberAt("orientationW")};
constexpr std::size_t kIdentityTextAt[] = {memberAt("guid"), memberAt("originalGuid"), memberAt("playerGuid"),
                                           memberAt("playerName")};

// The member's place in kMembers, or kMemberCount for a name the packet
// does not carry.
std::size_t findMember(std::string_view name) {
  const auto found = std::ranges::lower_bound(kMembers, name, {}, &Member::name);
  return found != std::end(kMembers) && found->name == name ? static_cast<std::size_t>(found - kMembers)
                                                            : kMemberCount;
}

// 1/√2, the largest magnitude the three packed components can have.
constexpr double kHalfSqrt2 = 0.7071067811865476;
static_assert(std::bit_cast<std::uint64_t>(kHalfSqrt2) == 0x3FE6A09E667F3BCDull);
constexpr double kQuantSteps = 511.0;

constexpr std::size_t kMaxShortString = 255;
// The fewest bytes a record takes: slot, flags and mask.
constexpr std::size_t kMinRecordBytes = 5;

// A number that survives narrowing to a finite 32-bit float.
bool isFiniteFloat(double value) {
  return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
}

void writeU16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void writeU32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Cut at 255 bytes, never inside a UTF-8 character: a split character would
// make the receiver's JSON unprintable.
void writeShortString(std::string& out, std::string_view text) {
  const std::string_view kept = utf8Prefix(text, kMaxShortString);
  out.push_back(static_cast<char>(kept.size()));
  out.append(kept);
}

// The members of one property set that the packet carries, by their place
// in kMembers.
using FoundMembers = std::array<const json*, kMemberCount>;

// False when a member has no place in the format (a number under a name it
// does not carry) or a type it cannot carry.
bool collectMembers(const json& props, FoundMembers& found) {
  if (!props.is_object()) return false;
  for (auto member = props.begin(); member != props.end(); ++member) {
    const std::size_t at = findMember(member.key());
    if (at == kMemberCount) {
      // Values other than numbers under other names are not carried.
      if (member->is_number()) return false;
      continue;
    }
    const json& value = *member;
    switch (kMembers[at].kind) {
      case Member::Float:
        break;
      case Member::Turn:
        if (!value.is_number()) return false;
        break;
      case Member::IdentityText:
      case Member::EffectedBy:
        if (!value.is_string()) return false;
        break;
      case Member::Instance:
        if (!value.is_number() && !value.is_boolean()) return false;
        break;
    }
    found[at] = &value;
  }
  return true;
}

std::string_view textOf(const json* member) {
  return member ? std::string_view(member->get_ref<const std::string&>()) : std::string_view();
}

bool instanceFlag(const json* member) {
  if (!member) return false;
  if (member->is_boolean()) return member->get<bool>();
  const double value = member->get<double>();
  return !std::isnan(value) && std::trunc(value) != 0.0;
}

// Appends one record; false when the property set cannot travel in binary.
bool writeRecord(std::string& out, const ZrvMultiplayerCodec::ObjectRecord& record) {
  FoundMembers found{};
  if (!collectMembers(record.props, found)) return false;

  std::uint16_t mask = 0;
  std::array<float, kFloatCount> values{};
  for (std::size_t at = 0; at < kMemberCount; ++at) {
    if (kMembers[at].kind != Member::Float || !found[at] || !found[at]->is_number()) continue;
    const double value = found[at]->get<double>();
    // Left out rather than sent as a value every peer drops.
    if (!isFiniteFloat(value)) continue;
    const FloatProp& prop = FLOAT_PROPS[kMembers[at].index];
    mask |= prop.bit;
    values[kMembers[at].index] = static_cast<float>(value);
  }
  std::array<double, 4> turn{};
  const bool wholeTurn = std::ranges::all_of(kTurnAt, [&](std::size_t at) { return found[at] != nullptr; });
  for (std::size_t axis = 0; wholeTurn && axis < 4; ++axis) turn[axis] = found[kTurnAt[axis]]->get<double>();
  if (wholeTurn && std::ranges::all_of(turn, [](double value) { return std::isfinite(value); })) {
    mask |= kOrientationBit;
  }

  const std::string_view effectedBy = textOf(found[kEffectedByAt]);
  writeU16(out, record.slot);
  out.push_back(static_cast<char>((record.includeIdentity ? kIdentityFlag : 0) |
                                  (effectedBy.empty() ? 0 : kEffectedByFlag)));
  if (record.includeIdentity) {
    for (const std::size_t at : kIdentityTextAt) writeShortString(out, textOf(found[at]));
    out.push_back(instanceFlag(found[kInstanceAt]) ? 1 : 0);
  }
  if (!effectedBy.empty()) writeShortString(out, effectedBy);
  writeU16(out, mask);
  for (std::size_t index = 0; index < kFloatCount; ++index) {
    if (mask & FLOAT_PROPS[index].bit) writeU32(out, std::bit_cast<std::uint32_t>(values[index]));
  }
  if (mask & kOrientationBit) writeU32(out, ZrvMultiplayerCodec::packOrientation(turn[0], turn[1], turn[2], turn[3]));
  return true;
}

// One decoded record's values, turned into its JSON object once its
// identity is known.
struct DecodedRecord {
  std::array<double, kFloatCount> values{};
  std::uint16_t present = 0;  // FLOAT_PROPS bits of finite values
  bool hasTurn = false;
  ZrvMultiplayerCodec::Orientation turn;
  std::string_view effectedBy;
};

// Members in kMembers order, each appended at the end of the object's map.
json objectOf(const DecodedRecord& record, const ZrvMultiplayerIdentityCache::Identity& identity) {
  json object = json::object();
  auto& members = object.get_ref<json::object_t&>();
  const auto add = [&](std::string_view name, json value) {
    members.emplace_hint(members.end(), std::string(name), std::move(value));
  };
  const double turn[] = {record.turn.x, record.turn.y, record.turn.z, record.turn.w};
  const std::string* texts[] = {&identity.guid, &identity.originalGuid, &identity.playerGuid, &identity.playerName};
  for (const Member& member : kMembers) {
    switch (member.kind) {
      case Member::Float:
        if (record.present & FLOAT_PROPS[member.index].bit) add(member.name, record.values[member.index]);
        break;
      case Member::Turn:
        if (record.hasTurn) add(member.name, turn[member.index]);
        break;
      case Member::IdentityText:
        add(member.name, *texts[member.index]);
        break;
      case Member::Instance:
        add(member.name, identity.multiPlayerInstance);
        break;
      case Member::EffectedBy:
        add(member.name, std::string(record.effectedBy));
        break;
    }
  }
  return object;
}

// Reads the packet in place; every read checks the bytes left first.
class PacketReader {
 public:
  explicit PacketReader(std::string_view data) : data(data) {}

  bool readU8(std::uint8_t& value) {
    if (left() < 1) return false;
    value = byteAt(at++);
    return true;
  }
  bool readU16(std::uint16_t& value) {
    if (left() < 2) return false;
    value = static_cast<std::uint16_t>(byteAt(at) | byteAt(at + 1) << 8);
    at += 2;
    return true;
  }
  bool readU32(std::uint32_t& value) {
    if (left() < 4) return false;
    value = 0;
    for (int index = 3; index >= 0; --index) value = value << 8 | byteAt(at + index);
    at += 4;
    return true;
  }
  bool readShortString(std::string_view& value) {
    std::uint8_t length = 0;
    if (!readU8(length) || left() < length) return false;
    value = data.substr(at, length);
    at += length;
    return true;
  }

 private:
  std::size_t left() const { return data.size() - at; }
  std::uint32_t byteAt(std::size_t index) const { return static_cast<unsigned char>(data[index]); }

  std::string_view data;
  std::size_t at = 0;
};

// The identities one packet announces, in packet order, and the latest of
// each slot. Most records carry their own identity or one from an earlier
// packet, so the index by slot is only built when a record needs it.
class AnnouncedIdentities {
 public:
  const ZrvMultiplayerIdentityCache::Identity& add(std::uint16_t slot, ZrvMultiplayerIdentityCache::Identity identity) {
    list.emplace_back(slot, std::move(identity));
    seen.set(slot);
    if (!latest.empty()) latest[slot] = static_cast<std::uint32_t>(list.size() - 1);
    return list.back().second;
  }
  const ZrvMultiplayerIdentityCache::Identity* find(std::uint16_t slot) {
    if (!seen.test(slot)) return nullptr;
    if (latest.empty()) {
      latest.resize(seen.size());
      for (std::size_t index = 0; index < list.size(); ++index) {
        latest[list[index].first] = static_cast<std::uint32_t>(index);
      }
    }
    return &list[latest[slot]].second;
  }
  ZrvMultiplayerIdentityCache::SlotIdentities take() { return std::move(list); }

 private:
  ZrvMultiplayerIdentityCache::SlotIdentities list;
  std::bitset<65536> seen;
  std::vector<std::uint32_t> latest;
};

json refuse(std::string* reason, std::string text) {
  if (reason) *reason = std::move(text);
  return nullptr;
}

}  // namespace

std::uint32_t ZrvMultiplayerCodec::packOrientation(double x, double y, double z, double w) {
  const double components[4] = {x, y, z, w};
  int omitted = 0;
  for (int index = 1; index < 4; ++index) {
    if (std::fabs(components[index]) > std::fabs(components[omitted])) omitted = index;
  }
  // q and -q turn alike: the sign makes the omitted component non-negative.
  const double sign = components[omitted] < 0 ? -1.0 : 1.0;
  std::uint32_t packed = static_cast<std::uint32_t>(omitted) << 30;
  int shift = 20;
  for (int index = 0; index < 4; ++index) {
    if (index == omitted) continue;
    double scaled = components[index] * sign / kHalfSqrt2 * kQuantSteps;
    // Bounded before rounding, so no value leaves the integer range.
    scaled = std::isnan(scaled) ? 0.0 : std::clamp(scaled, -1024.0, 1024.0);
    const auto code = static_cast<long>(std::clamp(std::round(scaled), -kQuantSteps, kQuantSteps));
    packed |= static_cast<std::uint32_t>(code + 512) << shift;
    shift -= 10;
  }
  return packed;
}

ZrvMultiplayerCodec::Orientation ZrvMultiplayerCodec::unpackOrientation(std::uint32_t packed) {
  const auto omitted = static_cast<int>(packed >> 30);
  double components[4] = {0, 0, 0, 0};
  double sum = 0;
  int shift = 20;
  for (int index = 0; index < 4; ++index) {
    if (index == omitted) continue;
    const double field = static_cast<double>((packed >> shift) & 0x3FF);
    components[index] = (field - 512) / kQuantSteps * kHalfSqrt2;
    sum += components[index] * components[index];
    shift -= 10;
  }
  components[omitted] = 1 - sum > 0 ? std::sqrt(1 - sum) : 0.0;
  return {components[0], components[1], components[2], components[3]};
}

std::string ZrvMultiplayerCodec::encodeState(const std::string& senderGuid, std::int64_t timeMs,
                                             std::span<const ObjectRecord> records) {
  // The receiver refuses a packet without a sender, and the count would wrap.
  if (senderGuid.empty() || records.size() > kMaxRecords) return {};
  std::string out;
  out.reserve(12 + senderGuid.size() + records.size() * 64);
  out.push_back(static_cast<char>(kFormat));
  writeShortString(out, senderGuid);
  const auto time = static_cast<std::uint64_t>(timeMs);
  writeU32(out, static_cast<std::uint32_t>(time & 0xFFFFFFFFu));
  writeU32(out, static_cast<std::uint32_t>(time >> 32));
  writeU16(out, static_cast<std::uint16_t>(records.size()));
  for (const ObjectRecord& record : records) {
    if (!writeRecord(out, record)) return {};
  }
  return out;
}

json ZrvMultiplayerCodec::decodeState(std::string_view data, ZrvMultiplayerIdentityCache& identities,
                                      std::string* reason, std::string* senderOut) {
  PacketReader reader(data);
  std::uint8_t format = 0;
  if (!reader.readU8(format)) return refuse(reason, "empty packet");
  if (format != kFormat) return refuse(reason, "format byte " + std::to_string(format));
  std::string_view senderView;
  if (!reader.readShortString(senderView)) return refuse(reason, "cut short in the sender guid");
  if (senderView.empty()) return refuse(reason, "empty sender guid");
  if (senderOut) senderOut->assign(senderView);
  std::uint32_t timeLow = 0;
  std::uint32_t timeHigh = 0;
  std::uint16_t count = 0;
  if (!reader.readU32(timeLow) || !reader.readU32(timeHigh) || !reader.readU16(count)) {
    return refuse(reason, "cut short in the header");
  }
  const std::string sender(senderView);
  const auto time = static_cast<std::int64_t>(static_cast<std::uint64_t>(timeHigh) << 32 | timeLow);

  // Identities announced by this packet, stored only once all of it has
  // decoded; later records of the packet already see them.
  AnnouncedIdentities announced;
  json objList = json::array();
  // A hostile count reserves no more than the bytes could hold.
  objList.get_ref<json::array_t&>().reserve(std::min<std::size_t>(count, data.size() / kMinRecordBytes));
  for (std::size_t number = 1; number <= count; ++number) {
    const auto cut = [&] { return "cut short in record " + std::to_string(number); };
    std::uint16_t slot = 0;
    std::uint8_t flags = 0;
    if (!reader.readU16(slot) || !reader.readU8(flags)) return refuse(reason, cut());
    const ZrvMultiplayerIdentityCache::Identity* identity = nullptr;
    if (flags & kIdentityFlag) {
      std::string_view texts[4];
      std::uint8_t instance = 0;
      for (std::string_view& text : texts) {
        if (!reader.readShortString(text)) return refuse(reason, cut());
      }
      if (!reader.readU8(instance)) return refuse(reason, cut());
      identity = &announced.add(
          slot, {std::string(texts[0]), std::string(texts[1]), std::string(texts[2]), std::string(texts[3]), instance});
    } else {
      identity = announced.find(slot);
      if (!identity) identity = identities.find(sender, slot);
    }
    DecodedRecord record;
    if ((flags & kEffectedByFlag) && !reader.readShortString(record.effectedBy)) return refuse(reason, cut());
    std::uint16_t mask = 0;
    if (!reader.readU16(mask)) return refuse(reason, cut());
    for (std::size_t index = 0; index < kFloatCount; ++index) {
      if (!(mask & FLOAT_PROPS[index].bit)) continue;
      std::uint32_t bits = 0;
      if (!reader.readU32(bits)) return refuse(reason, cut());
      const float value = std::bit_cast<float>(bits);
      if (!std::isfinite(value)) continue;
      record.values[index] = value;
      record.present |= FLOAT_PROPS[index].bit;
    }
    if (mask & kOrientationBit) {
      std::uint32_t packed = 0;
      if (!reader.readU32(packed)) return refuse(reason, cut());
      record.hasTurn = true;
      record.turn = unpackOrientation(packed);
    }
    // A slot whose identity never arrived cannot be matched to an object.
    if (identity) objList.push_back(objectOf(record, *identity));
  }

  switch (identities.storeAll(sender, announced.take())) {
    case ZrvMultiplayerIdentityCache::StoreResult::OverBudget:
      return refuse(reason, "over the identity budget");
    case ZrvMultiplayerIdentityCache::StoreResult::TooManySenders:
      return refuse(reason, "over the sender limit");
    case ZrvMultiplayerIdentityCache::StoreResult::Stored:
      break;
  }
  if (reason) reason->clear();
  json state = json::object();
  state["playerGuid"] = sender;
  state["time"] = time;
  state["objList"] = std::move(objList);
  return state;
}

}  // namespace Zorvane3D
