#pragma once

#include "utils/export/ExportService.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Zorvane3D {

// The export the editor is making. One runs at a time, whoever starts it
// and wherever it is built: two local runs would share a work folder, and
// an agent's export must not wait behind the user's (the local pipeline
// holds the main thread while its outside tools run).
struct RunningExport {
  // `unnamed`: a local run whose caller claimed nothing for it.
  enum class Starter : std::uint8_t { unnamed, exportDialog, agent };
  Starter starter = Starter::unnamed;
  std::string appName;
  ExportService::Platform platform = ExportService::Platform::win;

  // `Web, "Big Two", from the Export dialog`; without a starter, the first
  // two. A name longer than 80 bytes is cut there and ends with "…".
  std::string describe() const;
};

// One export's hold on the process-wide record, shared by what carries the
// export (its callbacks, its local run); the record is cleared when the
// last holder lets go. Taken and let go on the main thread; `running` may
// be read from any thread.
class ExportClaim {
 public:
  ~ExportClaim();
  ExportClaim(const ExportClaim&) = delete;
  ExportClaim& operator=(const ExportClaim&) = delete;

  // The record for `what`; null while another export holds it, with
  // `holder` set to that one's record.
  static std::shared_ptr<ExportClaim> take(const RunningExport& what, RunningExport& holder);
  // For the local pipeline's run of `what`: the claim its caller took for
  // it (same app name and platform, no run under it yet), or a claim of
  // its own when no export runs; null otherwise, with `holder` set.
  static std::shared_ptr<ExportClaim> forRun(const RunningExport& what, RunningExport& holder);
  // The local run under this claim has ended.
  void endRun();

  // The export that runs, if any.
  static std::optional<RunningExport> running();

 private:
  ExportClaim() = default;
  // With the registry's lock held and no record in it.
  static std::shared_ptr<ExportClaim> claimLocked(const RunningExport& what, bool runStarted);
};

}  // namespace Zorvane3D
