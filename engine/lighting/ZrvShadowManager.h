#pragma once

#include <string>

struct lua_State;

namespace Zorvane3D {

// The scene-wide shadow settings every directional light reads when it sets
// up texture shadows: the texture size, chosen by a quality name, and the
// default shadow distance. Games reach it as `engine.shadowManager`. A
// change made while the scene renders shadows rebuilds them at once. One
// object per process; values survive game loads until clear.
class ZrvShadowManager {
 public:
  static constexpr int kDefaultTextureSize = 2048;
  static constexpr float kDefaultDistance = 3000.0f;

  static ZrvShadowManager* getInstance();

  int getShadowTextureSize() const { return textureSize; }
  float getShadowDistance() const { return shadowDistance; }
  // "Low", "Medium", "High" or "Very High".
  std::string getShadowQualityString() const;
  // "Low" 512, "Medium" 1024, "Very High" 4096, any other text 2048.
  void setShadowQuality(const std::string& quality);
  // A distance that is not above 0, or not finite, gives the default.
  void setShadowDistance(float distance);
  void notifySettingsChanged();
  // Back to the defaults, rebuilding nothing.
  void clear();

  // Registers the Lua type "ZrvShadowManager".
  static void initLua(lua_State* L);

 private:
  ZrvShadowManager() = default;

  int textureSize = kDefaultTextureSize;
  float shadowDistance = kDefaultDistance;
};

}  // namespace Zorvane3D
