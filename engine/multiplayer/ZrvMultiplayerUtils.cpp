#include "engine/multiplayer/ZrvMultiplayerUtils.h"

#include "engine/scene/ZrvBase3D.h"
#include "utils/net/Utf8Cut.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace Zorvane3D {

namespace {

using json = nlohmann::json;

constexpr std::array<const char*, 4> orientationProps = {"orientationX", "orientationY", "orientationZ",
                                                         "orientationW"};
constexpr std::array<const char*, 3> positionProps = {"x", "y", "z"};
// The i-th velocity moves the i-th position.
constexpr std::array<const char*, 3> velocityProps = {"linearVelocityX", "linearVelocityY", "linearVelocityZ"};

bool isOrientationName(std::string_view name) {
  return std::ranges::any_of(orientationProps, [&](const char* known) { return name == known; });
}

// How far a property must move before it is sent again.
double changeThreshold(std::string_view name) {
  if (name == "x" || name == "y" || name == "z") return 0.002;
  if (isOrientationName(name)) return 0.0005;
  if (name.starts_with("linearVelocity") || name.starts_with("angularVelocity")) return 0.01;
  if (name == "engineForce" || name == "breakingForce") return 0.01;
  if (name == "vehicleSteering") return 0.001;
  return 0.0;
}

// The member's value when it is a number (booleans are not).
const json* numericMember(const json& props, const char* name) {
  const auto found = props.find(name);
  return found != props.end() && found->is_number() ? &*found : nullptr;
}

// Narrowed for the float setters; a value past the float range becomes NaN,
// which they ignore, instead of an infinity.
float toFloat(double value) {
  return std::fabs(value) <= std::numeric_limits<float>::max() ? static_cast<float>(value)
                                                               : std::numeric_limits<float>::quiet_NaN();
}

// How far each received position moves ahead along its velocity: the
// velocity received with it, else the object's own.
std::array<double, 3> computeExtrapolation(ZrvBase3D& object, const json& props, double lookAheadSeconds) {
  std::array<double, 3> offsets = {0, 0, 0};
  if (!(lookAheadSeconds > 0)) return offsets;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    if (!numericMember(props, positionProps[axis])) continue;
    const json* received = numericMember(props, velocityProps[axis]);
    const double velocity = received ? received->get<double>() : object.getNumericProp(velocityProps[axis]);
    offsets[axis] = velocity * lookAheadSeconds;
  }
  return offsets;
}

}  // namespace

std::string ZrvMultiplayerUtils::cleanPlayerName(const std::string& name) {
  std::string kept;
  // One byte past the limit shows whether the cut falls inside a character.
  for (const char byte : name) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 32 || code == 127) continue;
    kept.push_back(byte);
    if (kept.size() > kMaxPlayerNameBytes) break;
  }
  return std::string(utf8Prefix(kept, kMaxPlayerNameBytes));
}

json ZrvMultiplayerUtils::buildDelta(ZrvBase3D& object, SentValues& lastSent, std::string& lastEffectedBy) {
  std::vector<std::pair<std::string, double>> sent;
  bool orientationMoved = false;
  for (std::string& name : object.getMultiplayerProps()) {
    const double value = object.getNumericProp(name);
    // A broken value (a body gone wild) stays home; peers would refuse it.
    if (!std::isfinite(value)) continue;
    const auto last = lastSent.find(name);
    // A NaN difference is no change.
    if (last != lastSent.end() && !(std::fabs(value - last->second) > changeThreshold(name))) continue;
    if (isOrientationName(name)) {
      orientationMoved = true;
      continue;
    }
    sent.emplace_back(std::move(name), value);
  }
  // A turn sends the whole quaternion, or nothing of it when a part is broken.
  if (orientationMoved) {
    std::array<double, 4> turn{};
    for (std::size_t index = 0; index < 4; ++index) turn[index] = object.getNumericProp(orientationProps[index]);
    if (std::ranges::all_of(turn, [](double value) { return std::isfinite(value); })) {
      for (std::size_t index = 0; index < 4; ++index) sent.emplace_back(orientationProps[index], turn[index]);
    }
  }

  const std::string effectedBy = object.getEffectedByPlayerGuid();
  if (effectedBy != lastEffectedBy) {
    lastEffectedBy = effectedBy;
  } else if (sent.empty()) {
    return nullptr;
  }
  json delta = json::object();
  for (auto& [name, value] : sent) {
    delta[name] = value;
    lastSent[std::move(name)] = value;
  }
  delta["guid"] = object.getGuid();
  delta["originalGuid"] = object.getOriginalGuid();
  delta["playerGuid"] = object.getPlayerGuid();
  delta["multiPlayerInstance"] = object.getMultiPlayerInstance();
  delta["effectedByPlayerGuid"] = effectedBy;
  delta["playerName"] = object.getPlayerName();
  return delta;
}

void ZrvMultiplayerUtils::applyProps(ZrvBase3D& object, const json& props, double lookAheadSeconds) {
  if (!props.is_object()) return;
  const std::array<double, 3> offsets = computeExtrapolation(object, props, lookAheadSeconds);

  std::array<const json*, 4> turn{};
  for (std::size_t index = 0; index < 4; ++index) turn[index] = numericMember(props, orientationProps[index]);
  const bool wholeTurn = std::ranges::all_of(turn, [](const json* member) { return member != nullptr; });
  // setOrientation normalises, and ignores a zero or non-finite quaternion.
  if (wholeTurn) {
    object.setOrientation(toFloat(turn[0]->get<double>()), toFloat(turn[1]->get<double>()),
                          toFloat(turn[2]->get<double>()), toFloat(turn[3]->get<double>()));
  }

  for (const std::string& name : object.getMultiplayerProps()) {
    if (wholeTurn && isOrientationName(name)) continue;
    const json* member = numericMember(props, name.c_str());
    if (!member) continue;
    double value = member->get<double>();
    for (std::size_t axis = 0; axis < 3; ++axis) {
      if (name == positionProps[axis]) value += offsets[axis];
    }
    // Refuses values that are no finite float.
    object.setNumericProp(name, value);
  }

  const auto effectedBy = props.find("effectedByPlayerGuid");
  if (effectedBy != props.end() && effectedBy->is_string()) {
    object.setEffectedByPlayerGuid(effectedBy->get<std::string>());
  }
  const auto playerName = props.find("playerName");
  if (playerName != props.end() && playerName->is_string()) {
    object.setPlayerName(cleanPlayerName(playerName->get_ref<const std::string&>()));
  }
}

}  // namespace Zorvane3D
