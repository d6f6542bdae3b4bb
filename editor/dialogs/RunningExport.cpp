/*
 * Keeps at most one running export in a process-wide registry behind one mutex. `take` and
 * `forRun` fill an empty record through `claimLocked`, or refuse and copy out the record in their
 * way; `forRun` may also join the claim already there. The claim's destructor empties the record
 * again.
 */
#include "editor/dialogs/RunningExport.h"

#include "utils/net/Utf8Cut.h"

#include <mutex>
#include <utility>

namespace Zorvane3D {

namespace {

// Guarded by `mutex`: the MCP server thread reads the record.
struct Registry {
  std::mutex mutex;
  std::optional<RunningExport> record;
  // Only compared, never dereferenced.
  const ExportClaim* holder = nullptr;
  // Weak, because a shared pointer here would keep the claim alive and the record would never
  // clear.
  std::weak_ptr<ExportClaim> claim;
  bool runStarted = false;
};

Registry& registry() {
  static Registry shared;
  return shared;
}

// An agent's app name may be of any length; a sentence naming it is read.
constexpr std::size_t kShownNameBytes = 80;

}  // namespace

std::string RunningExport::describe() const {
  // Cut between characters: with a two-byte character after 79 single bytes, 79 bytes are shown,
  // and being shorter than the name they get the ellipsis.
  const std::string_view shown = utf8Prefix(appName, kShownNameBytes);
  std::string text = std::string(ExportService::platformLabel(platform)) + ", \"" + std::string(shown) +
                     (shown.size() < appName.size() ? "\xe2\x80\xa6\"" : "\"");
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

// Takes no lock itself, as `std::mutex` cannot be locked twice by one thread. The private
// constructor rules out `make_shared`.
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
  // Dropped after the lock: the last copy of a claim takes the lock as it
  // goes.
  std::shared_ptr<ExportClaim> held;
  const std::lock_guard<std::mutex> lock(shared.mutex);
  if (!shared.record) {
    RunningExport unclaimed = what;
    // Whatever starter the caller passed is dropped, as no claim backs it.
    unclaimed.starter = RunningExport::Starter::unnamed;
    return claimLocked(unclaimed, true);
  }
  held = shared.claim.lock();
  // A claim for "Demo" on `win` is joined by the first such run; a second is refused until
  // `endRun`.
  if (held && !shared.runStarted && shared.record->appName == what.appName &&
      shared.record->platform == what.platform) {
    shared.runStarted = true;
    return held;
  }
  holder = *shared.record;
  return nullptr;
}

// Frees the claim for another run but keeps the record, which goes with the last copy.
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
