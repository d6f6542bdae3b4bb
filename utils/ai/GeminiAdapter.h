#pragma once

#include "utils/ai/AiProviderAdapter.h"

namespace Zorvane3D {

// The Gemini-style generate-content dialect.
class GeminiAdapter : public AiProviderAdapter {
 public:
  AiHttpRequest buildRequest(const AiProviderMeta& meta, const std::string& apiKey, const std::string& systemPrompt,
                             const std::vector<AiMessage>& messages, const AiRequestOpts& opts) const override;
  AiAdapterResult parseResponse(int status, const std::string& body) const override;
};

}  // namespace Zorvane3D
