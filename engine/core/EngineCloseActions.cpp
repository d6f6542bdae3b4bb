/*
 * Keeps one process-wide list of callbacks, which a run takes over whole before calling the first.
 */
#include "engine/core/EngineCloseActions.h"

#include <utility>
#include <vector>

namespace Zorvane3D::EngineCloseActions {

namespace {

std::vector<std::function<void()>>& actions() {
  static std::vector<std::function<void()>> list;
  return list;
}

}  // namespace

void add(std::function<void()> action) { actions().push_back(std::move(action)); }

void runAll() {
  // Moved out first: an action that calls add() then grows the emptied list, not the vector being
  // looped over.
  const std::vector<std::function<void()>> due = std::move(actions());
  actions().clear();
  for (const auto& action : due) action();
}

}  // namespace Zorvane3D::EngineCloseActions
