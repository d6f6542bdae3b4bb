#pragma once

#include "utils/ai/AiMessage.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zorvane3D {

struct AiProviderMeta;

// Options of one attempt.
struct AiRequestOpts {
  std::string model;
  std::string effort;  // the user's reasoning effort; may be empty
  bool deepThink = false;
};

// One provider request. The caller POSTs `body` to `url` with `contentType`
// and the headers in order; the key travels only in a header.
struct AiHttpRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string contentType = "application/json";
};

// How a provider call ended; decides between the provider's next model and
// the next provider.
enum class AiErrorKind : int {
  None = 0,         // 200 with a JSON body (even when it holds no text)
  Auth = 1,         // 401, 402, 403
  RateLimited = 2,  // 429
  ServerError = 3,  // 500 and above
  BadRequest = 4,   // every other status from 1 to 499 but 200
  NoResponse = 5,   // no HTTP answer
  BadResponse = 6,  // 200 with a body that is not JSON
};

struct AiAdapterResult {
  std::string text;
  std::string finishReason;
  nlohmann::json usage;  // the provider's usage object; null when absent
  int errorKind = static_cast<int>(AiErrorKind::None);
  std::string errorDetail;  // the provider's error message of a failed call
};

// One provider dialect: builds the request of an attempt and reads the
// answer. Stateless; no I/O.
class AiProviderAdapter {
 public:
  virtual ~AiProviderAdapter() = default;

  // Throws the JSON library's type error when a text for the body is not
  // valid UTF-8.
  virtual AiHttpRequest buildRequest(const AiProviderMeta& meta, const std::string& apiKey,
                                     const std::string& systemPrompt, const std::vector<AiMessage>& messages,
                                     const AiRequestOpts& opts) const = 0;
  // Never throws.
  virtual AiAdapterResult parseResponse(int status, const std::string& body) const = 0;

  // "openai", "anthropic" or "gemini" (exactly); empty for any other name.
  static std::shared_ptr<AiProviderAdapter> forAdapter(const std::string& name);
};

}  // namespace Zorvane3D
