// A later launch handed over to the running player.
#include "player/ZrvPlayer.h"

#include "engine/app/ZrvEvent.h"
#include "utils/core/ZrvLog.h"
#include "utils/desktop/ZrvSingleInstance.h"
#include "utils/net/UrlUtils.h"

#include <OgreRoot.h>

#include <vector>

namespace Zorvane3D {

void ZrvPlayer::onInstanceReactivated(const std::shared_ptr<ZrvEvent>& event) {
  if (!event) return;
  const auto values = UrlUtils::parseQuery(event->data);
  const auto pid = values.find("pid");
  // No game named, or the one playing: the window was only raised.
  if (pid == values.end() || pid->second.empty() || pid->second == gamePid) return;
  std::vector<std::string> args{"pid=" + pid->second};
  if (const auto clear = values.find("clearCache"); clear != values.end()) {
    args.push_back("clearCache=" + clear->second);
  }
  if (ZrvSingleInstance::relaunchAsNewPrimary(args)) {
    // The new player takes the instance; this one ends normally.
    getRoot()->queueEndRendering();
    return;
  }
  // The relaunch let the instance go first: take it back, or every later
  // launch would start a player of its own.
  const bool holds = ZrvSingleInstance::acquireOrForward("", instanceKey);
  ZrvLog::message(holds ? "ZrvPlayer: Relaunch failed; this player goes on and keeps the instance"
                        : "ZrvPlayer: Relaunch failed; this player goes on, and another player took the instance");
}

}  // namespace Zorvane3D
