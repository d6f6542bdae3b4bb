// The operation slot as agents poll it, and the job left for the pump's end.
#include "editor/mcp/OperationTicket.h"
#include "editor/mcp/ZrvMcpTools.h"
#include "editor/shell/ZrvLogRingBuffer.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;
using nlohmann::json;

namespace {

std::string slotStatusText(ZrvMcpTools& tools) {
  return tools.call("get_operation_status", json::object())["content"][0]["text"].get<std::string>();
}

TEST(McpOperationSlot, readsAsTheRecordStandsThroughItsLife) {
  ZrvLogRingBuffer logs;
  ZrvMcpTools tools(nullptr, logs);
  EXPECT_EQ(slotStatusText(tools), "{\n  \"operation\": \"none\",\n  \"state\": \"idle\"\n}");

  json refusal;
  ASSERT_TRUE(tools.beginOperation("x", refusal));
  EXPECT_TRUE(refusal.is_null());
  // An empty phase shows the progress alone; a tenth reads as the float it is.
  EXPECT_EQ(slotStatusText(tools), "{\n  \"operation\": \"x\",\n  \"progress\": 0.0,\n  \"state\": \"running\"\n}");
  tools.updateOperationProgress(0.1f, "Zipping \xc3\xa9");
  EXPECT_EQ(slotStatusText(tools),
            "{\n  \"operation\": \"x\",\n  \"phase\": \"Zipping \xc3\xa9\",\n  \"progress\": 0.10000000149011612,\n"
            "  \"state\": \"running\"\n}");

  // A second operation is refused and leaves the running record alone.
  EXPECT_FALSE(tools.beginOperation("y", refusal));
  EXPECT_EQ(refusal, ZrvMcpTools::errorResult(
                         "Another operation (x) is still running \xe2\x80\x94 poll get_operation_status first."));
  EXPECT_EQ(tools.operationSlot().operation, "x");
  EXPECT_EQ(tools.operationSlot().phase, "Zipping \xc3\xa9");
  EXPECT_FLOAT_EQ(tools.operationSlot().progress, 0.1f);

  tools.finishOperation(true, "/tmp/game.zip");
  EXPECT_EQ(slotStatusText(tools),
            "{\n  \"operation\": \"x\",\n  \"result\": \"/tmp/game.zip\",\n  \"state\": \"done\"\n}");
  tools.finishOperation(false, "disk full");
  EXPECT_EQ(slotStatusText(tools), "{\n  \"error\": \"disk full\",\n  \"operation\": \"x\",\n  \"result\": "
                                   "\"/tmp/game.zip\",\n  \"state\": \"failed\"\n}");

  // Beginning anew clears every text of the last one.
  ASSERT_TRUE(tools.beginOperation("list_projects", refusal));
  EXPECT_EQ(slotStatusText(tools),
            "{\n  \"operation\": \"list_projects\",\n  \"progress\": 0.0,\n  \"state\": \"running\"\n}");
}

TEST(McpOperationSlot, finishWithoutABeginStillSetsStateAndText) {
  ZrvLogRingBuffer logs;
  ZrvMcpTools tools(nullptr, logs);
  tools.finishOperation(false, "no tools");
  EXPECT_EQ(slotStatusText(tools), "{\n  \"error\": \"no tools\",\n  \"operation\": \"none\",\n  \"state\": \"failed\"\n}");
}

TEST(McpOperationSlot, textThatIsNotUtf8FailsWithTheJsonLibrarysError) {
  ZrvLogRingBuffer logs;
  ZrvMcpTools tools(nullptr, logs);
  tools.finishOperation(true, "bad \xff");
  EXPECT_THROW(tools.call("get_operation_status", json::object()), nlohmann::json::type_error);
}

TEST(McpOperationSlot, aPendingJobRunsOnceAndAJobItStoresWaitsForTheNextPump) {
  ZrvLogRingBuffer logs;
  ZrvMcpTools tools(nullptr, logs);
  tools.startPendingExport();
  int first = 0;
  int second = 0;
  tools.pendingExport = [&] {
    ++first;
    tools.pendingExport = [&] { ++second; };
  };
  tools.startPendingExport();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  tools.startPendingExport();
  tools.startPendingExport();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(tools.pendingExport);
}

// Work whose completion can no longer come (its callback dropped uncalled)
// frees the slot; a late or repeated report never touches a later operation.
TEST(McpOperationSlot, aTicketDroppedUnreportedFailsItsOperationOnly) {
  ZrvLogRingBuffer logs;
  ZrvMcpTools tools(nullptr, logs);
  json refusal;
  ASSERT_TRUE(tools.beginOperation("list_projects", refusal));
  std::function<void(bool)> callback = [ticket = tools.operationTicket()](bool ok) { ticket->finish(ok, "listed"); };
  std::function<void(bool)> copy = callback;
  callback = nullptr;
  EXPECT_EQ(tools.operationSlot().state, "running") << "a copy still holds the ticket";
  copy = nullptr;
  EXPECT_EQ(tools.operationSlot().state, "failed");
  EXPECT_EQ(tools.operationSlot().error, "The operation was abandoned.");

  // Reported once: the drop afterwards adds nothing; a second report is ignored.
  ASSERT_TRUE(tools.beginOperation("save_shader", refusal));
  auto ticket = tools.operationTicket();
  ticket->progress(0.5f, "Uploading");
  EXPECT_EQ(tools.operationSlot().phase, "Uploading");
  ticket->finish(true, "Saved cloud shader 'a'.");
  ticket->finish(false, "late");
  EXPECT_EQ(tools.operationSlot().state, "done");
  EXPECT_EQ(tools.operationSlot().error, "");

  // A ticket of an earlier operation cannot finish or abandon the next one.
  auto stale = tools.operationTicket();
  ASSERT_TRUE(tools.beginOperation("load_shader", refusal));
  stale->finish(false, "stale");
  stale.reset();
  ticket.reset();
  EXPECT_EQ(tools.operationSlot().state, "running");
}

TEST(McpOperationSlot, aTicketOutlivingTheToolsDoesNothing) {
  ZrvLogRingBuffer logs;
  std::shared_ptr<OperationTicket> ticket;
  {
    ZrvMcpTools tools(nullptr, logs);
    json refusal;
    ASSERT_TRUE(tools.beginOperation("open_project", refusal));
    ticket = tools.operationTicket();
  }
  EXPECT_EQ(ticket->current(), nullptr);
  ticket->finish(true, "opened");
  ticket.reset();
}

}  // namespace
