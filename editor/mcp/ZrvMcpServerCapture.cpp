// The two tool paths that need more than one main-thread job: capture then
// call for the editor-UI tools, and the screenshot burst. The dispatcher's
// pump takes only the jobs queued when it starts, so a job posted after an
// earlier one has come back runs in a later frame.
#include "editor/mcp/McpArguments.h"
#include "editor/mcp/ZrvMcpServer.h"

#include <algorithm>
#include <thread>

namespace Zorvane3D {

using nlohmann::json;

namespace {

constexpr int kMinBurstFrames = 2;
constexpr int kMaxBurstFrames = 24;
constexpr double kMaxBurstPauseSeconds = 2.0;

double burstPause(const json& arguments) {
  const auto found = arguments.find("intervalSeconds");
  if (found == arguments.end()) return 0.15;
  // Booleans would read as numbers: the pause takes numbers only.
  if (!found->is_number()) {
    throw json::type_error::create(302, std::string("type must be number, but is ") + found->type_name(), &*found);
  }
  return std::clamp(found->get<double>(), 0.0, kMaxBurstPauseSeconds);
}

void appendContent(json& into, const json& frame) {
  const auto content = frame.find("content");
  if (content == frame.end() || content->is_null()) return;
  if (content->is_array() || content->is_object()) {
    for (const json& item : *content) into.push_back(item);
  } else {
    into.push_back(*content);
  }
}

}  // namespace

void ZrvMcpServer::sleepServerThread(std::chrono::nanoseconds pause) { std::this_thread::sleep_for(pause); }

json ZrvMcpServer::captureThenCall(const std::string& name, const json& arguments) {
  const ZrvMainThreadDispatcher::Result armed = dispatcher.postAndWait(
      [server = this] {
        server->tools.armUiCapture();
        return ZrvMcpTools::textResult("armed");
      },
      jobLimitMs);
  if (!armed.ok) return ZrvMcpTools::errorResult(armed.error);
  ZrvMainThreadDispatcher::Result result = dispatcher.postAndWait(
      [server = this, name, arguments] { return server->tools.call(name, arguments); }, jobLimitMs);
  return result.ok ? std::move(result.value) : ZrvMcpTools::errorResult(result.error);
}

json ZrvMcpServer::runScreenshotBurst(const json& arguments) {
  const int frames = std::clamp(McpArguments::intArgument(arguments, "frames", 8), kMinBurstFrames, kMaxBurstFrames);
  const double pause = burstPause(arguments);
  json screenshot = arguments;
  screenshot.erase("frames");
  screenshot.erase("intervalSeconds");
  if (!screenshot.contains("width")) screenshot["width"] = 480;
  if (!screenshot.contains("height")) screenshot["height"] = 300;

  json result{{"content", json::array()}};
  for (int i = 0; i < frames; ++i) {
    ZrvMainThreadDispatcher::Result shot = dispatcher.postAndWait(
        [server = this, screenshot] { return server->tools.call("get_screenshot", screenshot); }, jobLimitMs);
    if (!shot.ok) return ZrvMcpTools::errorResult("Burst frame " + std::to_string(i) + " failed: " + shot.error);
    if (shot.value.value("isError", false)) return std::move(shot.value);
    appendContent(result["content"], shot.value);
    if (i + 1 < frames && pause > 0.0) {
      sleepFor(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(pause)));
    }
  }
  return result;
}

}  // namespace Zorvane3D
