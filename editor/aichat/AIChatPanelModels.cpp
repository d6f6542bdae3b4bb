// The model combo of the chat header and the reasoning controls beside the
// input. Preferences are read afresh every draw and saved on every click,
// so a change made in the AI settings shows in the next frame.
#include "editor/aichat/AIChatPanel.h"

#include "editor/aichat/ProviderCatalogue.h"
#include "editor/dialogs/DialogFrame.h"
#include "engine/engineui/RecordedWidgets.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/ai/AIChatService.h"

namespace Zorvane3D {

namespace W = RecordedWidgets;

// Lists "Auto" first, then one row for each model of each configured provider found in the
// catalogue. While the catalogue is missing, only "Auto" can be picked.
void AIChatPanel::drawModelSelector(float width) {
  AIChatService& service = AIChatService::getInstance();
  const nlohmann::json& catalogue = service.getProviderCatalogue();
  const bool haveCatalogue = catalogue.is_array() && !catalogue.empty();
  // providersRequested is not cleared when the fetch ends, so a failed or empty answer doesn't
  // start a new request on every frame.
  if (!haveCatalogue && !providersFetching && !providersRequested &&
      AuthenticationManager::getInstance().isAuthenticated()) {
    // Both flags are set before the call, so a callback that ran at once would not have its reset
    // overwritten.
    providersFetching = true;
    providersRequested = true;
    // The callback may outlive the panel, so it holds its own copy of the token and checks it
    // before touching a member. It ignores the result, because the next draw reads the catalogue
    // from the service again.
    service.fetchProviders([this, token = alive](bool, const nlohmann::json&, const std::string&) {
      if (*token) providersFetching = false;
    });
  }
  AiPrefs prefs = service.loadPrefs();
  const std::string preview = prefs.automatic || prefs.model.empty() ? "Auto" : prefs.model;
  ImGui::SetNextItemWidth(width);
  // ImGui wants EndCombo only after a begin that returned true, so a closed combo leaves here.
  if (!W::beginCombo("##aiModelTop", preview.c_str())) return;
  if (W::selectable("Auto (by priority)", prefs.automatic)) {
    prefs.automatic = true;
    service.savePrefs(prefs);
  }
  if (catalogue.is_array()) {
    for (const std::string& id : service.configuredProviders()) {
      const nlohmann::json* entry = ProviderCatalogue::find(catalogue, id);
      if (!entry) continue;
      const std::string label = ProviderCatalogue::text(*entry, "label", id);
      const std::string providerNote = ProviderCatalogue::text(*entry, "note");
      const auto notes = entry->find("model_notes");
      for (const std::string& model : ProviderCatalogue::texts(*entry, "models")) {
        std::string note = providerNote;
        // A note for the model itself takes precedence, and the provider's note is the fallback.
        if (notes != entry->end() && notes->is_object()) note = ProviderCatalogue::text(*notes, model.c_str(), note);
        std::string item = label + " - " + model;
        if (!note.empty()) item += "  (" + note + ")";
        // ImGui doesn't show what follows "##" but counts it in the widget's ID, so two providers
        // with the same label and model name remain separate rows.
        item += "##" + id;
        const bool selected = !prefs.automatic && prefs.provider == id && prefs.model == model;
        if (W::selectable(item.c_str(), selected)) {
          prefs.automatic = false;
          prefs.provider = id;
          prefs.model = model;
          service.savePrefs(prefs);
        }
      }
    }
  }
  ImGui::EndCombo();
}

// Finds the provider the next request would be judged by and reads its reasoning options. False
// means there is nothing to offer, and the outputs are reset first so that no old values remain.
bool AIChatPanel::activeReasoningCaps(std::vector<std::string>& levels, bool& deepThink) {
  levels.clear();
  deepThink = false;
  AIChatService& service = AIChatService::getInstance();
  const nlohmann::json& catalogue = service.getProviderCatalogue();
  if (!catalogue.is_array()) return false;
  const AiPrefs prefs = service.loadPrefs();
  std::string provider = prefs.provider;
  // With priority {a, b} and a key for b only, b is chosen. If no provider in the list has a key,
  // the first configured one is used.
  if (prefs.automatic || prefs.provider.empty()) {
    provider.clear();
    for (const std::string& id : prefs.priority) {
      if (service.hasKey(id)) {
        provider = id;
        break;
      }
    }
    if (provider.empty()) {
      const std::vector<std::string> configured = service.configuredProviders();
      if (!configured.empty()) provider = configured.front();
    }
  }
  if (provider.empty()) return false;
  const nlohmann::json* entry = ProviderCatalogue::find(catalogue, provider);
  if (!entry) return false;
  levels = ProviderCatalogue::texts(*entry, "effort_levels");
  deepThink = entry->value("deep_think", false);
  return !levels.empty() || deepThink;
}

// Returns false if nothing was drawn. A provider without effort levels gets only the checkbox;
// otherwise the checkbox follows the combo on the same line if supported.
bool AIChatPanel::drawReasoningControls() {
  std::vector<std::string> levels;
  bool deepThink = false;
  if (!activeReasoningCaps(levels, deepThink)) return false;
  AIChatService& service = AIChatService::getInstance();
  AiPrefs prefs = service.loadPrefs();
  const auto deepThinkBox = [&] {
    bool value = prefs.deepThink;
    if (W::checkbox("Deep think", &value)) {
      prefs.deepThink = value;
      service.savePrefs(prefs);
    }
  };
  if (levels.empty()) {
    deepThinkBox();
    return true;
  }
  ImGui::SetNextItemWidth(DialogFrame::scaled(118.0f));
  // An empty effort means the default. A stored level that this provider doesn't list still
  // appears in the preview, though no row below is marked.
  const std::string preview = "Effort: " + (prefs.effort.empty() ? std::string("Default") : prefs.effort);
  if (W::beginCombo("##aiEffort", preview.c_str())) {
    if (W::selectable("Default", prefs.effort.empty())) {
      prefs.effort.clear();
      service.savePrefs(prefs);
    }
    for (const std::string& level : levels) {
      if (W::selectable(level.c_str(), prefs.effort == level)) {
        prefs.effort = level;
        service.savePrefs(prefs);
      }
    }
    ImGui::EndCombo();
  }
  if (deepThink) {
    ImGui::SameLine();
    deepThinkBox();
  }
  return true;
}

}  // namespace Zorvane3D
