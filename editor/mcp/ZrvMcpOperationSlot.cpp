// The one slot of asynchronous work begun by MCP tools, which agents poll,
// and the job left to run after the tool calls of a pump.
#include "editor/mcp/ZrvMcpTools.h"

#include "editor/mcp/OperationTicket.h"

#include <utility>

namespace Zorvane3D {

using nlohmann::json;

json ZrvMcpTools::operationRunningRefusal(const std::string& operation) {
  return errorResult("Another operation (" + operation +
                     ") is still running \xe2\x80\x94 poll get_operation_status first.");
}

bool ZrvMcpTools::beginOperation(const std::string& name, json& refusal) {
  if (slot.state == "running") {
    refusal = operationRunningRefusal(slot.operation);
    return false;
  }
  slot = OperationSlot{name, "running", {}, {}, 0.0f, {}};
  ++operationsBegun;
  return true;
}

std::shared_ptr<OperationTicket> ZrvMcpTools::operationTicket() {
  return std::make_shared<OperationTicket>(lifetime, operationsBegun);
}

void ZrvMcpTools::updateOperationProgress(float fraction, const std::string& text) {
  slot.progress = fraction;
  slot.phase = text;
}

void ZrvMcpTools::finishOperation(bool success, const std::string& text) {
  slot.state = success ? "done" : "failed";
  (success ? slot.result : slot.error) = text;
}

json ZrvMcpTools::getOperationStatus(const json&) {
  json status{{"operation", slot.operation.empty() ? std::string("none") : slot.operation}, {"state", slot.state}};
  if (slot.state == "running") {
    status["progress"] = static_cast<double>(slot.progress);
    if (!slot.phase.empty()) status["phase"] = slot.phase;
  }
  if (!slot.result.empty()) status["result"] = slot.result;
  if (!slot.error.empty()) status["error"] = slot.error;
  return textResult(status.dump(2));
}

void ZrvMcpTools::startPendingExport() {
  if (!pendingExport) return;
  // Moved out first: the job may store the next one.
  std::function<void()> job = std::exchange(pendingExport, nullptr);
  job();
}

}  // namespace Zorvane3D
