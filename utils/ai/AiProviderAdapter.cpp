#include "utils/ai/AiProviderAdapter.h"

#include "utils/ai/AiAdapterCommon.h"
#include "utils/ai/AiJson.h"
#include "utils/ai/AnthropicAdapter.h"
#include "utils/ai/GeminiAdapter.h"
#include "utils/ai/OpenAiAdapter.h"

namespace Zorvane3D {

std::shared_ptr<AiProviderAdapter> AiProviderAdapter::forAdapter(const std::string& name) {
  if (name == "openai") return std::make_shared<OpenAiAdapter>();
  if (name == "anthropic") return std::make_shared<AnthropicAdapter>();
  if (name == "gemini") return std::make_shared<GeminiAdapter>();
  return nullptr;
}

namespace AiAdapterCommon {

std::string trimSlash(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

std::string extractErrorDetail(const std::string& body) {
  nlohmann::json root;
  if (!AiJson::parse(body, root) || !root.is_object()) return "";
  const auto error = root.find("error");
  if (error != root.end()) {
    if (error->is_string()) return error->get<std::string>();
    if (error->is_object()) {
      const auto message = error->find("message");
      if (message != error->end() && message->is_string()) return message->get<std::string>();
    }
  }
  return AiJson::jsonStr(root, "message", "");
}

AiErrorKind classifyStatus(int status) {
  if (status <= 0) return AiErrorKind::NoResponse;
  if (status == 200) return AiErrorKind::None;
  if (status >= 401 && status <= 403) return AiErrorKind::Auth;
  if (status == 429) return AiErrorKind::RateLimited;
  if (status >= 500) return AiErrorKind::ServerError;
  return AiErrorKind::BadRequest;
}

AiAdapterResult parseResponse(int status, const std::string& body,
                              const std::function<void(const nlohmann::json&, AiAdapterResult&)>& readObject) {
  AiAdapterResult result;
  try {
    const AiErrorKind kind = classifyStatus(status);
    result.errorKind = static_cast<int>(kind);
    if (kind != AiErrorKind::None) {
      result.errorDetail = extractErrorDetail(body);
      return result;
    }
    nlohmann::json root;
    if (!AiJson::parse(body, root)) {
      result.errorKind = static_cast<int>(AiErrorKind::BadResponse);
      return result;
    }
    if (root.is_object()) readObject(root, result);
  } catch (...) {
    result.errorKind = static_cast<int>(AiErrorKind::BadResponse);
  }
  return result;
}

void appendTexts(const nlohmann::json& parts, const char* typeRequired, std::string& out) {
  if (!parts.is_array()) return;
  for (const nlohmann::json& part : parts) {
    if (!part.is_object()) continue;
    if (typeRequired && AiJson::jsonStr(part, "type", "") != typeRequired) continue;
    const auto text = part.find("text");
    if (text != part.end() && text->is_string()) out += text->get_ref<const std::string&>();
  }
}

}  // namespace AiAdapterCommon

}  // namespace Zorvane3D
