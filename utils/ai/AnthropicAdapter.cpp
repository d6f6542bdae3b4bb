#include "utils/ai/AnthropicAdapter.h"

#include "utils/ai/AiAdapterCommon.h"
#include "utils/ai/AiJson.h"
#include "utils/ai/AiProviderMeta.h"

#include <algorithm>
#include <cstdint>

namespace Zorvane3D {

namespace {

// Providers refuse a thinking budget below this or not below "max_tokens".
constexpr std::int64_t kMinBudget = 1024;
constexpr std::int64_t kPreferredMinBudget = 2048;
constexpr std::int64_t kAnswerReserve = 8000;

// The thinking budget for a token limit, or 0 when no budget the provider
// accepts fits below it.
std::int64_t thinkingBudget(int maxTokens) {
  std::int64_t budget = std::max<std::int64_t>(std::int64_t{maxTokens} - kAnswerReserve, kPreferredMinBudget);
  if (budget >= maxTokens) budget = std::int64_t{maxTokens} - 1;
  return budget < kMinBudget ? 0 : budget;
}

}  // namespace

AiHttpRequest AnthropicAdapter::buildRequest(const AiProviderMeta& meta, const std::string& apiKey,
                                             const std::string& systemPrompt, const std::vector<AiMessage>& messages,
                                             const AiRequestOpts& opts) const {
  using Json = nlohmann::json;
  AiHttpRequest request;
  request.url = AiAdapterCommon::trimSlash(meta.baseUrl) + "/messages";
  request.headers.emplace_back("x-api-key", apiKey);
  request.headers.emplace_back("anthropic-version", meta.apiVersion);

  Json conversation = Json::array();
  for (const AiMessage& message : messages) conversation.push_back({{"role", message.role}, {"content", message.text}});

  Json body = Json::object();
  body["model"] = opts.model;
  body["system"] = systemPrompt;
  body["messages"] = std::move(conversation);
  body["max_tokens"] = meta.maxTokens;
  const std::int64_t budget = opts.deepThink && meta.deepThink ? thinkingBudget(meta.maxTokens) : 0;
  if (budget > 0) {
    body["thinking"] = {{"type", "enabled"}, {"budget_tokens", budget}};
  } else if (!meta.omitTemperature) {
    body["temperature"] = AiAdapterCommon::kTemperature;
  }
  request.body = body.dump();
  return request;
}

AiAdapterResult AnthropicAdapter::parseResponse(int status, const std::string& body) const {
  return AiAdapterCommon::parseResponse(status, body, [](const nlohmann::json& root, AiAdapterResult& result) {
    const auto content = root.find("content");
    if (content != root.end()) AiAdapterCommon::appendTexts(*content, "text", result.text);
    result.finishReason = AiJson::jsonStr(root, "stop_reason", "");
    const auto usage = root.find("usage");
    if (usage != root.end()) result.usage = *usage;
  });
}

}  // namespace Zorvane3D
