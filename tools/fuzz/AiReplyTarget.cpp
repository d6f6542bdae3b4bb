// A reply of the service's AI endpoint as the AI service reads it: the JSON
// reader that refuses deep nesting, then the chat reply record filled from
// the whole reply and from a job's "result", copied and written out again
// as the chat panel does with its "changes".
#include "tools/fuzz/FuzzRegistry.h"
#include "utils/ai/AIChatService.h"
#include "utils/ai/AiChatResponse.h"
#include "utils/ai/AiJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>
#include <vector>

namespace Zorvane3D::Fuzz {

namespace {

// The deepest nesting of a value, counted without recursion.
int depthOf(const nlohmann::json& root) {
  int deepest = 0;
  std::vector<std::pair<const nlohmann::json*, int>> pending{{&root, 1}};
  while (!pending.empty()) {
    const auto [value, depth] = pending.back();
    pending.pop_back();
    if (!value->is_structured()) continue;
    deepest = std::max(deepest, depth);
    for (const nlohmann::json& child : *value) pending.emplace_back(&child, depth + 1);
  }
  return deepest;
}

class AiReplyTarget final : public FuzzTarget {
 public:
  void run(std::string_view input) override {
    nlohmann::json reply;
    if (!AiJson::parse(input, reply)) {
      if (!reply.is_null()) throw FuzzFailure("a refused reply left a value behind");
      return;
    }
    if (depthOf(reply) > AiJson::kMaxDepth) throw FuzzFailure("a reply deeper than the limit was read");
    for (const nlohmann::json* payload : {&reply, reply.is_object() && reply.contains("result") ? &reply["result"]
                                                                                               : &reply}) {
      AiChatResponse response;
      std::string error;
      const bool ok = AIChatService::parseAiChatPayload(*payload, response, error);
      if (ok != error.empty()) throw FuzzFailure("success and error text disagree: " + error);
      const AiChatResponse copy = response;
      copy.changes.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      copy.failures.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
  }
};

}  // namespace

FuzzTargetInfo aiReplyTarget() {
  return {"ai-reply",
          {"{\"success\":true,", "\"reply\":", "\"changes\":", "\"failures\":", "\"error\":", "\"model_malformed\"",
           "\"result\":", "\"status\":\"done\"", "\"raw\":", "\"detail\":", "null", "true", "false", "1e999", "[", "]",
           "{", "}", ",", ":", "\"\\ud800\"", "\"\\u0000\"", "[[[[[[[[[[[[[[[[", "]]]]]]]]]]]]]]]]"},
          [] { return std::make_unique<AiReplyTarget>(); }};
}

}  // namespace Zorvane3D::Fuzz
