#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Zorvane3D {

class ZrvMultiplayerIdentityCache;

// The binary state packet that every player of a room speaks: the sender's
// guid, a time stamp and one record per object, each with a slot number, the
// object's identity strings when they are first sent, a mask of the
// properties that follow, those properties as 32-bit floats and the
// orientation packed into 32 bits. A decoded packet is the same state object
// that a JSON state frame carries: {"playerGuid", "time", "objList"}.
// Little-endian, strings of one length byte and at most 255 bytes.
class ZrvMultiplayerCodec {
 public:
  static constexpr std::uint8_t kFormat = 2;
  // The record count is 16 bits wide.
  static constexpr std::size_t kMaxRecords = 65535;

  // One object of a state to encode. `props` is its property set (a JSON
  // object of property names and values with its identity members), not
  // owned.
  struct ObjectRecord {
    std::uint16_t slot = 0;
    bool includeIdentity = false;
    const nlohmann::json& props;
  };

  // The packet, or an empty string when the state cannot travel in this
  // format and goes as JSON instead: a numeric property the format has no
  // place for, a member of the wrong JSON type, a property set that is not
  // an object, or more than kMaxRecords records. Numbers that are no finite
  // 32-bit float are left out.
  static std::string encodeState(const std::string& senderGuid, std::int64_t timeMs,
                                 std::span<const ObjectRecord> records);

  // The state object of one received packet, or null with a short reason in
  // `reason` ("format byte 7", "cut short in record 2", "over the identity
  // budget"). The identities a packet announces are stored in `identities`
  // only when the whole packet decodes and fits the cache's limits; a record
  // whose slot has no known identity is left out. Non-finite floats are
  // left out of their object; bytes after the last record are ignored.
  // `sender`, when given, receives the packet's sender guid as soon as it
  // is read, so a refusal can name who sent it.
  static nlohmann::json decodeState(std::string_view data, ZrvMultiplayerIdentityCache& identities,
                                    std::string* reason = nullptr, std::string* sender = nullptr);

  // The smallest-three packing of a quaternion into 32 bits: the index of
  // the largest component in the top two bits, the three others in ten bits
  // each. Unpacking gives the omitted component as non-negative.
  static std::uint32_t packOrientation(double x, double y, double z, double w);
  struct Orientation {
    double x = 0;
    double y = 0;
    double z = 0;
    double w = 1;
  };
  static Orientation unpackOrientation(std::uint32_t packed);
};

}  // namespace Zorvane3D
