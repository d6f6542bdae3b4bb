// The Lua type "ZrvMultiplayer", and how scene objects get their multiplayer
// guid and their owning player.
#include "engine/multiplayer/ZrvMultiplayer.h"

#include "engine/scene/ZrvBase3D.h"
#include "engine/script/binding/LuaBinding.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <sys/random.h>

namespace Zorvane3D {

namespace {

// The generated program hands every object of the document to the identity
// members, lights and 2D objects included: only 3D objects take part, and
// any other value (nil among them) stands for no object.
ZrvBase3D* sceneObjectOf(const LuaValue& value) { return value.is<ZrvBase3D*>() ? value.as<ZrvBase3D*>() : nullptr; }

// The ownership tests run inside any object of the document (`IfMyPlayer`
// in a label or a light): an engine object that is not a 3D object belongs
// to no player. A value that is no object at all is still refused.
ZrvBase3D* ownedObjectOf(const LuaValue& value) {
  return value.type() == LuaType::Userdata ? sceneObjectOf(value) : value.as<ZrvBase3D*>();
}

}  // namespace

void ZrvMultiplayer::initLua(lua_State* L) {
  LuaClass<ZrvMultiplayer>(L, "ZrvMultiplayer")
      .method("connect", &ZrvMultiplayer::connect)
      .method("disconnect", &ZrvMultiplayer::disconnect)
      .method("addOnConnectEvent", &ZrvMultiplayer::addOnConnectEvent)
      .method("addOnDisconnectEvent", &ZrvMultiplayer::addOnDisconnectEvent)
      .method("isMyPlayer",
              [](ZrvMultiplayer& session, const LuaValue& object) { return session.isMyPlayer(ownedObjectOf(object)); })
      .method("isOtherPlayer",
              [](ZrvMultiplayer& session, const LuaValue& object) {
                return session.isOtherPlayer(ownedObjectOf(object));
              })
      .method("setPlayerName", &ZrvMultiplayer::setPlayerName)
      .method("setProjectGuid", &ZrvMultiplayer::setProjectGuid)
      .method("sendMessage", &ZrvMultiplayer::sendMessage)
      .method("setPlayerScore", &ZrvMultiplayer::setPlayerScore)
      .method("setObjectGuid",
              [](ZrvMultiplayer& session, const LuaValue& object, const std::string& guid,
                 const std::string& originalGuid, bool isInstance) {
                session.setObjectGuid(sceneObjectOf(object), guid, originalGuid, isInstance);
              })
      .method("setObjectPlayerGuid",
              [](ZrvMultiplayer& session, const LuaValue& object, const std::string& playerGuid) {
                session.setObjectPlayerGuid(sceneObjectOf(object), playerGuid);
              })
      .method("isConnected", &ZrvMultiplayer::isConnected);
}

std::string ZrvMultiplayer::generateGuid() {
  // From the kernel's generator: guids travel to every player of a room,
  // and a guid another player can foresee or repeat takes over an object.
  unsigned char bytes[16];
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("no random bytes for a multiplayer guid: ") + std::strerror(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string guid;
  guid.reserve(36);
  for (std::size_t index = 0; index < sizeof bytes; ++index) {
    if (index == 4 || index == 6 || index == 8 || index == 10) guid += '-';
    guid += kDigits[bytes[index] >> 4];
    guid += kDigits[bytes[index] & 0x0F];
  }
  return guid;
}

void ZrvMultiplayer::setPlayerName(const std::string& name) {
  const bool changed = name != playerName;
  playerName = name;
  stampLocalPlayerIdentity();
  if (changed) forceFullState = true;
}

bool ZrvMultiplayer::isMyPlayer(const ZrvBase3D* object) const {
  return object && !object->getPlayerGuid().empty() && object->getPlayerGuid() == localPlayerGuid;
}

bool ZrvMultiplayer::isOtherPlayer(const ZrvBase3D* object) const { return object && !isMyPlayer(object); }

void ZrvMultiplayer::setObjectGuid(ZrvBase3D* object, const std::string& guid, const std::string& originalGuid,
                                   bool isInstance) {
  if (!object || originalGuid.empty()) return;
  object->setOriginalGuid(originalGuid);
  if (!guid.empty()) {
    object->setGuid(guid);
    return;
  }
  if (isInstance) {
    object->setGuid(generateGuid());
    stampLocalPlayerIdentity(object, true);
    return;
  }
  // A second copy of a shared element must not steal the first one's guid.
  // An object that has left the game (cleared by a stop, or removed) may
  // stay registered until it is destroyed: it holds the guid no longer.
  const ZrvBase3D* holder = getModelByGuid(originalGuid);
  const bool taken = holder && holder != object && !holder->isCleared() && !holder->isRemoved();
  object->setGuid(taken ? generateGuid() : originalGuid);
}

void ZrvMultiplayer::setObjectPlayerGuid(ZrvBase3D* object, const std::string& playerGuid) {
  if (object && !playerGuid.empty()) object->setPlayerGuid(playerGuid);
}

void ZrvMultiplayer::stampLocalPlayerIdentity(ZrvBase3D* object, bool force) {
  if (!object || (!force && !object->getMultiPlayerInstance())) return;
  const std::string owner = object->getPlayerGuid();
  if (!owner.empty() && owner != localPlayerGuid) return;
  object->setPlayerGuid(localPlayerGuid);
  object->setPlayerName(playerName);
}

void ZrvMultiplayer::stampLocalPlayerIdentity() {
  for (const auto& [guid, object] : objects) stampLocalPlayerIdentity(object, false);
}

}  // namespace Zorvane3D
