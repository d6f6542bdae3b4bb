#pragma once

#include "engine/script/binding/LuaLife.h"

#include <map>
#include <string>

struct lua_State;

namespace Ogre {
class Light;
}

namespace Zorvane3D {

// What one light asks of the scene's texture shadows. The scene-wide part
// (size, self-shadowing, far distance) is merged over every request; the
// rest goes on the light's own OGRE light.
struct TextureShadowRequest {
  int textureSize = 1024;
  float farDistance = 0.0f;
  // The light's shadow camera's near and far clip; 0 leaves OGRE's.
  float nearClip = 0.0f;
  float farClip = 0.0f;
  bool selfShadow = false;
  // LiSPSM shadow camera (directional light) rather than the plain one.
  bool focusedCamera = false;
};

// Why a light's texture shadows could not be set up.
enum class ShadowSetupResult { Ready, NoCapability, NoTexture, NoRenderTarget, Failed };

// The scene-wide shadow settings every directional light reads when it sets
// up texture shadows: the texture size, chosen by a quality name, and the
// default shadow distance. Games reach it as `engine.shadowManager`. A
// change made while the scene renders shadows rebuilds them at once. One
// object per process; values survive game loads until clear.
//
// It is also the one owner of OGRE's texture-shadow state, which is scene
// manager state shared by every light: each light files its request, and
// the scene's settings come from all requests at once (largest size and far
// distance, self-shadowing when any light asks), so no light's set-up or
// clean-up undoes another's, whatever their order.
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

  // Files or replaces `owner`'s request for `light` and applies the merged
  // settings. On failure the request is dropped, the light casts nothing
  // and `error` holds what OGRE said (for Failed).
  ShadowSetupResult requestTextureShadows(const void* owner, Ogre::Light* light, const TextureShadowRequest& request,
                                          std::string* error = nullptr);
  // Drops `owner`'s request; shadows go off with the last one.
  void releaseTextureShadows(const void* owner);
  bool hasTextureShadowRequest(const void* owner) const { return requests.count(owner) != 0; }
  std::size_t textureShadowRequestCount() const { return requests.size(); }
  // Grows with every change of the settings or of who asks for shadows.
  long getSettingsGeneration() const { return settingsGeneration; }
  // Drops every request and turns the scene's shadows off (game reload).
  void releaseAllTextureShadows();

  // Registers the Lua type "ZrvShadowManager".
  static void initLua(lua_State* L);

 private:
  ZrvShadowManager() = default;

  struct FiledRequest {
    Ogre::Light* light = nullptr;
    TextureShadowRequest request;
  };
  // The merged scene settings, the shader generator's shadow stage and
  // each request's light values; the first shadow texture is checked.
  ShadowSetupResult applyTextureShadows(std::string* error);
  void turnOffTextureShadows();

  int textureSize = kDefaultTextureSize;
  float shadowDistance = kDefaultDistance;
  std::map<const void*, FiledRequest> requests;
  long settingsGeneration = 0;
};

// The one instance lives as long as the process: Lua borrows it.
template <>
struct LuaLife<ZrvShadowManager> {
  static constexpr bool kOutlivesLua = true;
};

}  // namespace Zorvane3D
