#include "utils/ai/OpenAiAdapter.h"

#include "utils/ai/AiAdapterCommon.h"
#include "utils/ai/AiProviderMeta.h"

#include <algorithm>

namespace Zorvane3D {

AiHttpRequest OpenAiAdapter::buildRequest(const AiProviderMeta& meta, const std::string& apiKey,
                                          const std::string& systemPrompt, const std::vector<AiMessage>& messages,
                                          const AiRequestOpts& opts) const {
  using Json = nlohmann::json;
  AiHttpRequest request;
  request.url = AiAdapterCommon::trimSlash(meta.baseUrl) + "/chat/completions";
  request.headers.emplace_back("Authorization", "Bearer " + apiKey);

  Json conversation = Json::array();
  conversation.push_back({{"role", "system"}, {"content", systemPrompt}});
  for (const AiMessage& message : messages) conversation.push_back({{"role", message.role}, {"content", message.text}});

  Json body = Json::object();
  body["model"] = opts.model;
  body["messages"] = std::move(conversation);
  body["response_format"] = {{"type", "json_object"}};
  body[meta.maxTokensParam] = meta.maxTokens;
  if (!meta.omitTemperature) body["temperature"] = AiAdapterCommon::kTemperature;

  const Json thinkingOn = {{"type", "enabled"}};
  const bool effortListed = !opts.effort.empty() && std::find(meta.effortLevels.begin(), meta.effortLevels.end(),
                                                              opts.effort) != meta.effortLevels.end();
  if (effortListed) {
    body["reasoning_effort"] = opts.effort;
    if (meta.effortNeedsThinking || (opts.deepThink && meta.deepThink)) body["thinking"] = thinkingOn;
  } else if (opts.deepThink) {
    if (meta.deepThink) body["thinking"] = thinkingOn;
  } else if (meta.reasoningOffDefault) {
    body["thinking"] = {{"type", "disabled"}};
  }
  request.body = body.dump();
  return request;
}

AiAdapterResult OpenAiAdapter::parseResponse(int status, const std::string& body) const {
  return AiAdapterCommon::parseResponse(status, body, [](const nlohmann::json& root, AiAdapterResult& result) {
    const auto choices = root.find("choices");
    if (choices != root.end() && choices->is_array() && !choices->empty() && choices->front().is_object()) {
      const nlohmann::json& choice = choices->front();
      const auto message = choice.find("message");
      if (message != choice.end() && message->is_object()) {
        const auto content = message->find("content");
        if (content != message->end() && content->is_string()) result.text = content->get<std::string>();
      }
      const auto finish = choice.find("finish_reason");
      if (finish != choice.end() && finish->is_string()) result.finishReason = finish->get<std::string>();
    }
    const auto usage = root.find("usage");
    if (usage != root.end()) result.usage = *usage;
  });
}

}  // namespace Zorvane3D
