/*
 * Turns a script object's properties into one playSound call on the engine's sound manager.
 * Nothing is checked here: volume range, unknown names and fades are the manager's concern.
 */
#include "engine/sound/ZrvPlaySound.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/binding/LuaBinding.h"
#include "engine/sound/ZrvSoundManager.h"

namespace Zorvane3D {

// Looping has no flag of its own, only loops. Setting 0 therefore does not end an endless loop; a
// script does that by setting loops itself.
void ZrvPlaySound::setInfiniteLoop(std::int32_t value) {
  if (value == 1) loops = -1;
}

void ZrvPlaySound::init() {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  if (!engine) return;
  if (const auto manager = engine->getSoundManager()) {
    // The durations are already seconds, since the setter stored 250 as 0.25. Keep the arguments
    // in order: flags and numbers convert to each other silently, so a swap would still compile.
    manager->playSound(name, volume, startTime, loops, allowMultiple, allowInterrupt, fadeIn, fadeInDuration, fadeOut,
                       fadeOutDuration);
  }
}

void ZrvPlaySound::initLua(lua_State* L) {
  LuaClass<ZrvPlaySound>(L, "ZrvPlaySound")
      .constructors<ZrvPlaySound()>()
      .method("init", &ZrvPlaySound::init)
      .property("name", &ZrvPlaySound::getName, &ZrvPlaySound::setName)
      .property("volume", &ZrvPlaySound::getVolume, &ZrvPlaySound::setVolume)
      .property("startTime", &ZrvPlaySound::getStartTime, &ZrvPlaySound::setStartTime)
      .property("loops", &ZrvPlaySound::getLoops, &ZrvPlaySound::setLoops)
      .property("infiniteLoop", &ZrvPlaySound::getInfiniteLoop, &ZrvPlaySound::setInfiniteLoop)
      .property("allowMultiple", &ZrvPlaySound::getAllowMultiple, &ZrvPlaySound::setAllowMultiple)
      .property("allowInterrupt", &ZrvPlaySound::getAllowInterrupt, &ZrvPlaySound::setAllowInterrupt)
      .property("fadeIn", &ZrvPlaySound::getFadeIn, &ZrvPlaySound::setFadeIn)
      .property("fadeInDuration", &ZrvPlaySound::getFadeInDuration, &ZrvPlaySound::setFadeInDuration)
      .property("fadeOut", &ZrvPlaySound::getFadeOut, &ZrvPlaySound::setFadeOut)
      .property("fadeOutDuration", &ZrvPlaySound::getFadeOutDuration, &ZrvPlaySound::setFadeOutDuration);
}

}  // namespace Zorvane3D
