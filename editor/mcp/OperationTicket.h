#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace Zorvane3D {

class ExportClaim;
class ZrvMcpTools;

// The claim of one begun operation on the slot, shared by the callbacks of
// its work. The work reports through it once; a ticket whose last holder
// goes without reporting (a completion that can no longer come) fails the
// slot with "The operation was abandoned.", so the slot never stays
// "running" for good. It acts only while the handler object lives and the
// slot still holds this operation. Main thread only.
class OperationTicket {
 public:
  OperationTicket(std::weak_ptr<ZrvMcpTools*> tools, std::uint64_t operationNumber);
  ~OperationTicket();
  OperationTicket(const OperationTicket&) = delete;
  OperationTicket& operator=(const OperationTicket&) = delete;

  // The handler object while this operation is the slot's and unreported;
  // else null.
  ZrvMcpTools* current() const;
  void progress(float fraction, const std::string& text) const;
  void finish(bool success, const std::string& text);
  // An export's hold on the editor's running export, let go once the
  // ticket has reported or is gone.
  void holdExport(std::shared_ptr<ExportClaim> claim) { exportClaim = std::move(claim); }

  static constexpr const char* kAbandonedText = "The operation was abandoned.";

 private:
  std::weak_ptr<ZrvMcpTools*> tools;
  std::uint64_t operationNumber;
  bool reported = false;
  std::shared_ptr<ExportClaim> exportClaim;
};

}  // namespace Zorvane3D
