#pragma once

#include "engine/script/binding/LuaLife.h"

#include <OgreColourValue.h>

#include <string>

struct lua_State;

namespace Zorvane3D {

// The game's global settings from its Setup command, placed in Lua as
// `engine.setup`. Background colour, vertical sync and full screen act when
// written; the other values are stored for game code and the engine to
// read. One object per process; values survive game loads.
class ZrvSetup {
 public:
  // The one object, created with the defaults on first use.
  static ZrvSetup* getInstance();

  ZrvSetup() = default;

  int getXmlId() const { return xmlId; }
  void setXmlId(int id) { xmlId = id; }

  // Text forms: "#RRGGBB", "0xRRGGBB", a decimal integer, or bare hex
  // digits; unreadable text gives white. Applied to the engine's viewports.
  void setBackgroundColor(const std::string& text);
  // "0x" and six upper-case hex digits (alpha not written).
  std::string getBackgroundColor() const;
  const Ogre::ColourValue& getBackgroundColour() const { return backgroundColor; }

  // Clamped to 30 to 60.
  void setFrameRate(int rate);
  int getFrameRate() const { return frameRate; }
  void setEnableVSync(int enabled);
  int getEnableVSync() const { return enableVSync; }
  // Asks for full screen only while a game is playing, paused or starting.
  void setForceFullScreen(int force);
  int getForceFullScreen() const { return forceFullScreen; }
  void setKeepAspectRatio(int keep) { keepAspectRatio = keep; }
  int getKeepAspectRatio() const { return keepAspectRatio; }
  void setPhysicsAutoSpeed(int automatic) { physicsAutoSpeed = automatic; }
  int getPhysicsAutoSpeed() const { return physicsAutoSpeed; }
  void setMuteSound(int mute) { muteSound = mute; }
  int getMuteSound() const { return muteSound; }
  void setEnableShadowsOnMobile(int enabled) { enableShadowsOnMobile = enabled; }
  int getEnableShadowsOnMobile() const { return enableShadowsOnMobile; }
  void setEnableLightsOnMobile(int enabled) { enableLightsOnMobile = enabled; }
  int getEnableLightsOnMobile() const { return enableLightsOnMobile; }
  void setHideBar(int hide) { hideBar = hide; }
  int getHideBar() const { return hideBar; }

  // Registers the Lua type "ZrvSetup" with its eleven properties.
  static void initLua(lua_State* L);

 private:
  int xmlId = -1;
  Ogre::ColourValue backgroundColor{0.0f, 0.0f, 0.2f, 1.0f};
  int frameRate = 60;
  int enableVSync = 1;
  int forceFullScreen = 0;
  int keepAspectRatio = 1;
  int physicsAutoSpeed = 1;
  int muteSound = 0;
  int enableShadowsOnMobile = 0;
  int enableLightsOnMobile = 1;
  int hideBar = 0;
};

// The one instance lives as long as the process: Lua borrows it.
template <>
struct LuaLife<ZrvSetup> {
  static constexpr bool kOutlivesLua = true;
};

}  // namespace Zorvane3D
