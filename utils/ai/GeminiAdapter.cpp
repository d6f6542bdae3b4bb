#include "utils/ai/GeminiAdapter.h"

#include "utils/ai/AiAdapterCommon.h"
#include "utils/ai/AiJson.h"
#include "utils/ai/AiProviderMeta.h"
#include "utils/net/UrlUtils.h"

namespace Zorvane3D {

AiHttpRequest GeminiAdapter::buildRequest(const AiProviderMeta& meta, const std::string& apiKey,
                                          const std::string& systemPrompt, const std::vector<AiMessage>& messages,
                                          const AiRequestOpts& opts) const {
  using Json = nlohmann::json;
  AiHttpRequest request;
  // The model is one path segment: a "/", "?" or "#" in it must not reach
  // another path or a query.
  request.url =
      AiAdapterCommon::trimSlash(meta.baseUrl) + "/models/" + UrlUtils::urlEncode(opts.model) + ":generateContent";
  request.headers.emplace_back("x-goog-api-key", apiKey);

  Json contents = Json::array();
  for (const AiMessage& message : messages) {
    contents.push_back({{"role", message.role == "assistant" ? "model" : "user"},
                        {"parts", Json::array({{{"text", message.text}}})}});
  }
  Json config = {{"temperature", AiAdapterCommon::kTemperature},
                 {"maxOutputTokens", meta.maxTokens},
                 {"responseMimeType", "application/json"}};
  if (opts.deepThink && meta.deepThink) config["thinkingConfig"] = {{"thinkingBudget", -1}};

  Json body = Json::object();
  body["system_instruction"] = {{"parts", Json::array({{{"text", systemPrompt}}})}};
  body["contents"] = std::move(contents);
  body["generationConfig"] = std::move(config);
  request.body = body.dump();
  return request;
}

AiAdapterResult GeminiAdapter::parseResponse(int status, const std::string& body) const {
  return AiAdapterCommon::parseResponse(status, body, [](const nlohmann::json& root, AiAdapterResult& result) {
    const auto candidates = root.find("candidates");
    if (candidates != root.end() && candidates->is_array() && !candidates->empty() &&
        candidates->front().is_object()) {
      const nlohmann::json& candidate = candidates->front();
      const auto content = candidate.find("content");
      if (content != candidate.end() && content->is_object()) {
        const auto parts = content->find("parts");
        if (parts != content->end()) AiAdapterCommon::appendTexts(*parts, nullptr, result.text);
      }
      result.finishReason = AiJson::jsonStr(candidate, "finishReason", "");
    }
    const auto usage = root.find("usageMetadata");
    if (usage != root.end()) result.usage = *usage;
  });
}

}  // namespace Zorvane3D
