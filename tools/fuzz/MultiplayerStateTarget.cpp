// Binary state packets as a hostile peer sends them, decoded with one
// identity cache kept across inputs (small limits, so floods reach them).
// A refused packet must give a reason and leave the cache alone; the cache
// stays within its limits; a decoded state, encoded again with its
// identities, must decode to itself (orientations aside: a hostile packet's
// need not be unit length, so it may pack otherwise).
#include "engine/multiplayer/ZrvMultiplayerCodec.h"
#include "engine/multiplayer/ZrvMultiplayerIdentityCache.h"
#include "tools/fuzz/FuzzRegistry.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace Zorvane3D::Fuzz {

namespace {

using json = nlohmann::json;

constexpr const char* kOrientationNames[] = {"orientationX", "orientationY", "orientationZ", "orientationW"};

// The state as it must survive a second trip: without the orientation's
// values (their presence stays) and with the instance byte as the flag the
// encoder writes.
json comparable(json state) {
  for (json& object : state["objList"]) {
    for (const char* name : kOrientationNames) {
      if (object.contains(name)) object[name] = true;
    }
    object["multiPlayerInstance"] = object["multiPlayerInstance"].get<int>() != 0;
  }
  return state;
}

class MultiplayerStateTarget final : public FuzzTarget {
 public:
  void run(std::string_view input) override {
    const std::size_t bytesBefore = cache.bytesUsed();
    const std::size_t sendersBefore = cache.senderCount();
    std::string reason;
    const json state = ZrvMultiplayerCodec::decodeState(input, cache, &reason);
    if (cache.bytesUsed() > cache.getLimits().byteBudget || cache.senderCount() > cache.getLimits().maxSenders) {
      throw FuzzFailure("the identity cache grew past its limits");
    }
    if (state.is_null()) {
      if (reason.empty()) throw FuzzFailure("a refused packet gave no reason");
      if (cache.bytesUsed() != bytesBefore || cache.senderCount() != sendersBefore) {
        throw FuzzFailure("a refused packet changed the identity cache: " + reason);
      }
      return;
    }
    if (!state["playerGuid"].is_string() || state["playerGuid"].get_ref<const std::string&>().empty() ||
        !state["time"].is_number_integer() || !state["objList"].is_array()) {
      throw FuzzFailure("a decoded state is not shaped as a state frame");
    }

    const json& objects = state["objList"];
    std::vector<ZrvMultiplayerCodec::ObjectRecord> records;
    records.reserve(objects.size());
    for (std::size_t index = 0; index < objects.size(); ++index) {
      records.push_back({static_cast<std::uint16_t>(index), true, objects[index]});
    }
    const std::string again =
        ZrvMultiplayerCodec::encodeState(state["playerGuid"], state["time"].get<std::int64_t>(), records);
    if (again.empty()) throw FuzzFailure("a decoded state does not encode again");
    ZrvMultiplayerIdentityCache fresh;
    const json back = ZrvMultiplayerCodec::decodeState(again, fresh, &reason);
    if (back.is_null()) throw FuzzFailure("a state encoded again is refused: " + reason);
    if (comparable(back) != comparable(state)) throw FuzzFailure("a state encoded again decodes otherwise");
  }

 private:
  ZrvMultiplayerIdentityCache cache{{1u << 20, 16}};
};

}  // namespace

FuzzTargetInfo multiplayerStateTarget() {
  return {"multiplayer-state",
          {std::string("\x02", 1), std::string("\x00", 1), std::string("\x01", 1), std::string("\x03", 1),
           std::string("\xff", 1), std::string("\xff\xff", 2), std::string("\x08\x00", 2), std::string("\xff\x1f", 2),
           std::string("\x00\x00\xc0\x7f", 4), std::string("\x00\x00\x80\x7f", 4), std::string("\x00\x00\x80\xff", 4),
           std::string("\x00\x02\x08\xe0", 4), std::string("\xff\xff\xff\xff", 4), "\xc3\xa9"},
          [] { return std::make_unique<MultiplayerStateTarget>(); }};
}

}  // namespace Zorvane3D::Fuzz
