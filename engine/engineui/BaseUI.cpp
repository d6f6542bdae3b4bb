#include "engine/engineui/BaseUI.h"

#include "engine/app/Common.h"
#include "engine/app/ZrvEventManager.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/engineui/MobileInput.h"
#include "engine/engineui/ModalFit.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/TouchScrollHelper.h"

#include <OgreOverlayManager.h>
#include <imgui_internal.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace Zorvane3D {

namespace {

// Name to panel; the panels are not owned. Made on first use, so a panel
// constructed during static initialisation finds it, and it outlives such
// a panel.
std::unordered_map<std::string, BaseUI*>& registry() {
  static std::unordered_map<std::string, BaseUI*> panels;
  return panels;
}

// ImGui::BeginPopupModal, except for its close button: ImGui's modal ends
// itself in the frame the button is clicked and answers that it is not
// shown, so a dialog that handles its closing while shown (its buttons,
// Escape) never learns of the click and opens its popup again. Here the
// click clears `*open` with the popup still shown in this frame, as Escape
// does, and the popup closes at the next call. A popup called with `*open`
// false already closes as ImGui's does.
bool beginModalKeptThroughItsCloseButton(const char* name, bool* open, int flags) {
  if (!open || !*open) return ImGui::BeginPopupModal(name, open, flags);
  ImGuiContext& g = *ImGui::GetCurrentContext();
  if (!ImGui::IsPopupOpen(g.CurrentWindow->GetID(name), ImGuiPopupFlags_None)) {
    // As Begin would, the next window's settings are used up.
    g.NextWindowData.ClearFlags();
    return false;
  }
  if ((g.NextWindowData.Flags & ImGuiNextWindowDataFlags_HasPos) == 0) {
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_FirstUseEver, ImVec2(0.5f, 0.5f));
  }
  if (ImGui::Begin(name, open, flags | ImGuiWindowFlags_Popup | ImGuiWindowFlags_Modal | ImGuiWindowFlags_NoCollapse)) {
    return true;
  }
  // Clipped whole (a display of no size): ended, still open.
  ImGui::EndPopup();
  return false;
}

// Whether a list opened from inside `modal` (a combo's, a menu) was drawn
// last frame. Asked before this frame draws it: ImGui's keyboard navigation
// closes an open list on Escape as the frame begins, so by now it may be
// gone from the popup stack. A modal over this one is not a list: focus
// decides for it.
bool hadListAbove(const ImGuiWindow* modal) {
  for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    if (window == modal || !window->WasActive || !(window->Flags & ImGuiWindowFlags_Popup) ||
        (window->Flags & ImGuiWindowFlags_Modal)) {
      continue;
    }
    if (window->ParentWindow && window->ParentWindow->RootWindow == modal) return true;
  }
  return false;
}

// The fade runs from full to none in 0.2 s.
constexpr float fadePerSecond = 5.0f;
// How long the bar stays after the last scrolling activity.
constexpr float scrollbarHoldSeconds = 1.0f;

}  // namespace

BaseUI::BaseUI(std::string panelName) : name(std::move(panelName)) { registry().try_emplace(name, this); }

BaseUI::~BaseUI() {
  auto& panels = registry();
  if (const auto entry = panels.find(name); entry != panels.end() && entry->second == this) panels.erase(entry);
  // The bus belongs to the process, so it is still there when the engine
  // has gone before the panel.
  if (mcpGameXmlLoadedListenerId != -1) {
    ZrvEventManager::getInstance()->unregisterCallback(ZrvEventEnum::GameXmlApplied, mcpGameXmlLoadedListenerId);
  }
}

BaseUI* BaseUI::getElementByName(const std::string& name) {
  const auto& panels = registry();
  const auto entry = panels.find(name);
  return entry == panels.end() ? nullptr : entry->second;
}

Ogre::RenderWindow* BaseUI::getWindow() { return Common::window; }

void BaseUI::calculateSize() { size = ImGui::GetWindowSize(); }

bool BaseUI::isMobileMode() const { return MobileInput::isMobileMode(); }

float BaseUI::uiScale() {
  const Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
  const float ratio = overlays ? overlays->getPixelRatio() : 1.0f;
  return ratio > 1.0f ? ratio : 1.0f;
}

void BaseUI::updateScrollbarVisibility(bool active) {
  const auto now = static_cast<float>(ImGui::GetTime());
  if (!isMobileMode()) {
    scrollbarVisible = true;
    scrollbarAlpha = 1.0f;
    return;
  }
  float target = 1.0f;
  if (active) {
    scrollbarVisible = true;
    lastScrollActivityTime = now;
  } else if (!scrollbarVisible) {
    target = 0.0f;
  } else if (now - lastScrollActivityTime > scrollbarHoldSeconds) {
    scrollbarVisible = false;
    target = 0.0f;
  }
  const float step = fadePerSecond * ImGui::GetIO().DeltaTime;
  scrollbarAlpha = scrollbarAlpha < target ? std::min(target, scrollbarAlpha + step)
                                           : std::max(target, scrollbarAlpha - step);
}

bool BaseUI::updateAndGetScrollbarState(const TouchScrollHelper& region, BaseUI* panel) {
  if (!panel) return true;
  panel->updateScrollbarVisibility(region.isScrolling || region.momentumActive);
  return panel->scrollbarVisible;
}

float BaseUI::getScrollbarAlphaFromPanel(const BaseUI* panel) { return panel ? panel->scrollbarAlpha : 1.0f; }

bool BaseUI::tabButton(const char* label, bool selected, const ImVec2& buttonSize) {
  ImGui::PushStyleColor(ImGuiCol_Button, selected ? ImVec4(0.6f, 0.6f, 0.6f, 0.9f) : ImVec4(0.3f, 0.3f, 0.3f, 0.8f));
  ImGui::PushStyleColor(ImGuiCol_Text, selected ? ImVec4(0.0f, 0.0f, 0.0f, 1.0f) : ImVec4(0.8f, 0.8f, 0.8f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.5f, 0.5f, 0.5f, 0.9f));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.4f, 0.4f, 0.4f, 1.0f));
  const bool clicked = RecordedWidgets::button(label, buttonSize);
  ImGui::PopStyleColor(4);
  return clicked;
}

void BaseUI::syncMcpGameXmlLoadedListener(bool active, std::function<void()> onLoaded) {
  const bool listening = mcpGameXmlLoadedListenerId != -1;
  if (active && !listening) {
    // The listener holds the callback, never the panel.
    mcpGameXmlLoadedListenerId = ZrvEventManager::getInstance()->addEventListener(
        ZrvEventEnum::GameXmlApplied,
        [callback = std::move(onLoaded)](std::shared_ptr<ZrvEvent>) {
          if (callback) callback();
        },
        ZrvListenerMode::Always);
  } else if (!active && listening) {
    ZrvEventManager::getInstance()->unregisterCallback(ZrvEventEnum::GameXmlApplied, mcpGameXmlLoadedListenerId);
    mcpGameXmlLoadedListenerId = -1;
  }
}

bool BaseUI::beginPopupModal(const char* name, bool* open, int flags) {
  ModalFit::fitNext(name);
  const bool shown = beginModalKeptThroughItsCloseButton(name, open, flags);
  // One Escape cancels, whatever has the keyboard: the field in use lets go
  // of it at once, so it neither reverts its text with this Escape nor asks
  // for a second one. Only the focused modal closes: one opened from inside
  // another (an editor on top of a picker) takes Escape from the one below.
  // A list that was open (a combo's) takes the Escape: ImGui's keyboard
  // navigation closed it as the frame began, and focus is back here.
  if (open && shown && *open &&
      ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows | ImGuiFocusedFlags_NoPopupHierarchy) &&
      ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) && !hadListAbove(ImGui::GetCurrentWindow())) {
    *open = false;
    if (ImGui::GetActiveID() != 0) ImGui::ClearActiveID();
  }
  return shown;
}

bool BaseUI::inputText(const char* label, char* buffer, std::size_t bufferSize,
                       std::function<void(const std::string&)> onChange, const char* hint, bool numericOnly,
                       int flags) {
  return MobileInput::inputText(Zorvane3DEngine::getEngine(), label, buffer, bufferSize, std::move(onChange), hint,
                                numericOnly, flags, lifetime);
}

bool BaseUI::inputTextMultiline(const char* label, char* buffer, std::size_t bufferSize, const ImVec2& boxSize,
                                std::function<void(const std::string&)> onChange, int flags) {
  return MobileInput::inputTextMultiline(Zorvane3DEngine::getEngine(), label, buffer, bufferSize, boxSize,
                                         std::move(onChange), flags, lifetime);
}

bool BaseUI::inputTextMultiline(const char* label, std::vector<char>& buffer, const ImVec2& boxSize,
                                std::function<void(const std::string&)> onChange, int flags) {
  return MobileInput::inputTextMultiline(Zorvane3DEngine::getEngine(), label, buffer, boxSize, std::move(onChange),
                                         flags, lifetime);
}

bool BaseUI::inputInt(const char* label, int* value, std::function<void()> onChange) {
  return MobileInput::inputInt(Zorvane3DEngine::getEngine(), label, value, std::move(onChange), lifetime);
}

void BaseUI::recoverImGuiStack() {
  if (ImGui::GetCurrentContext() && ImGui::GetCurrentContext()->WithinFrameScope) {
    ImGui::ErrorCheckEndFrameRecover(nullptr);
  }
}

void BaseUI::recoverImGuiWindowsTo(int depth) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  while (g.CurrentWindowStack.Size > depth) {
    ImGui::ErrorCheckEndWindowRecover(nullptr);
    if (g.CurrentWindow->Flags & ImGuiWindowFlags_ChildWindow) {
      ImGui::EndChild();
    } else {
      ImGui::End();
    }
  }
}

}  // namespace Zorvane3D
