/*
 * Draws the tab strip and the active tab's content inside one ImGui window, which the content
 * resizes to suit itself. A click and a call from outside both go through selectTab, so the change
 * callback is asked either way. init looks up the neighbouring elements by name, and drawing
 * passes over those that are null.
 */
#include "editor/chrome/Tabs.h"

#include "utils/core/ZrvGuarded.h"

#include <OgreRenderWindow.h>
#include <imgui_internal.h>

#include <cstring>
#include <functional>
#include <utility>

namespace Zorvane3D {

namespace {

constexpr const char* kScene = "Scene";
constexpr const char* kSource = "Source";

// The render window's size; ImGui's display without one (tests).
ImVec2 displaySize() { return ImGui::GetIO().DisplaySize; }

}  // namespace

Tabs::Tabs(std::string name) : BaseUI(std::move(name)), activeTab(kScene) {}

void Tabs::init() {
  BaseUI::init();
  workflow = getElementByName("workflow");
  topBar = getElementByName("topBar");
  bottomBar = getElementByName("bottomBar");
  sourceEditor = getElementByName("sourceEditor");
}

void Tabs::draw(const Ogre::RenderTargetViewportEvent& event) {
  const float s = uiScale();
  const ImVec2 minimum = isMobileMode() ? ImVec2(50.0f, 50.0f) : ImVec2(25.0f * s, 25.0f * s);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, minimum);
  // Over the top bar's last pixel row, so no seam shows between them.
  const float top = topBar ? topBar->getSize().y : 0.0f;
  ImGui::SetNextWindowPos(ImVec2(0.0f, top - 1.0f), ImGuiCond_Always);
  ImGui::Begin("Tabs", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings);
  // Taken after Begin, so the depth includes this window: recovery stops at it, and the End below
  // still has its window to close.
  const int depth = ImGui::GetCurrentContext()->CurrentWindowStack.Size;
  const bool drawn = guarded("Tabs::draw", [&] {
    drawTab(event, kScene, [this](const Ogre::RenderTargetViewportEvent& e) { drawScene(e); }, nullptr);
    drawTab(event, kSource, [this](const Ogre::RenderTargetViewportEvent& e) { drawSource(e); }, nullptr);
    calculateSize();
  });
  // The windows the content left open go with what they pushed.
  if (!drawn) recoverImGuiWindowsTo(depth);
  ImGui::End();
  ImGui::PopStyleVar();
}

bool Tabs::selectTab(const std::string& name) {
  // A name other than "Source" means Scene. `activeTab` thus points only at the two constants,
  // never into the caller's string.
  const char* target = name == kSource ? kSource : kScene;
  // Choosing the tab already in front succeeds without asking the callback.
  if (std::strcmp(activeTab, target) == 0) return true;
  if (onTabChange && !onTabChange(std::string(target))) return false;
  activeTab = target;
  return true;
}

void Tabs::drawTab(const Ogre::RenderTargetViewportEvent& event, const char* name,
                   const std::function<void(const Ogre::RenderTargetViewportEvent&)>& content,
                   const std::function<void()>& onSelected) {
  const bool active = std::strcmp(activeTab, name) == 0;
  if (tabButton(name, active, ImVec2(0.0f, 0.0f)) && selectTab(name) && onSelected) onSelected();
  // Compared afresh rather than through `active`, since the click above may have changed the tab:
  // the newly chosen content then shows in this same frame.
  if (std::strcmp(activeTab, name) == 0) content(event);
  ImGui::SameLine();
}

void Tabs::drawScene(const Ogre::RenderTargetViewportEvent& event) {
  const float height = isMobileMode() ? 64.0f : 32.0f * uiScale();
  const Ogre::RenderWindow* window = getWindow();
  const float width = window ? static_cast<float>(window->getWidth()) : displaySize().x;
  ImGui::SetWindowSize(ImVec2(width, height));
  // Hidden from the View menu, each still draws: it leaves its space itself.
  if (workflow) workflow->draw(event);
  if (bottomBar) bottomBar->draw(event);
}


void Tabs::drawSource(const Ogre::RenderTargetViewportEvent& event) {
  const Ogre::RenderWindow* window = getWindow();
  const float width = window ? static_cast<float>(window->getWidth()) : displaySize().x;
  const float height = window ? static_cast<float>(window->getHeight()) : displaySize().y;
  const float top = topBar ? topBar->getSize().y : 0.0f;
  // Everything below the top bar.
  ImGui::SetWindowSize(ImVec2(width, height - top + 1.0f));
  if (sourceEditor) sourceEditor->draw(event);
}

}  // namespace Zorvane3D
