/*
 * Lets a Lua script load a sound by setting two properties and calling init, which hands both to
 * the engine's sound manager.
 */
#include "engine/sound/ZrvLoadSound.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/binding/LuaBinding.h"
#include "engine/sound/ZrvSoundManager.h"

namespace Zorvane3D {

void ZrvLoadSound::init() {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  if (!engine) return;
  // Empty names and names already loaded are handled by the manager, not here.
  if (const auto manager = engine->getSoundManager()) manager->loadSound(name, fileName);
}

void ZrvLoadSound::initLua(lua_State* L) {
  LuaClass<ZrvLoadSound>(L, "ZrvLoadSound")
      .constructors<ZrvLoadSound()>()
      .method("init", &ZrvLoadSound::init)
      .property("name", &ZrvLoadSound::getName, &ZrvLoadSound::setName)
      .property("fileName", &ZrvLoadSound::getFileName, &ZrvLoadSound::setFileName);
}

}  // namespace Zorvane3D
