/*
 * Keeps two tables: key names to codes, filled once at construction, and codes to their pressed
 * state, written by setKeyDown. A query by name, from C++ or from Lua's isKeyDown, goes through
 * the first table to the second. Code 0 stands for an unknown name and is never reported as down.
 * The Ctrl, Alt and Shift flags are kept beside the states and change in the same calls.
 */
#include "engine/input/ZrvKeyboard.h"

#include "engine/script/binding/LuaBinding.h"

#include <cctype>

namespace Zorvane3D {

namespace {

// "Ctrl" and "Alt" carry the values of SDL's Ctrl and Alt modifier masks;
// the punctuation and navigation names below use web key codes, which SDL
// reports differently (its "-" key arrives as 45, this table's "Insert").
constexpr std::int32_t kCtrl = 192;
constexpr std::int32_t kAlt = 768;
constexpr std::int32_t kSdlLeftCtrl = 0x400000E0;
constexpr std::int32_t kSdlLeftShift = 0x400000E1;
constexpr std::int32_t kSdlLeftAlt = 0x400000E2;
constexpr std::int32_t kSdlLeftGui = 0x400000E3;
// SDL's Shift modifier mask, which synthetic key actions also press.
constexpr std::int32_t kShiftMask = 3;

}  // namespace

ZrvKeyboard::ZrvKeyboard(lua_State* lua) {
  initKeyboard();
  initLua(lua);
}

void ZrvKeyboard::initLua(lua_State* lua) {
  // The function captures this, so the keyboard must stay alive at the same address for as long as
  // Lua can call it.
  LuaTable::globals(lua).setFunction("isKeyDown", [this](const std::string& name) { return isKeyDown(name); });
}

void ZrvKeyboard::initKeyboard() {
  keyNames.clear();
  // Each letter gets two entries with its two character codes, so "A" is 65 and "a" is 97.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    keyNames[std::string(1, letter)] = letter;
    const char lower = static_cast<char>(letter - 'A' + 'a');
    keyNames[std::string(1, lower)] = lower;
  }
  for (char digit = '0'; digit <= '9'; ++digit) keyNames[std::string(1, digit)] = digit;
  const std::pair<const char*, std::int32_t> named[] = {
      {"Left", 0x40000050}, {"Right", 0x4000004F}, {"Up", 0x40000052},  {"Down", 0x40000051},
      {"Space", 32},        {"Enter", 13},         {"Tab", 9},          {"Esc", 27},
      {"Ctrl", kCtrl},      {"MacCtrl", kSdlLeftCtrl}, {"Cmd", kSdlLeftGui}, {"Alt", kAlt},
      {"Opt", kSdlLeftAlt}, {"Shift", kSdlLeftShift},  {"CapsLock", 20},     {"PageUp", 33},
      {"PageDown", 34},     {"End", 35},           {"Home", 36},        {"Insert", 45},
      {"Delete", 46},       {"NumLock", 144},      {"ScrLk", 145},      {"Pause", 19},
      {";", 186},           {"=", 187},            {"-", 189},          {"/", 191},
      {"`", 192},           {"[", 219},            {"\\", 220},         {"]", 221},
      {"'", 222},
  };
  for (const auto& [name, code] : named) keyNames[name] = code;
}

// Built on the first call and shared afterwards, so the returned reference stays valid. The order
// is that of the list. Lowercase letters, MacCtrl, Cmd, Opt and ScrLk have codes in the name table
// but are left out here.
const std::vector<std::string>& ZrvKeyboard::getAvailableKeyNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list = {"Left", "Right", "Up", "Down", "Space", "Enter", "Tab", "Esc", "Ctrl", "Alt", "Shift"};
    for (char letter = 'A'; letter <= 'Z'; ++letter) list.emplace_back(1, letter);
    for (char digit = '0'; digit <= '9'; ++digit) list.emplace_back(1, digit);
    for (const char* name : {"CapsLock", "PageUp", "PageDown", "End", "Home", "Insert", "Delete", "NumLock", "Pause",
                             ";", "=", "-", "/", "`", "[", "\\", "]", "'"}) {
      list.emplace_back(name);
    }
    return list;
  }();
  return names;
}

int ZrvKeyboard::getKeyCode(const std::string& name) const {
  const auto found = keyNames.find(name);
  return found == keyNames.end() ? 0 : found->second;
}

bool ZrvKeyboard::isCodeDown(int code) const {
  if (code == 0) return false;
  const auto found = keyStates.find(code);
  return found != keyStates.end() && found->second;
}

bool ZrvKeyboard::isKeyDown(const std::string& name) const {
  if (isCodeDown(getKeyCode(name))) return true;
  // A letter counts as down in either case. With code 97 held, a query for "A" misses at 65,
  // misses again for the uppercase form, and succeeds with the lowercase one. Names longer than
  // one character are looked up only as written.
  if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) {
    const unsigned char letter = static_cast<unsigned char>(name[0]);
    if (isCodeDown(getKeyCode(std::string(1, static_cast<char>(std::toupper(letter)))))) return true;
    if (isCodeDown(getKeyCode(std::string(1, static_cast<char>(std::tolower(letter)))))) return true;
  }
  return false;
}

void ZrvKeyboard::setKeyDown(int code, bool down) {
  keyStates[code] = down;
  // Each flag follows two codes, a modifier mask and the left key's code, and the latest call for
  // either decides it.
  if (code == kCtrl || code == kSdlLeftCtrl) ctrlDown = down;
  if (code == kAlt || code == kSdlLeftAlt) altDown = down;
  if (code == kSdlLeftShift || code == kShiftMask) shiftDown = down;
}

// The flags are reset along with the states, or a modifier would still read as held; the name
// table stays.
void ZrvKeyboard::clearKeys() {
  keyStates.clear();
  ctrlDown = false;
  altDown = false;
  shiftDown = false;
}

}  // namespace Zorvane3D
