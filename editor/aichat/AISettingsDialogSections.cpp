// The sections of the AI settings: one provider's key, the model choice
// with the provider priority, and the training consent.
#include "editor/aichat/AISettingsDialog.h"

#include "editor/aichat/ProviderCatalogue.h"
#include "editor/dialogs/DialogFrame.h"
#include "editor/shell/Zorvane3DEditor.h"
#include "engine/engineui/DefaultButton.h"
#include "engine/engineui/RecordedWidgets.h"
#include "utils/ai/AIChatService.h"
#include "utils/net/UrlUtils.h"

#include <algorithm>
#include <cstring>

namespace Zorvane3D {

namespace W = RecordedWidgets;

namespace {

const ImVec4 kKeySet(0.4f, 0.8f, 0.4f, 1.0f);

ImVec4 kindColour(const std::string& kind) {
  if (kind == "good") return ImVec4(0.4f, 0.8f, 0.4f, 1.0f);
  if (kind == "bad") return ImVec4(1.0f, 0.7f, 0.3f, 1.0f);
  if (kind == "warn") return ImVec4(0.95f, 0.4f, 0.4f, 1.0f);
  return ImVec4(0.82f, 0.82f, 0.82f, 1.0f);
}

// Draws the text unformatted, so a percent sign in catalogue or service text is printed as it is.
void wrapped(const std::string& text, float wrapX) {
  ImGui::PushTextWrapPos(wrapX);
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopTextWrapPos();
}

// Each row is an array of title, value and kind: ["Cost", "Free", "good"] draws "Cost:" in grey
// and "Free" in green. Without an "info" array nothing is drawn, not even the spacing.
void drawInfoRows(const nlohmann::json& entry) {
  const auto info = entry.find("info");
  if (info == entry.end() || !info->is_array()) return;
  for (const nlohmann::json& row : *info) {
    // get_ref() throws on a value of another type, so a malformed row is skipped here and the
    // remaining rows still show.
    if (!row.is_array() || row.size() < 3 || !row[0].is_string() || !row[1].is_string() || !row[2].is_string()) {
      continue;
    }
    ImGui::TextColored(ImVec4(0.62f, 0.62f, 0.7f, 1.0f), "%s:", row[0].get_ref<const std::string&>().c_str());
    ImGui::SameLine();
    ImGui::TextColored(kindColour(row[2].get<std::string>()), "%s", row[1].get_ref<const std::string&>().c_str());
  }
  ImGui::Spacing();
}

}  // namespace

void AISettingsDialog::drawProviderTab(const nlohmann::json& entry, float wrapX) {
  AIChatService& service = AIChatService::getInstance();
  const std::string id = ProviderCatalogue::text(entry, "id");
  const std::string label = ProviderCatalogue::text(entry, "label", id);
  const std::string url = ProviderCatalogue::text(entry, "signup_url");
  const bool hasKey = service.hasKey(id);
  ImGui::Spacing();
  drawInfoRows(entry);
  wrapped(ProviderCatalogue::text(entry, "instructions"), wrapX);
  const std::string getLabel =
      "Get a key from " + ProviderCatalogue::text(entry, "signup_label", "the provider") + "###get_" + id;
  if (W::button(getLabel.c_str())) UrlUtils::openUrl(url);
  // ImGui needs a writable buffer even for a read-only field. At most 255 characters are copied
  // into the zeroed array, so it stays terminated; a longer address is cut here, while the button
  // opens it in full.
  char urlCopy[256] = {};
  std::strncpy(urlCopy, url.c_str(), sizeof urlCopy - 1);
  ImGui::SetNextItemWidth(contentWidth);
  W::inputText(("##url_" + id).c_str(), urlCopy, sizeof urlCopy, ImGuiInputTextFlags_ReadOnly);
  ImGui::Spacing();
  if (hasKey) {
    ImGui::TextColored(kKeySet, "A key is set for %s.", label.c_str());
    wrapped("Paste a new key to replace it, or Clear to remove it.", wrapX);
  } else {
    wrapped("Paste your " + label + " API key:", wrapX);
  }
  KeyBuffer& buffer = keyBuffer(id);
  ImGui::SetNextItemWidth(contentWidth);
  // Wraps the field so that the focus requested when the catalogue arrived goes to the key input.
  keyFocus.around([&] {
    inputText(("##key_" + id).c_str(), buffer.data(), buffer.size(), nullptr, "Paste API key", false,
              ImGuiInputTextFlags_Password);
  });
  const bool saving = savingKey[id];
  // Save needs a non-empty buffer and no save under way for this provider, so a second click can't
  // send the key again before the reply.
  ImGui::BeginDisabled(buffer[0] == '\0' || saving);
  const bool save = DefaultButton::button(("Save###save_" + id).c_str());
  ImGui::EndDisabled();
  if (save) {
    // Both entries are set before the call, so a reply delivered within it would not be
    // overwritten by "Validating...".
    savingKey[id] = true;
    keyStatus[id] = "Validating...";
    service.setApiKey(id, std::string(buffer.data()),
                      [this, token = alive, id, label](bool ok, const std::string& code, const std::string& message) {
                        if (*token) onKeySaved(id, label, ok, code, message);
                      });
  }
  if (hasKey) {
    ImGui::SameLine();
    if (W::button(("Clear###clear_" + id).c_str())) clearProviderKey(id);
  }
  // Read after the buttons, so a status set by Save or Clear shows in the same frame.
  const std::string status = getKeyStatus(id);
  if (!status.empty()) {
    ImGui::Spacing();
    wrapped(status, wrapX);
  }
}

// Finishes a save started in drawProviderTab(). A failure only sets a status and leaves the typed
// key to be corrected; a success zeroes the buffer, drops the status and adds the provider to the
// priority.
void AISettingsDialog::onKeySaved(const std::string& id, const std::string& label, bool ok, const std::string& code,
                                  const std::string& message) {
  // Reset for either outcome, otherwise Save would stay disabled for this provider.
  savingKey[id] = false;
  if (!ok) {
    if (code == "key_no_access") {
      keyStatus[id] =
          "Your key is valid, but this provider needs credits/billing on your account before it can be used.";
      if (!message.empty()) keyStatus[id] += "\n" + message;
    } else if (code == "invalid_key") {
      keyStatus[id] = "That key was rejected. Check that you pasted it correctly and try again.";
    } else {
      // The service's message is preferred; with an empty message and the code "timeout" the text
      // ends in "timeout".
      keyStatus[id] = "Could not save the key: " + (message.empty() ? code : message);
    }
    return;
  }
  KeyBuffer& buffer = keyBuffer(id);
  std::fill(buffer.begin(), buffer.end(), '\0');
  keyStatus.erase(id);
  if (Zorvane3DEditor* editor = Zorvane3DEditor::editorInstance) editor->showToast(label + " API key has been set.", 3.0f);
  // A new provider joins at the end: ["alpha"] becomes ["alpha", "beta"]. When a key is replaced
  // the id is already listed, so its rank is kept and nothing is written.
  if (std::find(prefs.priority.begin(), prefs.priority.end(), id) == prefs.priority.end()) {
    prefs.priority.push_back(id);
    AIChatService::getInstance().savePrefs(prefs);
  }
}

void AISettingsDialog::clearProviderKey(const std::string& id) {
  AIChatService& service = AIChatService::getInstance();
  service.clearKey(id);
  keyStatus[id] = "Key removed from this device.";
  prefs.priority.erase(std::remove(prefs.priority.begin(), prefs.priority.end(), id), prefs.priority.end());
  // A manual choice of this provider would now point at one without a key, so the assistant goes
  // back to automatic. A manual choice of another provider is untouched.
  if (!prefs.automatic && prefs.provider == id) {
    prefs.automatic = true;
    prefs.provider.clear();
    prefs.model.clear();
  }
  // One write at the end stores the shortened priority and the mode together.
  service.savePrefs(prefs);
}

// Lists the providers with a key, ranked ones first, then the rest in the service's order, without
// duplicates. With priority ["gone", "beta"] and keys for alpha and beta the result is ["beta",
// "alpha"].
std::vector<std::string> AISettingsDialog::orderedConfigured() const {
  const std::vector<std::string> configured = AIChatService::getInstance().configuredProviders();
  std::vector<std::string> ordered;
  const auto add = [&ordered](const std::string& id) {
    if (std::find(ordered.begin(), ordered.end(), id) == ordered.end()) ordered.push_back(id);
  };
  for (const std::string& id : prefs.priority) {
    if (std::find(configured.begin(), configured.end(), id) != configured.end()) add(id);
  }
  for (const std::string& id : configured) add(id);
  return ordered;
}

void AISettingsDialog::drawModelCombo() {
  const std::vector<std::string> ids = orderedConfigured();
  const std::string preview =
      prefs.automatic ? std::string("Automatic (by priority)") : labelOf(prefs.provider) + " \xE2\x80\x94 " + prefs.model;
  ImGui::SetNextItemWidth(contentWidth);
  if (!W::beginCombo("##activeModel", preview.c_str())) return;
  // Only the mode changes; the last provider and model stay in the preferences.
  if (W::selectable("Automatic (by priority)", prefs.automatic)) {
    prefs.automatic = true;
    AIChatService::getInstance().savePrefs(prefs);
  }
  for (const std::string& id : ids) {
    const nlohmann::json* entry = findProvider(id);
    // A provider with a key but no catalogue entry has no known models, so it adds no items.
    if (!entry) continue;
    const std::string label = ProviderCatalogue::text(*entry, "label", id);
    for (const std::string& model : ProviderCatalogue::texts(*entry, "models")) {
      // The id after ## is hidden but counts for ImGui, which keeps items apart when two providers
      // share a label and a model name.
      const std::string item = label + " \xE2\x80\x94 " + model + "##" + id;
      if (W::selectable(item.c_str(), !prefs.automatic && prefs.provider == id && prefs.model == model)) {
        prefs.automatic = false;
        prefs.provider = id;
        prefs.model = model;
        AIChatService::getInstance().savePrefs(prefs);
      }
    }
  }
  ImGui::EndCombo();
}

void AISettingsDialog::drawPriorityTab(float wrapX) {
  std::vector<std::string> ids = orderedConfigured();
  ImGui::Spacing();
  if (ids.empty()) {
    wrapped("No providers configured yet \xE2\x80\x94 add a key in the tabs above.", wrapX);
    return;
  }
  wrapped("Which model should the assistant use?", wrapX);
  drawModelCombo();
  ImGui::Spacing();
  ImGui::Separator();
  wrapped("Provider priority (Automatic mode tries them top to bottom, falling over when one is unavailable):",
          wrapX);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::string id = ids[i];
    ImGui::Text("%d. %s", static_cast<int>(i + 1), labelOf(id).c_str());
    // Starts the arrows at a fixed distance from the right edge so they line up whatever the
    // label's length: at scale 1 and width 800 they begin at 730.
    ImGui::SameLine(contentWidth - DialogFrame::scaled(70.0f));
    // ids.size() means "no move". The first row's up and the last row's down are disabled, so a
    // click can't produce an index outside the list.
    std::size_t swapWith = ids.size();
    ImGui::BeginDisabled(i == 0);
    const std::string up = "up##" + id;
    if (ImGui::ArrowButton(up.c_str(), ImGuiDir_Up)) swapWith = i - 1;
    W::recordLastItem(up.c_str(), 0);
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(i + 1 == ids.size());
    const std::string down = "down##" + id;
    if (ImGui::ArrowButton(down.c_str(), ImGuiDir_Down)) swapWith = i + 1;
    W::recordLastItem(down.c_str(), 0);
    ImGui::EndDisabled();
    // Up on the second row of ["alpha", "beta"] gives i = 1 and swapWith = 0, and ["beta",
    // "alpha"] is saved. As ids holds only providers with a key, storing it also drops ids without
    // one from the priority and adds configured ones that were not ranked.
    if (swapWith < ids.size()) {
      std::swap(ids[i], ids[swapWith]);
      prefs.priority = ids;
      AIChatService::getInstance().savePrefs(prefs);
    }
  }
}

void AISettingsDialog::drawGeneralTab(float wrapX) {
  ImGui::Spacing();
  // Stays in force until the matching pop at the end, so the long consent text wraps too.
  ImGui::PushTextWrapPos(wrapX);
  ImGui::TextUnformatted("General settings for the AI assistant.");
  ImGui::Spacing();
  // The checkbox edits a copy, and the preference is written only in the frame where the user
  // toggles it.
  bool allow = prefs.allowTraining;
  if (W::checkbox("Help improve the AI: use my conversations to train future models", &allow)) {
    prefs.allowTraining = allow;
    AIChatService::getInstance().savePrefs(prefs);
  }
  ImGui::TextColored(ImVec4(0.7f, 0.7f, 0.7f, 1.0f), "%s",
                     "When on, your prompts and the resulting game changes are stored and used ONLY to train and "
                     "improve future Zorvane3D AI models \xE2\x80\x94 never sold, shared, or used for any other "
                     "purpose. When off, nothing is kept on Zorvane3D servers. Either way, your own AI provider (the "
                     "API key you configured) still receives the request to generate the reply. Default: on.");
  ImGui::PopTextWrapPos();
}

}  // namespace Zorvane3D
