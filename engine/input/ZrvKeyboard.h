#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct lua_State;

namespace Zorvane3D {

// The game's key state: which key codes are down, the Ctrl, Alt and Shift
// flags, and the table of key names that documents, the key picker, the
// on-screen controls and synthetic input use. Physical keys arrive as SDL
// key codes; names map to the codes of the table below, so both land in the
// same state. Gives Lua the global `isKeyDown(name)`. Main thread.
class ZrvKeyboard {
 public:
  explicit ZrvKeyboard(lua_State* lua);

  // Binds `isKeyDown` to this keyboard in `lua` (a fresh state too).
  void initLua(lua_State* lua);
  void initKeyboard();

  // The 65 names a key picker offers, "Left" first and "'" last.
  static const std::vector<std::string>& getAvailableKeyNames();

  // The table's code for a case-sensitive name; 0 for an unknown one.
  int getKeyCode(const std::string& name) const;
  // A one-letter name also matches the other case of that letter.
  bool isKeyDown(const std::string& name) const;
  void setKeyDown(int code, bool down);
  void clearKeys();

  bool isCtrlKeyDown() const { return ctrlDown; }
  bool isAltKeyDown() const { return altDown; }
  bool isShiftKeyDown() const { return shiftDown; }

 private:
  bool isCodeDown(int code) const;

  std::unordered_map<std::int32_t, bool> keyStates;
  std::unordered_map<std::string, std::int32_t> keyNames;
  bool ctrlDown = false;
  bool altDown = false;
  bool shiftDown = false;
};

}  // namespace Zorvane3D
