#pragma once

#include <string>
#include <vector>

namespace Zorvane3D {

// The user's AI preferences, stored as one JSON object under
// "zorvane3d_ai_prefs" (the JSON key of each field is named beside it).
struct AiPrefs {
  bool automatic = true;              // "auto": try configured providers in priority order
  std::string provider;               // "provider": the fixed provider when not automatic
  std::string model;                  // "model": empty is the provider's default
  std::vector<std::string> priority;  // "priority": provider ids for automatic mode
  std::string effort;                 // "effort": reasoning effort; empty is none
  bool deepThink = false;             // "deep_think"
  bool allowTraining = true;          // "allow_training": the service may keep the turn for training
};

}  // namespace Zorvane3D
