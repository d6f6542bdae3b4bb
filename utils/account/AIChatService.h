#pragma once

namespace Zorvane3D {

// The AI assistant services, as far as signing out needs them: the stored
// AI provider key references and preferences belong to the signed-in user
// and go when the user signs out.
class AIChatService {
 public:
  static AIChatService& getInstance();

  AIChatService(const AIChatService&) = delete;
  AIChatService& operator=(const AIChatService&) = delete;

  // Deletes every configured provider's key reference, the provider list,
  // the AI preferences and the older single key reference. Keys that are
  // not stored are no failure; nothing is reported.
  void clearAll();

 private:
  AIChatService() = default;
};

}  // namespace Zorvane3D
