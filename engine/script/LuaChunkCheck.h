#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;

namespace Zorvane3D {

class DeferredChunkChecks;
class ScriptText;

// Compiles Lua text without running it: the check that decides whether
// generated code goes into a program or is commented out. An instance
// compiles on a bare Lua state of its own, so the check is the same with or
// without an engine; the static forms compile on a given state.
class LuaChunkCheck {
 public:
  LuaChunkCheck();
  ~LuaChunkCheck();
  LuaChunkCheck(const LuaChunkCheck&) = delete;
  LuaChunkCheck& operator=(const LuaChunkCheck&) = delete;

  // The text as one chunk, named after its first characters.
  bool validateScript(const std::string& code);
  // The text as one chunk of the given name ("=name" names it as written).
  bool validateScript(const std::string& code, const std::string& chunkName);
  // Generated text: its checked children are left out (each compiled on
  // its own before), the chunk is named after the whole text and the
  // message's line numbers are the whole text's.
  bool validateGenerated(const ScriptText& text);
  // Lua's message of the last failed check; empty after a check that passed.
  const std::string& getLastValidationError() const { return lastError; }

  // While deferring, `validateGenerated` hands the text to a worker thread
  // and answers true; `endDeferring` waits for the worker and says whether
  // every deferred text compiled.
  void beginDeferring();
  bool endDeferring();
  bool isDeferring() const { return deferred != nullptr; }

  // Lua's message of a failed check split into the line it names ("[string
  // \"...\"]:12: " in front; 0 when it names none) and the rest, which is
  // what a user reads.
  struct Message {
    long long line = 0;
    std::string text;
  };
  static Message splitMessage(const std::string& message);

  static bool compilesScript(lua_State* L, const std::string& code, std::string& error);
  static bool compilesGenerated(lua_State* L, const ScriptText& text, std::string& error);
  // The name Lua gives a text chunk: its source, cut when long.
  static std::string chunkNameOf(std::string_view code);

 private:
  lua_State* state;
  std::string lastError;
  std::unique_ptr<DeferredChunkChecks> deferred;
};

}  // namespace Zorvane3D
