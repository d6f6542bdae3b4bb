// Chat turns relayed by the service: aiChat, and the job actions
// aiChatStart, aiChatPoll and aiChatCancel.
#include "utils/ai/AIChatService.h"

#include "utils/account/ApiConfig.h"
#include "utils/ai/AiChatResponse.h"
#include "utils/ai/AiJson.h"
#include "utils/core/ZrvLog.h"
#include "utils/net/HttpRequestData.h"

#include <nlohmann/json.hpp>

namespace Zorvane3D {

namespace {

constexpr int kChatTimeoutMs = 90000;
constexpr const char* kNoClient = "HTTP client not initialized";
constexpr const char* kNoResponse = "No response from server";
constexpr const char* kInvalidJson = "Invalid JSON response";

// A JSON object whose named members, where present, are strings.
bool isObjectWithStrings(const nlohmann::json& reply, std::initializer_list<const char*> keys) {
  if (!reply.is_object()) return false;
  for (const char* key : keys) {
    const auto member = reply.find(key);
    if (member != reply.end() && !member->is_string()) return false;
  }
  return true;
}

}  // namespace

bool AIChatService::parseAiChatPayload(const nlohmann::json& payload, AiChatResponse& response, std::string& error) {
  if (AiJson::jsonBool(payload, "success") && payload.contains("reply")) {
    response.reply = AiJson::jsonStr(payload, "reply", "");
    response.conversationId = AiJson::jsonStr(payload, "conversation_id", "");
    response.messageId = AiJson::jsonStr(payload, "message_id", "");
    response.baseVersion = AiJson::jsonStr(payload, "baseVersion", "");
    response.summary = AiJson::jsonStr(payload, "summary", "");
    response.conversationFull = AiJson::jsonBool(payload, "conversationFull");
    const auto changes = payload.find("changes");
    if (changes != payload.end() && changes->is_array()) response.changes = *changes;
    error.clear();
    return true;
  }
  const std::string code = AiJson::jsonStr(payload, "error", "");
  if (code == "model_malformed") {
    response.malformed = true;
    response.raw = AiJson::jsonStr(payload, "raw", "");
    error = code;
    return false;
  }
  response.detail = AiJson::jsonStr(payload, "detail", "");
  if (payload.is_object()) {
    const auto failures = payload.find("failures");
    if (failures != payload.end() && failures->is_array()) response.failures = *failures;
  }
  error = code.empty() ? "Server error" : code;
  return false;
}

std::string AIChatService::buildChatPostData(const std::string& action, const std::string& resourceId,
                                             const std::string& conversationId, const std::string& message,
                                             const std::string& xml, const std::string& xmlVersion,
                                             const std::string& historyJson, const std::string& focusId,
                                             const std::string& repairErrors) const {
  const auto optional = [](const char* name, const std::string& value) {
    return value.empty() ? std::string() : formField(name, value);
  };
  return "action=" + action + formField("message", message) + optional("resource_id", resourceId) +
         optional("conversation_id", conversationId) + formField("xml", xml) + optional("xml_version", xmlVersion) +
         formField("history", historyJson.empty() ? "[]" : historyJson) + optional("focus_id", focusId) +
         optional("repair_errors", repairErrors) + tokenField() + buildProviderPostData();
}

void AIChatService::sendMessage(const std::string& resourceId, const std::string& conversationId,
                                const std::string& message, const std::string& xml, const std::string& xmlVersion,
                                const std::string& historyJson, const std::string& focusId,
                                const std::string& repairErrors, ChatCallback callback) {
  if (!httpClient) {
    if (callback) callback(false, AiChatResponse{}, kNoClient);
    return;
  }
  const std::string body = buildChatPostData("aiChat", resourceId, conversationId, message, xml, xmlVersion,
                                             historyJson, focusId, repairErrors);
  logMessage("AIChatService::sendMessage url=" + ApiConfig::getAiUrl() + " postSize=" + std::to_string(body.size()));
  post("sendMessage", body, kChatTimeoutMs, [callback](const std::shared_ptr<HttpRequestData>& reply) {
    if (!callback) return;
    AiChatResponse response;
    if (isNoResponse(reply)) {
      callback(false, response, kNoResponse);
      return;
    }
    const std::string text = reply->responseText();
    nlohmann::json payload;
    if (!AiJson::parse(text, payload)) {
      logMessage("AIChatService: invalid JSON - " + ZrvLog::printable(text.substr(0, kLoggedReplyBytes)));
      callback(false, response, kInvalidJson);
      return;
    }
    std::string error;
    const bool ok = parseAiChatPayload(payload, response, error);
    callback(ok, response, error);
  });
}

void AIChatService::startMessage(const std::string& resourceId, const std::string& conversationId,
                                 const std::string& message, const std::string& xml, const std::string& xmlVersion,
                                 const std::string& historyJson, const std::string& focusId,
                                 const std::string& repairErrors, StartCallback callback) {
  if (!httpClient) {
    if (callback) callback(false, "", "", kNoClient);
    return;
  }
  const std::string body = buildChatPostData("aiChatStart", resourceId, conversationId, message, xml, xmlVersion,
                                             historyJson, focusId, repairErrors);
  logMessage("AIChatService::startMessage url=" + ApiConfig::getAiUrl() + " postSize=" + std::to_string(body.size()));
  post("startMessage", body, kChatTimeoutMs, [callback](const std::shared_ptr<HttpRequestData>& reply) {
    if (!callback) return;
    if (isNoResponse(reply)) {
      callback(false, "", "", kNoResponse);
      return;
    }
    nlohmann::json answer;
    const auto success = [&answer] { return answer.find("success"); };
    if (!AiJson::parse(reply->responseText(), answer) ||
        !isObjectWithStrings(answer, {"job_id", "conversation_id", "error"}) ||
        (success() != answer.end() && !success()->is_boolean())) {
      callback(false, "", "", kInvalidJson);
      return;
    }
    if (AiJson::jsonBool(answer, "success")) {
      callback(true, AiJson::jsonStr(answer, "job_id", ""), AiJson::jsonStr(answer, "conversation_id", ""), "");
      return;
    }
    callback(false, "", "", AiJson::jsonStr(answer, "error", "Server error"));
  });
}

void AIChatService::pollMessage(const std::string& jobId, PollCallback callback) {
  if (!httpClient) {
    if (callback) callback(false, false, AiChatResponse{}, kNoClient);
    return;
  }
  const std::string body = "action=aiChatPoll" + formField("job_id", jobId) + tokenField();
  post("pollMessage", body, kChatTimeoutMs, [callback](const std::shared_ptr<HttpRequestData>& reply) {
    if (!callback) return;
    AiChatResponse response;
    if (isNoResponse(reply)) {
      callback(false, false, response, kNoResponse);
      return;
    }
    nlohmann::json answer;
    if (!AiJson::parse(reply->responseText(), answer) || !isObjectWithStrings(answer, {"status", "error"})) {
      callback(false, false, response, kInvalidJson);
      return;
    }
    const std::string status = AiJson::jsonStr(answer, "status", "");
    if (status == "pending") {
      callback(true, false, response, "");
    } else if (status == "cancelled") {
      callback(false, false, response, "cancelled");
    } else if (status == "done") {
      const auto result = answer.find("result");
      std::string error;
      const bool ok =
          parseAiChatPayload(result != answer.end() ? *result : nlohmann::json::object(), response, error);
      callback(false, ok, response, error);
    } else {
      callback(false, false, response, AiJson::jsonStr(answer, "error", "ai_busy"));
    }
  });
}

void AIChatService::cancelMessage(const std::string& jobId) {
  if (!httpClient || jobId.empty()) return;
  const std::string body = "action=aiChatCancel" + formField("job_id", jobId) + tokenField();
  post("cancelMessage", body, kChatTimeoutMs, [](const std::shared_ptr<HttpRequestData>&) {});
}

}  // namespace Zorvane3D
