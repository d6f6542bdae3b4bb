#include "editor/dialogs/RunningExport.h"

#include <mutex>
#include <utility>

namespace Zorvane3D {

namespace {

// Guarded by `mutex`: the MCP server thread reads the record.
struct Registry {
  std::mutex mutex;
  std::optional<RunningExport> record;
  const ExportClaim* holder = nullptr;
  std::weak_ptr<ExportClaim> claim;
  bool runStarted = false;
};

Registry& registry() {
  static Registry shared;
  return shared;
}

}  // namespace

std::string RunningExport::describe() const {
  std::string text = std::string(ExportService::platformLabel(platform)) + ", \"" + appName + "\"";
  if (starter == Starter::exportDialog) text += ", from the Export dialog";
  if (starter == Starter::agent) text += ", from an AI agent";
  return text;
}

ExportClaim::~ExportClaim() {
  Registry& shared = registry();
  const std::lock_guard<std::mutex> lock(shared.mutex);
  if (shared.holder != this) return;
  shared.record.reset();
  shared.holder = nullptr;
  shared.runStarted = false;
}

std::shared_ptr<ExportClaim> ExportClaim::claimLocked(const RunningExport& what, bool runStarted) {
  Registry& shared = registry();
  std::shared_ptr<ExportClaim> claim(new ExportClaim());
  shared.record = what;
  shared.holder = claim.get();
  shared.claim = claim;
  shared.runStarted = runStarted;
  return claim;
}

std::shared_ptr<ExportClaim> ExportClaim::take(const RunningExport& what, RunningExport& holder) {
  Registry& shared = registry();
  const std::lock_guard<std::mutex> lock(shared.mutex);
  if (!shared.record) return claimLocked(what, false);
  holder = *shared.record;
  return nullptr;
}

std::shared_ptr<ExportClaim> ExportClaim::forRun(const RunningExport& what, RunningExport& holder) {
  Registry& shared = registry();
  // Let go outside the lock: the last copy of a claim takes it as it goes.
  std::shared_ptr<ExportClaim> held;
  const std::lock_guard<std::mutex> lock(shared.mutex);
  if (!shared.record) {
    RunningExport unclaimed = what;
    unclaimed.starter = RunningExport::Starter::unnamed;
    return claimLocked(unclaimed, true);
  }
  held = shared.claim.lock();
  if (held && !shared.runStarted && shared.record->appName == what.appName &&
      shared.record->platform == what.platform) {
    shared.runStarted = true;
    return held;
  }
  holder = *shared.record;
  return nullptr;
}

void ExportClaim::endRun() {
  Registry& shared = registry();
  const std::lock_guard<std::mutex> lock(shared.mutex);
  if (shared.holder == this) shared.runStarted = false;
}

std::optional<RunningExport> ExportClaim::running() {
  Registry& shared = registry();
  const std::lock_guard<std::mutex> lock(shared.mutex);
  return shared.record;
}

}  // namespace Zorvane3D
