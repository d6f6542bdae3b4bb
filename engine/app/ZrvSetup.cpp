#include "engine/app/ZrvSetup.h"

#include "engine/app/ZrvFullscreenManager.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/binding/LuaBinding.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace Zorvane3D {

namespace {

const Ogre::ColourValue kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// The integer at the start of `text` as std::stoi reads it (leading blanks,
// a sign, the longest valid prefix), or nothing when there is no digit or
// it does not fit 32 bits.
std::optional<std::int32_t> readInt(const std::string& text, int base) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(begin, &end, base);
  if (end == begin || errno == ERANGE || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> parseColour(const std::string& text) {
  if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) return readInt(text.substr(2), 16);
  if (text.rfind('#', 0) == 0) return readInt(text.substr(1), 16);
  const bool decimal = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  return readInt(text, decimal ? 10 : 16);
}

std::string colorToString(const Ogre::ColourValue& colour) {
  const auto channel = [](float value) { return static_cast<int>(value * 255.0f); };
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X",
                static_cast<unsigned>((channel(colour.r) << 16) | (channel(colour.g) << 8) | channel(colour.b)) &
                    0xFFFFFFu);
  return text;
}

}  // namespace

ZrvSetup* ZrvSetup::getInstance() {
  static ZrvSetup instance;
  return &instance;
}

void ZrvSetup::setBackgroundColor(const std::string& text) {
  backgroundColor = kWhite;
  if (!text.empty()) {
    if (const auto value = parseColour(text)) {
      const std::uint32_t v = static_cast<std::uint32_t>(*value);
      backgroundColor = Ogre::ColourValue(static_cast<float>((v >> 16) & 255u) / 255.0f,
                                          static_cast<float>((v >> 8) & 255u) / 255.0f,
                                          static_cast<float>(v & 255u) / 255.0f, 1.0f);
    }
  }
  if (Zorvane3DEngine* engine = Zorvane3DEngine::getEngine()) engine->setBackgroundColor(backgroundColor);
}

std::string ZrvSetup::getBackgroundColor() const { return colorToString(backgroundColor); }

void ZrvSetup::setFrameRate(int rate) { frameRate = std::max(30, std::min(rate, 60)); }

void ZrvSetup::setEnableVSync(int enabled) {
  enableVSync = enabled;
  if (Zorvane3DEngine* engine = Zorvane3DEngine::getEngine()) engine->setVSync(enabled != 0);
}

void ZrvSetup::setForceFullScreen(int force) {
  forceFullScreen = force;
  const Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  if (engine && engine->getPlayStatus() != Stopped) ZrvFullscreenManager::getInstance()->requestFullscreen(force != 0);
}

void ZrvSetup::initLua(lua_State* L) {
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
