#include "engine/script/LuaChunkCheck.h"

#include "engine/script/DeferredChunkChecks.h"
#include "engine/script/ScriptText.h"

#include <lua.hpp>

#include <new>

namespace Zorvane3D {

namespace {

// Lua names a text chunk after its source; long sources are cut.
constexpr std::size_t kChunkNameLength = 508;

// Compiles the pieces as one text chunk and drops the compiled chunk.
bool compilesPieces(lua_State* L, const std::vector<std::string_view>& pieces, const std::string& chunkName,
                    std::string& error) {
  // Lua reads the chunk piece by piece: no copy of the text is made.
  struct Reader {
    const std::vector<std::string_view>& pieces;
    std::size_t next = 0;
    static const char* read(lua_State*, void* data, std::size_t* size) {
      auto* reader = static_cast<Reader*>(data);
      while (reader->next < reader->pieces.size() && reader->pieces[reader->next].empty()) ++reader->next;
      if (reader->next == reader->pieces.size()) {
        *size = 0;
        return nullptr;
      }
      const std::string_view piece = reader->pieces[reader->next++];
      *size = piece.size();
      return piece.data();
    }
  } reader{pieces};
  const int top = lua_gettop(L);
  // Text only: generated programs are source, and a precompiled chunk is
  // never taken from a document.
  const int status = lua_load(L, &Reader::read, &reader, chunkName.c_str(), "t");
  if (status == LUA_OK) {
    lua_settop(L, top);
    error.clear();
    return true;
  }
  error = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
  lua_settop(L, top);
  return false;
}

}  // namespace

LuaChunkCheck::Message LuaChunkCheck::splitMessage(const std::string& message) {
  // [string "first line..."]:N: text, as Lua names a text chunk.
  constexpr std::string_view kChunk = "[string \"";
  if (message.rfind(kChunk, 0) != 0) return {0, message};
  const std::size_t close = message.find("\"]:", kChunk.size());
  if (close == std::string::npos) return {0, message};
  std::size_t at = close + 3;
  long long line = 0;
  const std::size_t digits = at;
  while (at < message.size() && message[at] >= '0' && message[at] <= '9' && line < 1000000000000LL) {
    line = line * 10 + (message[at++] - '0');
  }
  if (at == digits || message.compare(at, 2, ": ") != 0) return {0, message};
  return {line, message.substr(at + 2)};
}

std::string LuaChunkCheck::chunkNameOf(std::string_view code) {
  return code.size() > kChunkNameLength ? std::string(code.substr(0, kChunkNameLength)) + "..." : std::string(code);
}

LuaChunkCheck::LuaChunkCheck() : state(luaL_newstate()) {
  if (!state) throw std::bad_alloc();
}

LuaChunkCheck::~LuaChunkCheck() { lua_close(state); }

bool LuaChunkCheck::validateScript(const std::string& code) { return compilesScript(state, code, lastError); }

bool LuaChunkCheck::validateScript(const std::string& code, const std::string& chunkName) {
  return compilesPieces(state, {code}, chunkName, lastError);
}

bool LuaChunkCheck::validateGenerated(const ScriptText& text) {
  if (!deferred) return compilesGenerated(state, text, lastError);
  deferred->submit(text.checkText().pieces);
  lastError.clear();
  return true;
}

void LuaChunkCheck::beginDeferring() {
  if (!deferred) deferred = std::make_unique<DeferredChunkChecks>();
}

bool LuaChunkCheck::endDeferring() {
  if (!deferred) return true;
  const bool passed = deferred->allPassed();
  deferred.reset();
  return passed;
}

bool LuaChunkCheck::compilesScript(lua_State* L, const std::string& code, std::string& error) {
  return compilesPieces(L, {code}, chunkNameOf(code), error);
}

bool LuaChunkCheck::compilesGenerated(lua_State* L, const ScriptText& text, std::string& error) {
  const ScriptText::CheckText check = text.checkText();
  // Named as the whole text would be: only the first characters count.
  if (compilesPieces(L, check.pieces, chunkNameOf(text.prefix(kChunkNameLength + 1)), error)) return true;
  error = check.wholeTextMessage(error);
  return false;
}

}  // namespace Zorvane3D
