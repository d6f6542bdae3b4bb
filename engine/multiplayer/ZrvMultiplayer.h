#pragma once

#include "engine/script/binding/LuaLife.h"

#include <string>
#include <unordered_map>

struct lua_State;

namespace Zorvane3D {

class ZrvBase3D;

// The one multiplayer session of a process, reached from Lua as
// `engine.multiplayer`. It keeps the game document's guid, which keeps the
// rooms of different games apart, the local player's identity, and the
// synchronised scene objects by their guids (not owned: an object
// unregisters itself when it goes).
class ZrvMultiplayer {
 public:
  // Created on first use, destroyed at process exit.
  static ZrvMultiplayer* getInstance();

  // Registers the Lua type "ZrvMultiplayer"; the engine stores the session
  // in its `engine` table.
  static void initLua(lua_State* L);

  ZrvMultiplayer(const ZrvMultiplayer&) = delete;
  ZrvMultiplayer& operator=(const ZrvMultiplayer&) = delete;

  void setProjectGuid(const std::string& guid) { projectGuid = guid; }
  const std::string& getProjectGuid() const { return projectGuid; }

  // A later registration under the same guid replaces the earlier one;
  // unregistering an unknown guid does nothing.
  void registerObject(const std::string& guid, ZrvBase3D* object);
  void unregisterObject(const std::string& guid);
  // The object registered under the guid, or null.
  ZrvBase3D* getModelByGuid(const std::string& guid) const;

  // The player guid of this process: made once, kept across games.
  const std::string& getLocalPlayerGuid() const { return localPlayerGuid; }
  const std::string& getPlayerName() const { return playerName; }

  // Gives an object of the document element `originalGuid` its guid: the
  // script's `guid` when given (a spawned copy); else, for an instance, a
  // fresh guid with the local player as owner; else `originalGuid`, or a
  // fresh guid when another live object already holds it. Nothing happens
  // without an object or an original guid.
  void setObjectGuid(ZrvBase3D* object, const std::string& guid, const std::string& originalGuid, bool isInstance);
  // Sets the owning player; nothing happens without an object or a guid.
  void setObjectPlayerGuid(ZrvBase3D* object, const std::string& playerGuid);
  // Makes the local player the owner of an unowned (or already its own)
  // object, when `force` is set or the object is a multiplayer instance.
  // Objects of other players are never taken over.
  void stampLocalPlayerIdentity(ZrvBase3D* object, bool force);

 private:
  ZrvMultiplayer();

  std::string localPlayerGuid;
  std::string playerName = "Player";
  std::string projectGuid;
  std::unordered_map<std::string, ZrvBase3D*> objects;
};

// The one instance lives as long as the process: Lua borrows it.
template <>
struct LuaLife<ZrvMultiplayer> {
  static constexpr bool kOutlivesLua = true;
};

}  // namespace Zorvane3D
