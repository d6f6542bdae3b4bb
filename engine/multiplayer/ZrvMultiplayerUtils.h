#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <unordered_map>

namespace Zorvane3D {

class ZrvBase3D;

// Both ends of keeping one object in step: what of a local object changed
// enough to be sent, and writing a received property set into an object.
class ZrvMultiplayerUtils {
 public:
  // The values last sent for one object, by property name. Emptying it
  // makes the next delta a full one.
  using SentValues = std::unordered_map<std::string, double>;

  // The longest player name applied from a peer, in bytes.
  static constexpr std::size_t kMaxPlayerNameBytes = 20;

  // A peer's player name as it is shown: control bytes (0-31, 127)
  // dropped, at most kMaxPlayerNameBytes, whole UTF-8 characters only.
  static std::string cleanPlayerName(const std::string& name);

  // The object's properties that moved past their thresholds since they
  // were last sent (all four orientation members when any of them did),
  // with the object's six identity members; null when neither a property
  // nor the affected-by guid changed. Updates the caller's memory of what
  // was sent. A value that is not finite is never sent.
  static nlohmann::json buildDelta(ZrvBase3D& object, SentValues& lastSent, std::string& lastEffectedBy);

  // Writes a received property set into the object: the orientation whole
  // when all four members came, then every numeric member the object
  // synchronises, positions moved ahead along their velocity by
  // `lookAheadSeconds`, then the affected-by guid and the player name
  // (control bytes 0-31 and 127 dropped, cut to kMaxPlayerNameBytes at a
  // character boundary). Members of the wrong type and unknown names are ignored; the
  // identity members are the session's.
  static void applyProps(ZrvBase3D& object, const nlohmann::json& props, double lookAheadSeconds);
};

}  // namespace Zorvane3D
