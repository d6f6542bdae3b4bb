/*
 * Checks the binary state codec by encoding property sets, comparing packets with fixed bytes, and
 * decoding them against an identity cache. Most tests go through a one-record helper or a
 * three-record packet whose bytes are written out by hand, so the layout is pinned independently
 * of the encoder. Decoding takes a cache because a record without its own identity is resolved
 * from an earlier record of the packet or from what the cache holds for that sender; tests
 * therefore seed the cache, or decode an announcing packet first. Refused packets must leave the
 * cache unchanged, which is checked by comparing it with a copy. The later tests run random round
 * trips and push the cache to its limits.
 */
#include "engine/multiplayer/ZrvMultiplayerCodec.h"
#include "engine/multiplayer/ZrvMultiplayerIdentityCache.h"
#include "utils/net/Utf8Cut.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Zorvane3D;
using json = nlohmann::json;

namespace {

using Codec = ZrvMultiplayerCodec;
using Record = ZrvMultiplayerCodec::ObjectRecord;
using CachedIdentity = ZrvMultiplayerIdentityCache::Identity;

// Takes ints rather than chars because a constant such as 0xD2 inside braces would be a narrowing
// error where char is signed. Each value is cut to its low byte.
std::string packetBytes(std::initializer_list<int> bytes) {
  std::string out;
  for (const int byte : bytes) out.push_back(static_cast<char>(byte));
  return out;
}

// Two hex digits and a space per byte, so 0x3F gives "3f ". A failed comparison then prints as
// readable bytes. The cast to unsigned char comes before the shift, since a negative char such as
// 0x80 would otherwise be sign-extended and print as a long number.
std::string hexOf(const std::string& bytes) {
  std::ostringstream out;
  for (const char byte : bytes) {
    out << std::hex << (static_cast<unsigned char>(byte) >> 4) << (static_cast<unsigned char>(byte) & 0xF) << ' ';
  }
  return out.str();
}

// Reads a corpus file whole, in binary mode so that no line-ending translation alters the packet.
// The directory is a macro the build has to define. A file that cannot be opened gives an empty
// string, which then fails the comparison with the expected packet.
std::string readSeed(const std::string& name) {
  std::ifstream in(std::filesystem::path(ZRV_MULTIPLAYER_CORPUS_DIR) / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Wraps one property set in a packet from "p1" at time 1234. The fixed sender makes the header 14
// bytes: format 1, length byte 1, "p1" 2, time 8, count 2. Tests that index into the packet rely
// on this. The record holds a reference to `props`, which is valid here because encoding finishes
// before the call returns.
std::string encodeOne(const json& props, bool includeIdentity = false, std::uint16_t slot = 5) {
  const Record records[] = {{slot, includeIdentity, props}};
  return Codec::encodeState("p1", 1234, records);
}

// The identity a test announces for a slot.
CachedIdentity slotIdentity(const std::string& guid) { return {guid, "orig-" + guid, "owner", "Ada", 1}; }

// Three records from "p1" at time 1234: slot 1 with its identity, an
// affected-by guid, a position and a turn; slot 2 with its identity and a
// vehicle's values; slot 1 again, moved along x only.
const json kFirstProps = {{"x", 1.5},
                          {"y", -2.0},
                          {"z", 100.25},
                          {"orientationX", 0.0},
                          {"orientationY", 0.0},
                          {"orientationZ", 0.0},
                          {"orientationW", 1.0},
                          {"guid", "g1"},
                          {"originalGuid", "o1"},
                          {"playerGuid", "p1"},
                          {"playerName", "Ada"},
                          {"multiPlayerInstance", 1},
                          {"effectedByPlayerGuid", "p9"}};
// The instance flag is a boolean here and the number 1 in the first set, so the packet covers both
// accepted JSON types. The zero breaking force is still sent: the mask marks presence, not a
// non-zero value.
const json kSecondProps = {{"engineForce", 800.0}, {"breakingForce", 0.0},     {"vehicleSteering", -0.25},
                           {"guid", "g2"},         {"originalGuid", "o2"},     {"playerGuid", "p1"},
                           {"playerName", "Ada"},  {"multiPlayerInstance", false}};
// Has no identity members, so its record decodes only through the identity that slot 1 announced
// earlier.
const json kThirdProps = {{"x", 2.0}};

// Written by hand, 92 bytes: a 14-byte header, then records of 38, 31 and 9 bytes. Floats follow
// in mask-bit order, not name order, so in the second record engineForce (bit 1024) precedes
// breakingForce (2048) and vehicleSteering (4096), and the mask is 7168, or 0x1C00. Any change to
// the layout has to be matched here and in the seed file.
const std::string kThreeRecords = packetBytes({
    0x02, 0x02, 0x70, 0x31, 0xD2, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00,
    // slot 1, identity and affected-by
    0x01, 0x00, 0x03, 0x02, 0x67, 0x31, 0x02, 0x6F, 0x31, 0x02, 0x70, 0x31, 0x03, 0x41, 0x64, 0x61, 0x01,
    0x02, 0x70, 0x39,
    // mask x y z and the turn, then the values
    0x0F, 0x00, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x80, 0xC8, 0x42, 0x00, 0x02, 0x08, 0xE0,
    // slot 2, identity, mask of the three vehicle values
    0x02, 0x00, 0x01, 0x02, 0x67, 0x32, 0x02, 0x6F, 0x32, 0x02, 0x70, 0x31, 0x03, 0x41, 0x64, 0x61, 0x00,
    0x00, 0x1C, 0x00, 0x00, 0x48, 0x44, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0xBE,
    // slot 1 again, x alone
    0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x40,
});

// Slot 1 appears twice, first with its identity and then without. The order matters: the decoder
// resolves a record from identities announced before it, so the bare record has to come last.
std::string threeRecordPacket() {
  const Record records[] = {{1, true, kFirstProps}, {2, true, kSecondProps}, {1, false, kThirdProps}};
  return Codec::encodeState("p1", 1234, records);
}

// Whether two turns agree within `tolerance` per component, up to sign.
bool sameTurnWithin(const double a[4], const double b[4], double tolerance) {
  // Tracks the largest component error against b and against -b, and accepts the smaller. Packing
  // may negate a quaternion to make the omitted component non-negative: one sent with w = -0.8 as
  // its largest component comes back with w near 0.8 and the other three negated, which is the
  // same rotation.
  double same = 0;
  double opposite = 0;
  for (int index = 0; index < 4; ++index) {
    same = std::max(same, std::fabs(a[index] - b[index]));
    opposite = std::max(opposite, std::fabs(a[index] + b[index]));
  }
  return std::min(same, opposite) <= tolerance;
}

}  // namespace

// Pins exact packed values, since peers must agree on every bit. For (0, 0, 0, 1) w is omitted,
// giving index 3 in the top two bits, and each zero is stored as 512, so the result is 0xC0000000
// + 0x20000000 + 0x80000 + 0x200 = 0xE0080200.
TEST(ZrvMultiplayerCodec, orientationsPackToTheirGoldenValues) {
  struct Case {
    double x, y, z, w;
    std::uint32_t packed;
  };
  const double half = 0.7071067811865476;
  // The second case shows that q and -q pack alike. In the third, x and w tie and the first one is
  // omitted, because a later component must be strictly larger to replace it; w then takes the top
  // code, 1023. In the last, x is omitted and negative, so the others flip to -0.5: -361.3 rounds
  // to -361, stored as 151, or 0x97.
  const Case cases[] = {
      {0, 0, 0, 1, 0xE0080200},       {0, 0, 0, -1, 0xE0080200},           {half, 0, 0, half, 0x200803FF},
      {0.5, 0.5, 0.5, 0.5, 0x369DA769}, {-0.5, 0.5, 0.5, 0.5, 0x09725C97},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Codec::packOrientation(c.x, c.y, c.z, c.w), c.packed) << c.x << " " << c.y << " " << c.z << " " << c.w;
  }
  std::string bytes;
  // Integer components count as numbers, so this set carries a turn. The turn is the last thing
  // written in a record, hence the last four bytes of a one-record packet, low byte first.
  const std::string identity = encodeOne({{"orientationX", 0}, {"orientationY", 0}, {"orientationZ", 0},
                                          {"orientationW", 1}});
  EXPECT_EQ(identity.substr(identity.size() - 4), packetBytes({0x00, 0x02, 0x08, 0xE0}));

  // Exact comparison works here because a field of 512 decodes to exactly 0, which leaves the
  // square root of 1 for w.
  const Codec::Orientation unit = Codec::unpackOrientation(0xE0080200);
  EXPECT_EQ(unit.x, 0.0);
  EXPECT_EQ(unit.y, 0.0);
  EXPECT_EQ(unit.z, 0.0);
  EXPECT_EQ(unit.w, 1.0);
  // The three stored halves come back as 361 / 511 * 0.70711 = 0.499541. The omitted x is rebuilt
  // from what they leave of unit length, so it lands slightly above one half at 0.501374.
  const Codec::Orientation halves = Codec::unpackOrientation(0x369DA769);
  EXPECT_NEAR(halves.x, 0.501374, 1e-6);
  EXPECT_NEAR(halves.y, 0.499541, 1e-6);
  EXPECT_NEAR(halves.z, 0.499541, 1e-6);
  EXPECT_NEAR(halves.w, 0.499541, 1e-6);
  const Codec::Orientation turned = Codec::unpackOrientation(0x09725C97);
  EXPECT_NEAR(turned.x, 0.501374, 1e-6);
  EXPECT_NEAR(turned.y, -0.499541, 1e-6);
  EXPECT_NEAR(turned.w, -0.499541, 1e-6);
}

TEST(ZrvMultiplayerCodec, packingRoundsHalvesAwayFromZeroAndClampsEveryValue) {
  // A component of exactly 0.5 step codes lands on a half: 1.5 steps rounds
  // to 2, -1.5 to -2.
  const double step = 0.7071067811865476 / 511.0;
  // With w = 1 omitted, x is the first stored component and sits in bits 20 to 29. Code 2 is
  // stored as 2 + 512 = 514, and -2 as 510.
  const std::uint32_t up = Codec::packOrientation(1.5 * step, 0, 0, 1);
  EXPECT_EQ((up >> 20) & 0x3FF, 514u);
  const std::uint32_t down = Codec::packOrientation(-1.5 * step, 0, 0, 1);
  EXPECT_EQ((down >> 20) & 0x3FF, 510u);
  // Not unit length, huge or broken: fields stay within 1..1023.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // In the first set 5 is omitted, and -4 and 3 lie far outside the code range, so they clamp to
  // -511 and 511, stored as 1 and 1023. NaN is stored as code 0, field 512, which also keeps it
  // away from the integer conversion. Field 0 is never produced, since the lowest code is -511.
  for (const auto& q : {std::vector<double>{5, -4, 3, 1}, std::vector<double>{1e300, -1e300, 1e300, 0},
                        std::vector<double>{nan, nan, nan, nan}, std::vector<double>{0, 0, 0, 0}}) {
    const std::uint32_t packed = Codec::packOrientation(q[0], q[1], q[2], q[3]);
    for (const int shift : {0, 10, 20}) {
      const std::uint32_t field = (packed >> shift) & 0x3FF;
      EXPECT_GE(field, 1u);
      EXPECT_LE(field, 1023u);
    }
  }
}

TEST(ZrvMultiplayerCodec, theGoldenPacketEncodesAndDecodesByteForByte) {
  // The smallest useful packet, 23 bytes: the 14-byte header, slot 5, flags 0, mask 1 for x alone,
  // and 1.0f as 0x3F800000 with the low byte first.
  const std::string golden = packetBytes({0x02, 0x02, 0x70, 0x31, 0xD2, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0x01, 0x00, 0x05, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x80, 0x3F});
  EXPECT_EQ(hexOf(encodeOne({{"x", 1.0}})), hexOf(golden));
  EXPECT_EQ(readSeed("golden-x"), golden) << "the fuzzing seed is the golden packet";

  ZrvMultiplayerIdentityCache cache;
  // The packet announces no identity, so slot 5 has to be known to the cache beforehand. Without
  // this the record would be dropped and the object list would be empty.
  ASSERT_EQ(cache.storeAll("p1", {{5, slotIdentity("g5")}}), ZrvMultiplayerIdentityCache::StoreResult::Stored);
  std::string reason;
  const json state = Codec::decodeState(golden, cache, &reason);
  ASSERT_TRUE(state.is_object()) << reason;
  EXPECT_EQ(state["playerGuid"], "p1");
  EXPECT_EQ(state["time"], 1234);
  ASSERT_EQ(state["objList"].size(), 1u);
  // Compares the whole object, so an unexpected member fails too. Identity members are filled from
  // the cache, and effectedByPlayerGuid is present as an empty string even though the record did
  // not carry it. Floats and orientation appear only when sent.
  EXPECT_EQ(state["objList"][0], (json{{"x", 1.0},
                                       {"guid", "g5"},
                                       {"originalGuid", "orig-g5"},
                                       {"playerGuid", "owner"},
                                       {"playerName", "Ada"},
                                       {"multiPlayerInstance", 1},
                                       {"effectedByPlayerGuid", ""}}));
}

// Encoding and decoding are each checked against the handwritten bytes, so a mistake mirrored in
// both directions cannot pass. The cache starts empty, which means the identities found here come
// from the packet itself.
TEST(ZrvMultiplayerCodec, theThreeRecordPacketIsTheSeedAndDecodesWithItsOwnIdentities) {
  EXPECT_EQ(hexOf(threeRecordPacket()), hexOf(kThreeRecords));
  EXPECT_EQ(readSeed("golden-three-records"), kThreeRecords);
  ZrvMultiplayerIdentityCache cache;
  std::string reason;
  const json state = Codec::decodeState(kThreeRecords, cache, &reason);
  ASSERT_EQ(state["objList"].size(), 3u) << reason;
  const json& first = state["objList"][0];
  EXPECT_EQ(first["z"], 100.25);
  EXPECT_EQ(first["orientationW"], 1.0);
  EXPECT_EQ(first["effectedByPlayerGuid"], "p9");
  EXPECT_EQ(first["multiPlayerInstance"], 1);
  const json& second = state["objList"][1];
  EXPECT_EQ(second["vehicleSteering"], -0.25);
  EXPECT_EQ(second["guid"], "g2");
  // The flag went in as a boolean but travels as one byte, so it comes out as the integer 0.
  // Consumers must not expect the JSON type to survive.
  EXPECT_TRUE(second["multiPlayerInstance"].is_number_integer());
  EXPECT_EQ(second["multiPlayerInstance"], 0);
  const json& third = state["objList"][2];
  EXPECT_EQ(third["guid"], "g1") << "a later record of the packet sees the identity it announced";
  EXPECT_EQ(third["x"], 2.0);
  EXPECT_EQ(third["effectedByPlayerGuid"], "");
  // Announced identities reach the cache after the last record has decoded, so slot 2 can be found
  // under the sender's guid from now on.
  EXPECT_EQ(cache.find("p1", 2)->guid, "g2");
}

TEST(ZrvMultiplayerCodec, theEncoderCarriesWhatTheFormatHoldsAndFallsBackOtherwise) {
  const std::string xOnly = encodeOne({{"x", 1.0}});
  const std::string s300(300, 's');
  const std::string s254(254, 's');
  struct Case {
    const char* name;
    json props;
    bool includeIdentity;
    // Empty: the encoder must refuse.
    std::string expected;
  };
  // An empty property set still makes a valid 19-byte packet: header 14, slot and flags 3, and a
  // mask of 0. It is the expected result wherever the set's values are left out rather than
  // refused.
  const std::string noOrientation = encodeOne(json::object());
  // Separates two outcomes. A set is refused when data would be lost or mistyped: an unknown
  // numeric name, or a known member of the wrong type, even a numeric guid whose identity is not
  // being sent, because types are checked before the flag is looked at. Values no float can hold
  // are dropped and the packet goes out without them. An orientation needs its four components, so
  // three alone set no mask bit.
  const std::vector<Case> cases = {
      {"a numeric rotationX has no place", {{"x", 1.0}, {"rotationX", 10.0}}, false, ""},
      {"a string texture is not carried", {{"x", 1.0}, {"texture", "wood.png"}}, false, xOnly},
      {"three orientation keys carry nothing",
       {{"orientationX", 0.1}, {"orientationY", 0.2}, {"orientationZ", 0.3}},
       false,
       noOrientation},
      {"a numeric guid", {{"x", 1.0}, {"guid", 7}}, true, ""},
      {"a numeric guid without identity", {{"x", 1.0}, {"guid", 7}}, false, ""},
      {"a numeric affected-by guid", {{"effectedByPlayerGuid", 1}}, false, ""},
      {"a string instance flag", {{"multiPlayerInstance", "yes"}}, true, ""},
      {"a boolean orientation component",
       {{"orientationX", 0}, {"orientationY", 0}, {"orientationZ", 0}, {"orientationW", true}},
       false,
       ""},
      {"a property set that is an array", json::array({1, 2}), false, ""},
      {"a NaN x is left out", {{"x", std::numeric_limits<double>::quiet_NaN()}}, false, noOrientation},
      {"an x past the float range is left out", {{"x", 1e300}}, false, noOrientation},
      {"a NaN orientation is left out",
       {{"orientationX", std::numeric_limits<double>::quiet_NaN()},
        {"orientationY", 0},
        {"orientationZ", 0},
        {"orientationW", 1}},
       false,
       noOrientation},
      {"an integer x is a float", {{"x", 1}}, false, xOnly},
  };
  for (const Case& c : cases) {
    // Declared outside the macro, whose statement has its own scope, so the bytes remain available
    // to the comparison below.
    std::string packet;
    EXPECT_NO_THROW(packet = encodeOne(c.props, c.includeIdentity)) << c.name;
    EXPECT_EQ(hexOf(packet), hexOf(c.expected)) << c.name;
  }
}

TEST(ZrvMultiplayerCodec, identityStringsAreCutAt255BytesOnACharacterBoundary) {
  struct Case {
    std::string name;
    std::size_t written;
  };
  // The two-byte character ends at byte 256 after 254 letters, so a cut at 255 would split it and
  // the whole character goes, leaving 254. After 253 letters it ends exactly at 255 and is kept.
  const Case cases[] = {
      {std::string(300, 'a'), 255},
      {std::string(254, 'a') + "\xc3\xa9", 254},
      {std::string(253, 'a') + "\xc3\xa9", 255},
      {"", 0},
  };
  for (const Case& c : cases) {
    const std::string packet = encodeOne({{"playerName", c.name}}, true);
    // Header 14 bytes, slot and flags 3, three empty strings 3, then the name.
    ASSERT_GT(packet.size(), 20u);
    // The cast matters because a length of 255 read through a signed char would be -1.
    EXPECT_EQ(static_cast<unsigned char>(packet[20]), c.written) << c.name.size();
    EXPECT_EQ(packet.substr(21, c.written), c.name.substr(0, c.written));
  }
  ZrvMultiplayerIdentityCache cache;
  // Dumping a JSON string that is not valid UTF-8 throws by default in this library, so printing
  // the decoded state proves that no half character was left.
  const json state = Codec::decodeState(encodeOne({{"playerName", std::string(254, 'a') + "\xc3\xa9"}}, true), cache);
  EXPECT_NO_THROW(state.dump()) << "the cut name prints as JSON";
}

TEST(ZrvMultiplayerCodec, instanceFlagsAreWrittenAsZeroOrOne) {
  // Numbers are truncated toward zero before the test: 0.5 becomes 0 and is written as 0, while
  // -1.9 becomes -1 and is written as 1.
  const std::pair<json, int> cases[] = {{true, 1}, {false, 0}, {2, 1}, {0.5, 0}, {-1.9, 1}, {0, 0}};
  for (const auto& [flag, written] : cases) {
    // With no identity strings given, their four length bytes are zeros at offsets 17 to 20, which
    // puts the flag at offset 21.
    const std::string packet = encodeOne({{"multiPlayerInstance", flag}}, true);
    EXPECT_EQ(static_cast<int>(packet[21]), written) << flag.dump();
  }
  EXPECT_EQ(static_cast<int>(encodeOne(json::object(), true)[21]), 0) << "an absent flag";
}

TEST(ZrvMultiplayerCodec, moreRecordsThanTheCountHoldsGiveTheJsonFallback) {
  const json props = {{"x", 1.0}};
  // 65535 records, the most a 16-bit count can express, all referring to the same property set.
  // One more would wrap the count to 0, so the encoder returns an empty string instead.
  std::vector<Record> records(Codec::kMaxRecords, Record{0, false, props});
  EXPECT_FALSE(Codec::encodeState("p1", 0, records).empty());
  records.push_back(Record{0, false, props});
  EXPECT_TRUE(Codec::encodeState("p1", 0, records).empty());
  EXPECT_TRUE(Codec::encodeState("", 0, {}).empty()) << "no sender";
}

TEST(ZrvMultiplayerCodec, malformedHeadersAreRefusedWithAReason) {
  // A valid 14-byte packet with no records. Cutting it to 10 bytes ends inside the time stamp, and
  // to 13 inside the record count.
  const std::string zero = packetBytes({0x02, 0x02, 0x70, 0x31, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  struct Case {
    const char* name;
    std::string packet;
    const char* reason;
  };
  // The reasons also pin the order of the checks. The lone byte 1 reports its format rather than a
  // missing sender, because the format is judged before anything else is read. A zero-length
  // sender is a complete string and gets its own reason.
  const std::vector<Case> cases = {
      {"empty", "", "empty packet"},
      {"format byte 7", packetBytes({0x07, 0x02, 0x70, 0x31, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "format byte 7"},
      {"format byte 1", packetBytes({0x01}), "format byte 1"},
      {"no sender length", packetBytes({0x02}), "cut short in the sender guid"},
      {"sender cut", packetBytes({0x02, 0x05, 0x70}), "cut short in the sender guid"},
      {"empty sender", packetBytes({0x02, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "empty sender guid"},
      {"header cut", zero.substr(0, 10), "cut short in the header"},
      {"count cut", zero.substr(0, 13), "cut short in the header"},
  };
  for (const Case& c : cases) {
    ZrvMultiplayerIdentityCache cache;
    std::string reason;
    EXPECT_TRUE(Codec::decodeState(c.packet, cache, &reason).is_null()) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
    EXPECT_EQ(cache.senderCount(), 0u) << c.name;
  }
}

TEST(ZrvMultiplayerCodec, zeroRecordsGiveAnEmptyListAndTrailingBytesAreIgnored) {
  // Eight 0xFF bytes form the time. Read as an unsigned 64-bit value and converted to signed, they
  // give -1.
  const std::string zero = packetBytes({0x02, 0x02, 0x70, 0x31, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0});
  ZrvMultiplayerIdentityCache cache;
  const json state = Codec::decodeState(zero, cache);
  EXPECT_EQ(state, (json{{"playerGuid", "p1"}, {"time", -1}, {"objList", json::array()}}));
  EXPECT_EQ(state["time"].get<std::int64_t>(), -1) << "the time is a signed 64-bit number";

  const json whole = Codec::decodeState(kThreeRecords, cache);
  ZrvMultiplayerIdentityCache again;
  // The extra bytes look like the start of a fourth record, but the count says three, so reading
  // stops there. A fresh cache gives the same state because the packet brings the identities it
  // needs.
  EXPECT_EQ(Codec::decodeState(kThreeRecords + packetBytes({0x01, 0x00, 0x07}), again), whole);
}

TEST(ZrvMultiplayerCodec, everyTruncationOfAPacketIsRefusedAndLeavesTheCacheAsItWas) {
  ZrvMultiplayerIdentityCache cache;
  // Slot 2 is seeded with an identity that the packet replaces in its second record, so storing
  // before the whole packet has decoded would show up as a change. The other sender guards against
  // touching unrelated entries.
  ASSERT_EQ(cache.storeAll("p1", {{2, slotIdentity("old")}}), ZrvMultiplayerIdentityCache::StoreResult::Stored);
  ASSERT_EQ(cache.storeAll("other", {{2, slotIdentity("x")}}), ZrvMultiplayerIdentityCache::StoreResult::Stored);
  const ZrvMultiplayerIdentityCache before = cache;
  // Lengths 0 to 91 of the 92 bytes. Cuts that fall exactly between records, at 14, 52 and 83, are
  // refused as well, because the count still promises three.
  for (std::size_t length = 0; length < kThreeRecords.size(); ++length) {
    std::string reason;
    EXPECT_TRUE(Codec::decodeState(kThreeRecords.substr(0, length), cache, &reason).is_null()) << length;
    EXPECT_FALSE(reason.empty()) << length;
    ASSERT_TRUE(cache == before) << "cut at " << length << " changed the cache";
  }
  std::string reason;
  // Record 1 ends at byte 52 and record 2 at 83, so 60 bytes hold all of the first, including its
  // identity, and part of the second.
  Codec::decodeState(kThreeRecords.substr(0, 60), cache, &reason);
  EXPECT_EQ(reason, "cut short in record 2");
  EXPECT_EQ(cache.find("p1", 2)->guid, "old");
  EXPECT_EQ(cache.find("p1", 1), nullptr) << "the identity of a refused packet is not kept";
}

TEST(ZrvMultiplayerCodec, aFloatThatIsNotFiniteLeavesOutOnlyThatMember) {
  // Builds the four bytes from the bit pattern, low byte first, so that NaN and the infinities can
  // be placed in a packet; the encoder itself would leave them out.
  const auto floatBytes = [](float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return packetBytes({static_cast<int>(bits & 0xFF), static_cast<int>(bits >> 8 & 0xFF),
                        static_cast<int>(bits >> 16 & 0xFF), static_cast<int>(bits >> 24)});
  };
  // Slot 5 with x NaN, y 2, z infinity, then linearVelocityX minus infinity.
  const std::string packet = packetBytes({0x02, 0x02, 0x70, 0x31, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00, 0x05, 0x00,
                                          0x00, 0x17, 0x00}) +
                             floatBytes(std::numeric_limits<float>::quiet_NaN()) + floatBytes(2.0f) +
                             floatBytes(std::numeric_limits<float>::infinity()) +
                             floatBytes(-std::numeric_limits<float>::infinity());
  ZrvMultiplayerIdentityCache cache;
  ASSERT_EQ(cache.storeAll("p1", {{5, slotIdentity("g5")}}), ZrvMultiplayerIdentityCache::StoreResult::Stored);
  const json state = Codec::decodeState(packet, cache);
  ASSERT_EQ(state["objList"].size(), 1u);
  const json& object = state["objList"][0];
  // Also shows that a skipped float still consumes its four bytes: if x did not, y would be read
  // from the wrong place. The mask 0x17 is 1 + 2 + 4 + 16.
  EXPECT_EQ(object["y"], 2.0);
  EXPECT_FALSE(object.contains("x"));
  EXPECT_FALSE(object.contains("z"));
  EXPECT_FALSE(object.contains("linearVelocityX"));
  EXPECT_EQ(object["guid"], "g5");
}

TEST(ZrvMultiplayerCodec, aSlotNeverAnnouncedIsDroppedAndTheOthersKept) {
  ZrvMultiplayerIdentityCache cache;
  const json known = {{"x", 1.0}, {"guid", "g1"}};
  const json stranger = {{"x", 2.0}};
  const json later = {{"x", 3.0}};
  // Slot 9 has no identity in the packet or the cache, so its record is read and dropped. The
  // record after it must still be read from the right place and resolve to slot 1.
  const Record records[] = {{1, true, known}, {9, false, stranger}, {1, false, later}};
  const json state = Codec::decodeState(Codec::encodeState("p1", 5, records), cache);
  ASSERT_EQ(state["objList"].size(), 2u);
  EXPECT_EQ(state["objList"][0]["x"], 1.0);
  EXPECT_EQ(state["objList"][1]["x"], 3.0);

  // A later packet without identities finds slot 1 in the cache, the
  // instance byte as sent.
  const std::string byteSeven = packetBytes({0x02, 0x02, 0x70, 0x31, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00, 0x03, 0x00,
                                             0x01, 0, 0, 0, 0, 0x07, 0x00, 0x00});
  // Announces slot 3 with four empty strings and the instance byte 7. The encoder writes just 0 or
  // 1, while the decoder keeps the byte it receives, and the cached 7 is seen again below.
  ASSERT_EQ(Codec::decodeState(byteSeven, cache)["objList"].size(), 1u);
  // The span selects the third record alone, slot 1 without identity. Only the cache filled by the
  // first decode can name it now.
  const json next = Codec::decodeState(Codec::encodeState("p1", 6, std::span(records + 2, 1)), cache);
  ASSERT_EQ(next["objList"].size(), 1u);
  EXPECT_EQ(next["objList"][0]["guid"], "g1");
  EXPECT_EQ(Codec::decodeState(encodeOne(later, false, 3), cache)["objList"][0]["multiPlayerInstance"], 7);
  EXPECT_TRUE(Codec::decodeState(Codec::encodeState("p2", 6, std::span(records + 2, 1)), cache)["objList"].empty())
      << "another sender's slots are its own";
}

TEST(ZrvMultiplayerCodec, tenThousandRandomStatesDecodeToWhatWasEncoded) {
  // The generator's seed is fixed, so it yields the same sequence of numbers on each run and a
  // failing state number can be found again.
  std::mt19937 random(107);
  const char* floatNames[] = {"x",
                              "y",
                              "z",
                              "linearVelocityX",
                              "linearVelocityY",
                              "linearVelocityZ",
                              "angularVelocityX",
                              "angularVelocityY",
                              "angularVelocityZ",
                              "engineForce",
                              "breakingForce",
                              "vehicleSteering"};
  const char* turnNames[] = {"orientationX", "orientationY", "orientationZ", "orientationW"};
  // Arbitrary bytes, mostly not valid UTF-8, and up to 300 of them where the caller wants the
  // 255-byte cut to happen. The expected values are cut with the same utf8Prefix the encoder uses.
  const auto anyBytes = [&](std::size_t most) {
    std::string text(std::uniform_int_distribution<std::size_t>(0, most)(random), '\0');
    for (char& byte : text) byte = static_cast<char>(random());
    return text;
  };
  std::uniform_real_distribution<float> anyFloat(-1e6f, 1e6f);
  std::normal_distribution<double> gauss;
  ZrvMultiplayerIdentityCache cache;
  // The test's own picture of what the cache should hold. Like the cache it lives across states,
  // so a record without identity is checked against the last one sent for its slot.
  std::map<std::uint16_t, CachedIdentity> announced;
  for (int state = 0; state < 10000; ++state) {
    std::vector<std::uint16_t> slots(64);
    for (std::uint16_t slot = 0; slot < 64; ++slot) slots[slot] = slot;
    // Shuffling 64 distinct slots and keeping the first 0 to 8 gives a random set without
    // duplicates, so a slot has at most one record per state.
    std::shuffle(slots.begin(), slots.end(), random);
    slots.resize(random() % 9);
    std::vector<json> sets;
    std::vector<Record> records;
    // Required for correctness: records refer to elements of this vector, and a reallocation
    // during the loop would leave the earlier references dangling.
    sets.reserve(slots.size());
    for (const std::uint16_t slot : slots) {
      json props = json::object();
      for (const char* name : floatNames) {
        if (random() % 2) props[name] = static_cast<double>(anyFloat(random));
      }
      if (random() % 2) {
        // Four independent normal values scaled to unit length give a direction without bias, so
        // each component gets its turn as the largest one.
        double turn[4] = {gauss(random), gauss(random), gauss(random), gauss(random)};
        const double length = std::sqrt(turn[0] * turn[0] + turn[1] * turn[1] + turn[2] * turn[2] + turn[3] * turn[3]);
        for (int index = 0; index < 4; ++index) props[turnNames[index]] = turn[index] / length;
      }
      if (random() % 3 == 0) props["effectedByPlayerGuid"] = anyBytes(300);
      // A slot is introduced the first time it is used, otherwise its record would be dropped and
      // the size check below would fail. About a quarter of the later records announce again with
      // new strings, which tests replacement.
      const bool include = !announced.contains(slot) || random() % 4 == 0;
      if (include) {
        props["guid"] = anyBytes(40);
        props["originalGuid"] = anyBytes(40);
        props["playerGuid"] = anyBytes(300);
        props["playerName"] = anyBytes(30);
        props["multiPlayerInstance"] = random() % 2 == 0;
      }
      sets.push_back(std::move(props));
      records.push_back({slot, include, sets.back()});
    }
    const std::string packet = Codec::encodeState("sender", state, records);
    ASSERT_FALSE(packet.empty()) << state;
    std::string reason;
    const json decoded = Codec::decodeState(packet, cache, &reason);
    ASSERT_EQ(decoded["objList"].size(), records.size()) << state << " " << reason;
    EXPECT_EQ(decoded["time"], state);
    for (std::size_t index = 0; index < records.size(); ++index) {
      const json& sent = sets[index];
      const json& got = decoded["objList"][index];
      // The expected identity is updated before it is compared, since a record that carries its
      // identity must be decoded with the new one.
      if (records[index].includeIdentity) {
        announced[records[index].slot] = {
            std::string(utf8Prefix(sent["guid"].get_ref<const std::string&>(), 255)),
            std::string(utf8Prefix(sent["originalGuid"].get_ref<const std::string&>(), 255)),
            std::string(utf8Prefix(sent["playerGuid"].get_ref<const std::string&>(), 255)),
            std::string(utf8Prefix(sent["playerName"].get_ref<const std::string&>(), 255)),
            sent["multiPlayerInstance"].get<bool>() ? 1 : 0};
      }
      const CachedIdentity& identity = announced[records[index].slot];
      EXPECT_EQ(got["guid"], identity.guid);
      EXPECT_EQ(got["originalGuid"], identity.originalGuid);
      EXPECT_EQ(got["playerGuid"], identity.playerGuid);
      EXPECT_EQ(got["playerName"], identity.playerName);
      EXPECT_EQ(got["multiPlayerInstance"], identity.multiPlayerInstance);
      const std::string effectedBy = sent.value("effectedByPlayerGuid", std::string());
      EXPECT_EQ(got["effectedByPlayerGuid"], std::string(utf8Prefix(effectedBy, 255)));
      for (const char* name : floatNames) {
        ASSERT_EQ(got.contains(name), sent.contains(name)) << name;
        if (sent.contains(name)) {
          // Equality is exact: the values were generated as floats, so widening to double and
          // narrowing again loses nothing.
          EXPECT_EQ(got[name].get<double>(), sent[name].get<double>()) << name;
        }
      }
      ASSERT_EQ(got.contains("orientationW"), sent.contains("orientationW"));
      if (sent.contains("orientationW")) {
        double a[4];
        double b[4];
        for (int axis = 0; axis < 4; ++axis) {
          a[axis] = sent[turnNames[axis]].get<double>();
          b[axis] = got[turnNames[axis]].get<double>();
        }
        // Stored components are off by at most half a step, 0.7071 / 511 / 2, or about 0.0007. The
        // omitted one is computed from the other three and collects their errors, hence the wider
        // tolerance.
        EXPECT_TRUE(sameTurnWithin(a, b, 0.002)) << state;
      }
    }
  }
}

TEST(ZrvMultiplayerCodec, floodsOfSendersOrSlotsStayWithinTheCacheLimits) {
  ZrvMultiplayerIdentityCache cache;
  const ZrvMultiplayerIdentityCache::Limits limits = cache.getLimits();
  // Each string is at the 255-byte limit, so an identity brings 1,020 bytes of text without being
  // cut.
  const json identity = {{"guid", std::string(255, 'g')}, {"originalGuid", std::string(255, 'o')},
                         {"playerGuid", std::string(255, 'p')}, {"playerName", std::string(255, 'n')}};
  const Record one[] = {{1, true, identity}};
  std::size_t refused = 0;
  std::optional<ZrvMultiplayerIdentityCache> atCap;
  for (int sender = 0; sender < 10000; ++sender) {
    // Copies the cache when it has just reached its sender limit, before the next new sender is
    // tried. Later refusals are compared with this copy.
    if (!atCap && cache.senderCount() == limits.maxSenders) atCap = cache;
    std::string reason;
    if (Codec::decodeState(Codec::encodeState("sender-" + std::to_string(sender), 0, one), cache, &reason).is_null()) {
      ++refused;
      EXPECT_EQ(reason, "over the sender limit");
    }
  }
  EXPECT_EQ(cache.senderCount(), limits.maxSenders);
  // Each sender name is used once, so those beyond the limit are refused and none of the earlier
  // ones are pushed out to make room.
  EXPECT_EQ(refused, 10000 - limits.maxSenders);
  EXPECT_LE(cache.bytesUsed(), limits.byteBudget);
  ASSERT_TRUE(atCap);
  EXPECT_TRUE(cache == *atCap) << "refused senders changed the cache";

  cache.clear();
  std::vector<Record> batch;
  std::optional<ZrvMultiplayerIdentityCache> full;
  std::size_t stored = 0;
  // Every slot, in 64 packets of 1,024 new identities each: once one is
  // refused, every later one is too.
  for (std::uint32_t slot = 0; slot < 65536; ++slot) {
    // The loop counter is 32 bits wide because a 16-bit one would wrap before reaching 65536 and
    // never end.
    batch.push_back({static_cast<std::uint16_t>(slot), true, identity});
    if (batch.size() < 1024) continue;
    std::string reason;
    const json state = Codec::decodeState(Codec::encodeState("flood", 0, batch), cache, &reason);
    batch.clear();
    if (state.is_null()) {
      EXPECT_EQ(reason, "over the identity budget");
      // The copy is taken after the first refusal, so the comparison at the end covers the packets
      // refused after it; the size check before and after keeps the budget itself in view.
      if (!full) full = cache;
      continue;
    }
    // The packets are equally large, so once one does not fit, a later one can be accepted only if
    // something was evicted or a refusal left a trace.
    ASSERT_FALSE(full) << "a packet was taken after one was refused for the budget";
    stored += state["objList"].size();
    ASSERT_LE(cache.bytesUsed(), limits.byteBudget);
  }
  ASSERT_TRUE(full) << "the flood never reached the budget";
  EXPECT_TRUE(cache == *full) << "refused packets changed the cache";
  // A packet is stored whole or not at all, so this total grows in steps of 1,024 and passes once
  // ten packets, 10,240 identities, have been taken.
  EXPECT_GT(stored, 10000u);
  EXPECT_LE(cache.bytesUsed(), limits.byteBudget);
}
