// An AI provider's answer as a direct turn reads it: each dialect's reading
// of the body as a success and as an error, then the model's text cut to its
// JSON object, read with the depth cap and written out again as the history
// and the turn report do.
#include "tools/fuzz/FuzzRegistry.h"
#include "utils/ai/AIChatService.h"
#include "utils/ai/AiJson.h"
#include "utils/ai/AiProviderAdapter.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Zorvane3D::Fuzz {

namespace {

class ProviderAnswerTarget final : public FuzzTarget {
 public:
  void run(std::string_view input) override {
    const std::string body(input);
    for (const char* name : {"openai", "anthropic", "gemini"}) {
      const auto adapter = AiProviderAdapter::forAdapter(name);
      const AiAdapterResult failed = adapter->parseResponse(400, body);
      if (!failed.text.empty()) throw FuzzFailure("an error answer gave model text");
      const AiAdapterResult result = adapter->parseResponse(200, body);
      result.usage.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      nlohmann::json reply;
      if (AiJson::parse(AIChatService::extractJsonObject(result.text), reply) && reply.is_object()) {
        const nlohmann::json changes = reply.value("changes", nlohmann::json());
        changes.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      }
    }
  }
};

}  // namespace

FuzzTargetInfo providerAnswerTarget() {
  return {"provider-answer",
          {"{\"choices\":[{\"message\":{\"content\":", "\"content\":[", "{\"type\":\"text\",\"text\":",
           "{\"candidates\":[{\"content\":{\"parts\":[", "\"usage\":", "\"error\":{\"message\":", "\"reply\":",
           "\"changes\":", "\\\"", "{", "}", "[", "]", ",", ":", "\"\\ud800\"", "[[[[[[[[[[[[[[[[", "]]]]]]]]]]]]]]]]"},
          [] { return std::make_unique<ProviderAnswerTarget>(); }};
}

}  // namespace Zorvane3D::Fuzz
