#pragma once

#include "engine/engineui/BaseUI.h"
#include "engine/engineui/FieldFocus.h"
#include "engine/engineui/MobileScrollManager.h"
#include "utils/ai/AiPrefs.h"

#include <nlohmann/json.hpp>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Zorvane3D {

// The modal "AI Settings": connects AI providers with the user's own keys,
// chooses the assistant's model or leaves it to the priority order, orders
// the providers and sets the training consent. Every change is saved at
// once. Typed keys live only in the key buffers, which are zeroed whenever
// the dialog shows, closes, saves a key or goes. The key field of the
// provider shown takes the keyboard as the providers arrive; Enter there
// presses its Save. Main thread only.
class AISettingsDialog : public BaseUI {
 public:
  static constexpr std::size_t kKeySize = 512;
  using KeyBuffer = std::array<char, kKeySize>;

  explicit AISettingsDialog(std::string name);
  ~AISettingsDialog() override;

  void init() override;
  void show();
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  void drawContent(float wrapX);
  void drawProviderTab(const nlohmann::json& entry, float wrapX);
  void drawPriorityTab(float wrapX);
  void drawGeneralTab(float wrapX);
  std::vector<std::string> orderedConfigured() const;
  const nlohmann::json* findProvider(const std::string& id) const;
  void clearKeyBuffers();

  bool isShowing() const { return isOpen; }
  const std::map<std::string, KeyBuffer>& getKeyBuffers() const { return keyBuffers; }
  KeyBuffer& keyBuffer(const std::string& id);
  const AiPrefs& getPrefs() const { return prefs; }
  std::string getKeyStatus(const std::string& id) const;

 private:
  void onKeySaved(const std::string& id, const std::string& label, bool ok, const std::string& code,
                  const std::string& message);
  void clearProviderKey(const std::string& id);
  std::string sectionTitle(const nlohmann::json& entry) const;
  std::string labelOf(const std::string& id) const;
  // The catalogue's usable entries; the others are logged once and skipped.
  std::vector<const nlohmann::json*> usableEntries() const;
  void drawModelCombo();

  bool isOpen = false;
  bool openRequested = false;
  int centerFrames = 0;
  bool notLoggedIn = false;
  bool providersLoaded = false;
  bool loadingProviders = false;
  nlohmann::json providerCatalogue;
  std::map<std::string, KeyBuffer> keyBuffers;
  FieldFocus keyFocus;
  std::map<std::string, std::string> keyStatus;
  std::map<std::string, bool> savingKey;
  AiPrefs prefs;
  float contentWidth = 0.0f;
  MobileScrollManager scrollManager;
  std::string openSection;
  // The catalogue entries already logged as unusable.
  mutable std::set<std::string> reportedEntries;
  // Key saves and the catalogue may complete after the dialog is gone.
  const std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace Zorvane3D
