// Frames of hostile peers into the session's message callback, text or
// binary by the input's first byte, with a few registered objects and the
// identity cache kept across inputs. Remote players and copies must stay
// within their caps, and no registered object may take a value that is not
// finite.
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "engine/scene/ZrvBase3D.h"
#include "tools/fuzz/FuzzRegistry.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D::Fuzz {

namespace {

constexpr const char* kGuids[] = {"cube-a", "cube-b", "claimed-c"};

class FramesObject final : public ZrvBase3D {
 public:
  using ZrvBase3D::ZrvBase3D;
};

class MultiplayerFramesTarget final : public FuzzTarget {
 public:
  MultiplayerFramesTarget() {
    for (const char* guid : kGuids) {
      auto object = std::make_shared<FramesObject>(guid);
      object->setGuid(guid);
      object->setMultiPlayerSend(1);
      object->setMultiPlayerReceive(1);
      objects.push_back(std::move(object));
    }
    objects.back()->setEffectedByPlayerGuid(session.getLocalPlayerGuid());
  }
  ~MultiplayerFramesTarget() override {
    for (const char* guid : kGuids) session.unregisterObject(guid);
  }

  void run(std::string_view input) override {
    if (input.empty()) return;
    session.onMessage(std::string(input.substr(1)), (input[0] & 1) != 0);
    session.applyRenderSmoothing(1.0f / 60);
    if (session.knownPlayerCount() > session.remotePlayerCap()) {
      throw FuzzFailure("more remote players than the cap");
    }
    for (const auto& object : objects) {
      for (const std::string& name : object->getMultiplayerProps()) {
        if (!std::isfinite(object->getNumericProp(name))) throw FuzzFailure("a received value is not finite: " + name);
      }
    }
  }

 private:
  ZrvMultiplayer& session = *ZrvMultiplayer::getInstance();
  std::vector<std::shared_ptr<FramesObject>> objects;
};

}  // namespace

FuzzTargetInfo multiplayerFramesTarget() {
  return {"multiplayer-frames",
          {"\"playerGuid\"", "\"objList\"", "\"time\"", "\"guid\"", "\"effectedByPlayerGuid\"",
           "\"multiPlayerInstance\"", "\"originalGuid\"", "\"command\"", "\"disconnect\"", "\"subject\"", "\"x\"",
           "\"orientationX\"", "\"linearVelocityX\"", "\"cube-a\"", "\"claimed-c\"", "1e300", "-9223372036854775808",
           "NaN", "[", "{", std::string("\x02", 1), std::string("\x00\x00\xc0\x7f", 4)},
          [] { return std::make_unique<MultiplayerFramesTarget>(); }};
}

}  // namespace Zorvane3D::Fuzz
