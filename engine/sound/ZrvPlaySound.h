#pragma once

#include <cstdint>
#include <string>

struct lua_State;

namespace Zorvane3D {

// The PlaySound command of a game script: filled property by property,
// fired with init (each init plays once more). Durations are milliseconds
// here and seconds inside; the flags read and take 1 or 0, and only 1 sets
// them.
class ZrvPlaySound {
 public:
  // Registers the Lua type "ZrvPlaySound" (new without arguments). Its
  // integer properties take Lua integers only (1.0 and true are script
  // errors); its number properties take any number.
  static void initLua(lua_State* L);

  // Plays through the engine's sound manager; nothing without an engine or
  // a manager.
  void init();

  const std::string& getName() const { return name; }
  void setName(const std::string& value) { name = value; }
  float getVolume() const { return volume; }
  void setVolume(float value) { volume = value; }
  float getStartTime() const { return startTime; }
  void setStartTime(float value) { startTime = value; }
  std::int32_t getLoops() const { return loops; }
  void setLoops(std::int32_t value) { loops = value; }
  // 1 while looping endlessly (loops -1). Setting 1 loops endlessly; any
  // other value changes nothing.
  std::int32_t getInfiniteLoop() const { return loops == -1 ? 1 : 0; }
  void setInfiniteLoop(std::int32_t value);
  std::int32_t getAllowMultiple() const { return allowMultiple ? 1 : 0; }
  void setAllowMultiple(std::int32_t value) { allowMultiple = value == 1; }
  std::int32_t getAllowInterrupt() const { return allowInterrupt ? 1 : 0; }
  void setAllowInterrupt(std::int32_t value) { allowInterrupt = value == 1; }
  std::int32_t getFadeIn() const { return fadeIn ? 1 : 0; }
  void setFadeIn(std::int32_t value) { fadeIn = value == 1; }
  std::int32_t getFadeOut() const { return fadeOut ? 1 : 0; }
  void setFadeOut(std::int32_t value) { fadeOut = value == 1; }
  float getFadeInDuration() const { return fadeInDuration * 1000.0f; }
  void setFadeInDuration(float milliseconds) { fadeInDuration = milliseconds / 1000.0f; }
  float getFadeOutDuration() const { return fadeOutDuration * 1000.0f; }
  void setFadeOutDuration(float milliseconds) { fadeOutDuration = milliseconds / 1000.0f; }

 private:
  std::string name;
  float volume = 1.0f;
  float startTime = 0.0f;
  std::int32_t loops = 0;
  bool allowMultiple = false;
  bool allowInterrupt = true;
  bool fadeIn = false;
  float fadeInDuration = 1.0f;
  bool fadeOut = false;
  float fadeOutDuration = 1.0f;
};

}  // namespace Zorvane3D
