#pragma once

#include "engine/script/CommandBase.h"

#include <string>

namespace Zorvane3D {

// `LoadSound` and `PlaySound`: a global table whose `init` creates a sound
// command object of the Lua type, copies onto it the element's attributes
// that the schema lists and fires it, followed by one protected call of
// that `init`. An element whose command the schema does not describe gives
// nothing.
class SoundCommandParser : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) final;

 protected:
  explicit SoundCommandParser(std::string luaType) : type(std::move(luaType)) {}

 private:
  std::string type;
};

// Loads a sound file under a name into the engine's sound manager.
class LoadSoundParser final : public SoundCommandParser {
 public:
  LoadSoundParser() : SoundCommandParser("ZrvLoadSound") {}
};

// Plays a loaded sound with volume, loop, interruption and fade settings.
class PlaySoundParser final : public SoundCommandParser {
 public:
  PlaySoundParser() : SoundCommandParser("ZrvPlaySound") {}
};

}  // namespace Zorvane3D
