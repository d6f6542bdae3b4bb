/*
 * Draws the bar as one ImGui window per frame. draw() places and opens the window, then runs
 * drawContent() under a guard, so that a failure halfway can be unwound to balanced stacks.
 * drawContent() lays out title, menu and account buttons and ends with calculateSize(), while the
 * bar is still the current window. The menu is looked up in init(), and until then the bar draws
 * without it.
 */
#include "editor/chrome/TopBar.h"

#include "engine/engineui/RecordedWidgets.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/core/ZrvGuarded.h"

#include <OgreRenderWindow.h>
#include <imgui_internal.h>

#include <utility>

namespace Zorvane3D {

TopBar::TopBar(std::string name) : TopBar(std::move(name), AuthenticationManager::getInstance()) {}

TopBar::TopBar(std::string name, AuthenticationManager& account) : BaseUI(std::move(name)), account(account) {}

void TopBar::init() {
  BaseUI::init();
  menu = getElementByName("menu");
}

void TopBar::setProjectTitle(const std::string& title) { projectTitle = title.empty() ? "Untitled" : title; }

void TopBar::draw(const Ogre::RenderTargetViewportEvent& event) {
  const float s = uiScale();
  const Ogre::RenderWindow* window = getWindow();
  const float width = window ? static_cast<float>(window->getWidth()) : ImGui::GetIO().DisplaySize.x;
  if (isMobileMode()) {
    // The top-left corner is the menu's hamburger button.
    ImGui::SetNextWindowPos(ImVec2(26.0f * s, 0.0f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(width - 26.0f * s, 25.0f * s), ImGuiCond_Always);
  } else {
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(width, (compact ? 30.0f : 55.0f) * s), ImGuiCond_Always);
  }
  // The mobile bar is lower than ImGui's smallest window.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1.0f, 1.0f));
  ImGui::Begin("TopBar", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings);
  // Taken after Begin, so it counts the bar itself. With one window open before, depth is 2 and
  // the recovery below goes back to 1, closing the bar too.
  const int depth = ImGui::GetCurrentContext()->CurrentWindowStack.Size;
  // For the windows begun inside the bar (the menu's child window).
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  if (guarded("TopBar::draw", [&] { drawContent(event); })) {
    ImGui::PopStyleVar();
    ImGui::End();
  } else {
    // The menu's child window, its open menus and the bar itself, with
    // what each pushed.
    recoverImGuiWindowsTo(depth - 1);
  }
  // Pops the minimum size, which was pushed before Begin and so outlives the window on both paths.
  ImGui::PopStyleVar();
}

void TopBar::drawContent(const Ogre::RenderTargetViewportEvent& event) {
  // Mobile mode ignores compact. The size is recorded on this path too, so that it follows the
  // lower bar.
  if (compact && !isMobileMode()) {
    if (menu) menu->draw(event);
    calculateSize();
    return;
  }
  const std::string title = projectTitle + " - Zorvane3D";
  ImGui::TextColored(ImVec4(0.8f, 0.8f, 0.8f, 1.0f), "%s", title.c_str());
  if (menu) menu->draw(event);
  drawRightButtons();
  calculateSize();
}

void TopBar::drawRightButtons() {
  // Read once, so the label, the name and the callback chosen after a click agree within the
  // frame.
  const bool signedIn = account.isAuthenticated();
  ImGui::SetCursorPosY(5.0f);
  const char* label = signedIn ? "Sign Out" : "Sign In";
  const float buttonWidth = ImGui::CalcTextSize(label).x + 20.0f;
  std::string name = signedIn ? account.getUsername() : std::string();
  if (name.empty()) name = "Guest";
  // What is left after the name, the 15 gap, the button and a margin of 12. With 800 available, a
  // name of 35 and a button of 69, the spacer is 800 - 131 = 669.
  const float space = ImGui::GetContentRegionAvail().x - (ImGui::CalcTextSize(name.c_str()).x + 15.0f + buttonWidth + 12.0f);
  if (space > 0.0f) {
    ImGui::Dummy(ImVec2(space, 0.0f));
    ImGui::SameLine();
  }
  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(ImVec4(1.0f, 1.0f, 1.0f, 1.0f), "%s", name.c_str());
  ImGui::SameLine(0.0f, 15.0f);
  if (!RecordedWidgets::button(label, ImVec2(buttonWidth, 0.0f))) return;
  // A copy: the callback may replace itself.
  const std::function<void()> callback = signedIn ? onLogout : onLogin;
  if (callback) callback();
}

}  // namespace Zorvane3D
