/*
 * Shows the modal and lays out its frame, while the contents of each section are drawn by methods
 * that drawContent() calls. show() resets the state, reloads the preferences and requests the
 * provider catalogue; draw() then runs every frame and picks a login hint, a loading or failure
 * line, or the sections. The catalogue arrives in a callback, which fills providerCatalogue and
 * sets providersLoaded, the flag that lets draw() reach drawContent(). contentWidth must be set
 * before drawContent(), because the sections size their fields by it. On mobile the sections form
 * an accordion driven by openSection, elsewhere nested tab bars.
 */
#include "editor/aichat/AISettingsDialog.h"

#include "editor/aichat/ProviderCatalogue.h"
#include "editor/dialogs/DialogFrame.h"
#include "editor/shell/Zorvane3DEditor.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/WrappedText.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/ai/AIChatService.h"

#include <algorithm>
#include <cfloat>
#include <utility>

namespace Zorvane3D {

namespace {

// Both the popup's ImGui name and the key given to ModalQueue, so opening, drawing and closing
// must all use this same string.
constexpr const char* kTitle = "AI Settings";
const ImVec4 kGrey(0.7f, 0.7f, 0.7f, 1.0f);

}  // namespace

AISettingsDialog::AISettingsDialog(std::string name) : BaseUI(std::move(name)) {}

// Pending callbacks hold their own copy of the shared flag, so they can still read it after the
// dialog is gone and return before touching a member.
AISettingsDialog::~AISettingsDialog() {
  *alive = false;
  clearKeyBuffers();
}

void AISettingsDialog::init() { BaseUI::init(); }

// Creates a zeroed buffer on first use. The reference stays valid while other providers' buffers
// are added, since map nodes don't move. A key may have up to 511 characters plus the terminator.
AISettingsDialog::KeyBuffer& AISettingsDialog::keyBuffer(const std::string& id) {
  const auto [found, added] = keyBuffers.try_emplace(id);
  if (added) found->second.fill('\0');
  return found->second;
}

// Looks up without inserting; an empty result means there is no status, and drawProviderTab() then
// draws no status line.
std::string AISettingsDialog::getKeyStatus(const std::string& id) const {
  const auto found = keyStatus.find(id);
  return found == keyStatus.end() ? std::string() : found->second;
}

void AISettingsDialog::clearKeyBuffers() {
  // Zeroed whole: a typed key must leave no bytes behind.
  for (auto& entry : keyBuffers) std::fill(entry.second.begin(), entry.second.end(), '\0');
}

void AISettingsDialog::show() {
  notLoggedIn = !AuthenticationManager::getInstance().isAuthenticated();
  AIChatService& service = AIChatService::getInstance();
  prefs = service.loadPrefs();
  clearKeyBuffers();
  keyStatus.clear();
  savingKey.clear();
  isOpen = true;
  openRequested = true;
  // An auto-resized window knows its size only after its first frame, so centring is repeated on a
  // second one. After that the position is left alone and the user can drag the window.
  centerFrames = 2;
  if (notLoggedIn) return;
  providersLoaded = false;
  loadingProviders = true;
  service.fetchProviders([this, token = alive](bool ok, const nlohmann::json& providers, const std::string&) {
    if (!*token) return;
    // Cleared before the check of ok: after a failure both flags are false, which draw() shows as
    // "Could not load providers."
    loadingProviders = false;
    if (!ok) return;
    providerCatalogue = providers;
    providersLoaded = true;
    keyFocus.request();
    openSection.clear();
    // Only the first usable entry matters here: it becomes the section open on mobile. With none,
    // openSection stays empty.
    for (const nlohmann::json* entry : usableEntries()) {
      openSection = ProviderCatalogue::text(*entry, "id");
      break;
    }
  });
}

// The pointers refer into providerCatalogue and dangle once it is replaced, so callers collect
// them afresh instead of keeping them.
std::vector<const nlohmann::json*> AISettingsDialog::usableEntries() const {
  std::vector<const nlohmann::json*> entries;
  if (!providerCatalogue.is_array()) return entries;
  for (const nlohmann::json& entry : providerCatalogue) {
    if (!entry.is_object()) continue;
    if (ProviderCatalogue::isUsable(entry)) {
      entries.push_back(&entry);
    } else {
      ProviderCatalogue::reportUnusable(entry, reportedEntries);
    }
  }
  return entries;
}

const nlohmann::json* AISettingsDialog::findProvider(const std::string& id) const {
  return ProviderCatalogue::find(providerCatalogue, id);
}

void AISettingsDialog::draw(const Ogre::RenderTargetViewportEvent&) {
  DialogFrame::guarded("AISettingsDialog::draw", [this] {
    if (!isOpen) {
      // Escape or the close control cleared the flag: no modal may stay.
      clearKeyBuffers();
      ModalQueue::close(kTitle);
      return;
    }
    const bool mobile = isMobileMode();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    float w = display.x;
    int flags = ImGuiWindowFlags_NoResize;
    ModalQueue::openWhenDue(kTitle, openRequested);
    if (mobile) {
      ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
      ImGui::SetNextWindowSize(display, ImGuiCond_Always);
    } else {
      w = DialogFrame::scaled(800.0f);
      if (centerFrames > 0) {
        ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        --centerFrames;
      }
      ImGui::SetNextWindowSizeConstraints(ImVec2(w, 0), ImVec2(FLT_MAX, FLT_MAX));
      flags |= ImGuiWindowFlags_AlwaysAutoResize;
    }
    if (!beginPopupModal(kTitle, &isOpen, flags)) return;
    DialogFrame::dimBackground();
    // Wrap positions are window-local x coordinates, hence the cursor's start plus the width.
    const float wrapX = ImGui::GetCursorPosX() + w;
    if (notLoggedIn) {
      wrappedText(ImVec4(1.0f, 0.6f, 0.3f, 1.0f), "Please log in first to set up your AI API keys.", wrapX);
    } else if (providersLoaded && mobile) {
      const ImGuiStyle& style = ImGui::GetStyle();
      // A negative height leaves that much room below the scroll area for the separator and Close.
      // With spacing 4 and a frame height of 20 that is 2 * 4 + 24 = 32 px.
      scrollManager.beginScroll("##aiBody", ImVec2(0, -(2 * style.ItemSpacing.y + ImGui::GetFrameHeightWithSpacing())),
                                0, true, nullptr, nullptr);
      contentWidth = ImGui::GetContentRegionAvail().x;
      drawContent(contentWidth + ImGui::GetCursorPosX());
      scrollManager.endScroll();
    } else if (providersLoaded) {
      contentWidth = w;
      drawContent(wrapX);
    } else {
      ImGui::TextDisabled("%s", loadingProviders ? "Loading providers..." : "Could not load providers.");
    }
    ImGui::Separator();
    if (RecordedWidgets::button("Close")) {
      clearKeyBuffers();
      isOpen = false;
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  });
}

void AISettingsDialog::drawContent(float wrapX) {
  ImGui::Spacing();
  ImGui::PushTextWrapPos(wrapX);
  ImGui::TextUnformatted(
      "Connect one or more AI providers using your own API keys (BYOK) \xE2\x80\x94 you're billed on your own "
      "account, not Zorvane3D.");
  ImGui::PopTextWrapPos();
  wrappedText(kGrey,
                  "Each key is sent to the Zorvane3D service to be checked; the service keeps it and this device "
                  "keeps a key reference. Keys are used only to call the AI on your behalf.",
                  wrapX);
  ImGui::Spacing();
  const std::vector<const nlohmann::json*> entries = usableEntries();
  if (isMobileMode()) {
    // openSection alone decides which header is open, so at most one stays open. With "beta" open,
    // a click on alpha's header sets "alpha", and beta is forced shut when next drawn; a click on
    // the open header empties openSection.
    const auto header = [this](const std::string& label, const std::string& key) {
      ImGui::SetNextItemOpen(openSection == key, ImGuiCond_Always);
      const bool expanded = RecordedWidgets::collapsingHeader(label.c_str());
      if (ImGui::IsItemToggledOpen()) openSection = expanded ? key : std::string();
      return expanded;
    };
    for (const nlohmann::json* entry : entries) {
      const std::string id = ProviderCatalogue::text(*entry, "id");
      // ImGui takes the identity from the part after ###, so the header remains the same item when
      // its title gains "  [set]".
      if (header(sectionTitle(*entry) + "###acc_" + id, id)) {
        drawProviderTab(*entry, wrapX);
        ImGui::Spacing();
      }
    }
    ImGui::Spacing();
    if (header("Priority & Models###accPriority", "##priority")) drawPriorityTab(wrapX);
    ImGui::Spacing();
    if (header("General###accGeneral", "##general")) drawGeneralTab(wrapX);
    return;
  }
  if (!ImGui::BeginTabBar("##aiTop")) return;
  if (RecordedWidgets::tabItem("API Keys")) {
    if (ImGui::BeginTabBar("##aiProviderTabs")) {
      for (const nlohmann::json* entry : entries) {
        // The ### part keeps the tab's identity, and so its selection, when saving or clearing a
        // key changes the title.
        const std::string label = sectionTitle(*entry) + "###tab_" + ProviderCatalogue::text(*entry, "id");
        if (RecordedWidgets::tabItem(label.c_str())) {
          drawProviderTab(*entry, wrapX);
          ImGui::EndTabItem();
        }
      }
      ImGui::EndTabBar();
    }
    ImGui::EndTabItem();
  }
  if (RecordedWidgets::tabItem("Priority & Models")) {
    drawPriorityTab(wrapX);
    ImGui::EndTabItem();
  }
  if (RecordedWidgets::tabItem("General")) {
    drawGeneralTab(wrapX);
    ImGui::EndTabItem();
  }
  ImGui::EndTabBar();
}

// A provider labelled Alpha with free_tier true and a stored key gives "Alpha (Free tier)  [set]".
std::string AISettingsDialog::sectionTitle(const nlohmann::json& entry) const {
  const std::string id = ProviderCatalogue::text(entry, "id");
  std::string title = ProviderCatalogue::text(entry, "label", id);
  if (entry.value("free_tier", false)) title += " (Free tier)";
  if (AIChatService::getInstance().hasKey(id)) title += "  [set]";
  return title;
}

// Falls back to the id, so a configured provider that the catalogue lacks still has a name in the
// priority list.
std::string AISettingsDialog::labelOf(const std::string& id) const {
  const nlohmann::json* entry = findProvider(id);
  return entry ? ProviderCatalogue::text(*entry, "label", id) : id;
}

}  // namespace Zorvane3D
