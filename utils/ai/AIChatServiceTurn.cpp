// The report of a finished direct turn (aiStoreTurn).
#include "utils/ai/AIChatService.h"

#include "utils/ai/AiChatResponse.h"
#include "utils/ai/AiDirectRun.h"

#include <exception>

namespace Zorvane3D {

namespace {

constexpr int kReportTimeoutMs = 90000;

}  // namespace

void AIChatService::storeTurnIfAllowed(const std::shared_ptr<DirectRun>& run, const std::string& provider,
                                       const std::string& model, const AiChatResponse& response,
                                       const nlohmann::json& usage) {
  if (!run->prefs.allowTraining || !httpClient) return;
  // The report never costs the user the reply: its own guard, and texts
  // that are not valid UTF-8 are written with replacement characters.
  try {
    const nlohmann::json record = {
        {"provider", provider},
        {"model", model},
        {"status", "ok"},
        {"input",
         {{"message", run->message}, {"xml", run->xml}, {"xml_version", run->xmlVersion}, {"focus_id", run->focusId}}},
        {"output", {{"reply", response.reply}, {"changes", response.changes}, {"summary", response.summary}}},
        {"usage", usage.is_null() ? nlohmann::json::object() : usage},
    };
    const std::string turn = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string body = "action=aiStoreTurn" + formField("conversation_id", run->conversationId);
    if (!run->resourceId.empty()) body += formField("resource_id", run->resourceId);
    body += formField("turn", turn) + tokenField();
    post("storeTurnIfAllowed", body, kReportTimeoutMs, [](const std::shared_ptr<HttpRequestData>&) {});
  } catch (const std::exception& error) {
    logMessage(std::string("AIChatService::storeTurnIfAllowed exception: ") + error.what());
  } catch (...) {
    logMessage("AIChatService::storeTurnIfAllowed exception: unknown");
  }
}

}  // namespace Zorvane3D
