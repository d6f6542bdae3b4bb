#pragma once

#include <string>
#include <vector>

namespace Zorvane3D {

// One entry of the service's provider catalogue as the provider adapters
// read it (catalogue key beside each field).
struct AiProviderMeta {
  std::string id;                         // "id"
  std::string adapter;                    // "adapter": which request format the provider speaks
  std::string baseUrl;                    // "base_url"
  int maxTokens = 32000;                  // "max_tokens": output limit of a request
  std::string maxTokensParam = "max_tokens";  // "max_tokens_param": the request parameter carrying it
  bool omitTemperature = false;           // "omit_temperature"
  bool deepThink = false;                 // "deep_think"
  bool effortNeedsThinking = false;       // "effort_needs_thinking"
  bool reasoningOffDefault = false;       // "reasoning_off_default"
  std::string apiVersion = "2023-06-01";  // version header of the Anthropic-style API; not in the catalogue
  std::vector<std::string> effortLevels;  // "effort_levels"
};

}  // namespace Zorvane3D
