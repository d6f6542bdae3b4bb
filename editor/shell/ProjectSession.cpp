/*
 * Holds the open project's state and reports replacements. Both kinds end in notify, but only
 * replaceProject changes the identity, saved hash and serial, and it does so before notifying, so
 * listeners already see the new project.
 */
#include "editor/shell/ProjectSession.h"

#include <utility>
#include <vector>

namespace Zorvane3D {

void ProjectSession::replaceProject(ProjectIdentity identity, std::optional<std::uint64_t> hash) {
  current = std::move(identity);
  savedHash = hash;
  ++serialNumber;
  notify(Replacement::Project);
}

void ProjectSession::documentReplaced() { notify(Replacement::Document); }

void ProjectSession::markSaved(std::uint64_t hash) { savedHash = hash; }

int ProjectSession::addReplacementListener(Listener listener) {
  const int id = nextListenerId++;
  listeners.emplace(id, std::move(listener));
  return id;
}

void ProjectSession::removeReplacementListener(int id) { listeners.erase(id); }

void ProjectSession::notify(Replacement replacement) {
  // A copy: a listener may add or remove listeners.
  std::vector<Listener> toCall;
  toCall.reserve(listeners.size());
  for (const auto& [id, listener] : listeners) toCall.push_back(listener);
  // A listener removed by an earlier one in this round still gets this call.
  for (const Listener& listener : toCall) listener(replacement);
}

}  // namespace Zorvane3D
