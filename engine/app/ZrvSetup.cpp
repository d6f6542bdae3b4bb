/*
 * Stores the game's settings and passes some of them on when they are written. Those setters keep
 * the value first and then look for a running engine, so they also work before one exists. Lua
 * reaches the same setters through the properties registered at the end.
 */
#include "engine/app/ZrvSetup.h"

#include "engine/app/ZrvFullscreenManager.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/ColorUtils.h"
#include "engine/script/binding/LuaBinding.h"

#include <algorithm>

namespace Zorvane3D {

ZrvSetup* ZrvSetup::getInstance() {
  static ZrvSetup instance;
  return &instance;
}

void ZrvSetup::setBackgroundColor(const std::string& text) {
  backgroundColor = ColorUtils::parseColor(text);
  if (Zorvane3DEngine* engine = Zorvane3DEngine::getEngine()) engine->setBackgroundColor(backgroundColor);
}

std::string ZrvSetup::getBackgroundColor() const { return ColorUtils::colorToString(backgroundColor); }

// Out-of-range rates are pulled to the nearer limit: 144 is stored as 60 and 10 as 30.
void ZrvSetup::setFrameRate(int rate) { frameRate = std::max(30, std::min(rate, 60)); }

void ZrvSetup::setEnableVSync(int enabled) {
  // The number is kept as written; the engine only learns whether it is nonzero.
  enableVSync = enabled;
  if (Zorvane3DEngine* engine = Zorvane3DEngine::getEngine()) engine->setVSync(enabled != 0);
}

void ZrvSetup::setForceFullScreen(int force) {
  forceFullScreen = force;
  const Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  // While stopped, the value is stored and the window left alone. During play, 0 withdraws the
  // request just as nonzero makes it.
  if (engine && engine->getPlayStatus() != Stopped) ZrvFullscreenManager::getInstance()->requestFullscreen(force != 0);
}

void ZrvSetup::initLua(lua_State* L) {
  // Each property goes through its getter and setter, so a script that writes 144 to frameRate
  // reads back 60.
  LuaClass<ZrvSetup>(L, "ZrvSetup")
      .property("xmlId", &ZrvSetup::getXmlId, &ZrvSetup::setXmlId)
      .property("backgroundColor", &ZrvSetup::getBackgroundColor, &ZrvSetup::setBackgroundColor)
      .property("frameRate", &ZrvSetup::getFrameRate, &ZrvSetup::setFrameRate)
      .property("enableVSync", &ZrvSetup::getEnableVSync, &ZrvSetup::setEnableVSync)
      .property("forceFullScreen", &ZrvSetup::getForceFullScreen, &ZrvSetup::setForceFullScreen)
      .property("keepAspectRatio", &ZrvSetup::getKeepAspectRatio, &ZrvSetup::setKeepAspectRatio)
      .property("physicsAutoSpeed", &ZrvSetup::getPhysicsAutoSpeed, &ZrvSetup::setPhysicsAutoSpeed)
      .property("muteSound", &ZrvSetup::getMuteSound, &ZrvSetup::setMuteSound)
      .property("enableShadowsOnMobile", &ZrvSetup::getEnableShadowsOnMobile, &ZrvSetup::setEnableShadowsOnMobile)
      .property("enableLightsOnMobile", &ZrvSetup::getEnableLightsOnMobile, &ZrvSetup::setEnableLightsOnMobile)
      .property("hideBar", &ZrvSetup::getHideBar, &ZrvSetup::setHideBar);
}

}  // namespace Zorvane3D
