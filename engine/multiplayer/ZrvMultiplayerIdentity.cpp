// How scene objects get their multiplayer guid and their owning player.
#include "engine/multiplayer/ZrvMultiplayer.h"

#include "engine/document/ZrvGuid.h"
#include "engine/scene/ZrvBase3D.h"

namespace Zorvane3D {

void ZrvMultiplayer::setObjectGuid(ZrvBase3D* object, const std::string& guid, const std::string& originalGuid,
                                   bool isInstance) {
  if (!object || originalGuid.empty()) return;
  object->setOriginalGuid(originalGuid);
  if (!guid.empty()) {
    object->setGuid(guid);
    return;
  }
  if (isInstance) {
    object->setGuid(ZrvGuid::generate());
    stampLocalPlayerIdentity(object, true);
    return;
  }
  // A second copy of a shared element must not steal the first one's guid.
  // An object that has left the game (cleared by a stop, or removed) may
  // stay registered until it is destroyed: it holds the guid no longer.
  const ZrvBase3D* holder = getModelByGuid(originalGuid);
  const bool taken = holder && holder != object && !holder->isCleared() && !holder->isRemoved();
  object->setGuid(taken ? ZrvGuid::generate() : originalGuid);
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

}  // namespace Zorvane3D
