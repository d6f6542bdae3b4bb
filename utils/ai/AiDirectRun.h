#pragma once

// The state of one direct AI turn. Internal to utils/ai.

#include "utils/ai/AIChatService.h"
#include "utils/ai/AiMessage.h"
#include "utils/ai/AiPrefs.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D {

// One entry of the plan: a provider and its models, tried in order.
struct AttemptPlan {
  std::string provider;
  std::vector<std::string> models;
};

// Held only by the continuations waiting for it (the key fetch and the
// provider request); freed when the last has run.
struct DirectRun {
  std::string systemPrompt;
  std::vector<AiMessage> messages;
  AiPrefs prefs;
  std::vector<AttemptPlan> attempts;
  std::uint64_t attemptIndex = 0;
  std::uint64_t modelIndex = 0;
  nlohmann::json failures = nlohmann::json::array();
  AIChatService::ChatCallback callback;
  std::string conversationId;
  std::string resourceId;
  std::string message;
  std::string xml;
  std::string xmlVersion;
  std::string focusId;
  std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
  // The plan is walked in a loop: a step asked for while the loop runs (a
  // key from the cache, a request refused at once) is taken by the loop
  // instead of nesting another call.
  bool walking = false;
  bool stepAgain = false;

  bool isCancelled() const { return cancelled->load(); }
};

}  // namespace Zorvane3D
