/*
 * Carries one operation's progress and outcome to the slot. Each report goes through current(), so
 * a late, second or orphaned one falls away instead of overwriting a newer operation.
 */
#include "editor/mcp/OperationTicket.h"

#include "editor/dialogs/RunningExport.h"
#include "editor/mcp/ZrvMcpTools.h"

#include <utility>

namespace Zorvane3D {

OperationTicket::OperationTicket(std::weak_ptr<ZrvMcpTools*> owner, std::uint64_t number)
    : tools(std::move(owner)), operationNumber(number) {}

OperationTicket::~OperationTicket() {
  // Released before the slot turns "failed"; after finish() has reported, current() is null and
  // the slot stays untouched.
  exportClaim.reset();
  if (ZrvMcpTools* owner = current()) owner->finishOperation(false, kAbandonedText);
}

ZrvMcpTools* OperationTicket::current() const {
  if (reported) return nullptr;
  const std::shared_ptr<ZrvMcpTools*> owner = tools.lock();
  if (!owner || (*owner)->operationNumber() != operationNumber) return nullptr;
  return *owner;
}

void OperationTicket::progress(float fraction, const std::string& text) const {
  if (ZrvMcpTools* owner = current()) owner->updateOperationProgress(fraction, text);
}

void OperationTicket::finish(bool success, const std::string& text) {
  // Looked up before `reported` is set: from then on current() answers null.
  ZrvMcpTools* owner = current();
  reported = true;
  // Free before the slot says so: an agent that reads "done" may export
  // again at once.
  exportClaim.reset();
  if (owner) owner->finishOperation(success, text);
}

}  // namespace Zorvane3D
