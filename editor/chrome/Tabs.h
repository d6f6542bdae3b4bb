#pragma once

#include "engine/engineui/BaseUI.h"

#include <functional>
#include <string>

namespace Zorvane3D {

// The "Scene" and "Source" tab strip under the top bar ("tabs") and the
// window of the active tab: the Scene tab holds the workflow panel and the
// bottom bar, the Source tab the source view. A change of tab is asked of
// the callback first; a refused change keeps the tab. Main thread only.
class Tabs : public BaseUI {
 public:
  explicit Tabs(std::string name);

  void init() override;
  // A failure inside the strip or its content is logged and ends the
  // strip's drawing for the frame, on balanced ImGui stacks.
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  // Asked with the other tab's name before switching; false keeps the tab.
  void setTabOnChangeCallback(std::function<bool(std::string)> callback) { onTabChange = std::move(callback); }
  const char* getActiveTab() const { return activeTab; }
  // Brings "Scene" or "Source" forward as a click on its tab would, asking
  // the callback first; false when it refused.
  bool selectTab(const std::string& name);

 private:
  void drawTab(const Ogre::RenderTargetViewportEvent& event, const char* name,
               const std::function<void(const Ogre::RenderTargetViewportEvent&)>& content,
               const std::function<void()>& onSelected);
  void drawScene(const Ogre::RenderTargetViewportEvent& event);
  void drawSource(const Ogre::RenderTargetViewportEvent& event);

  BaseUI* topBar = nullptr;
  BaseUI* workflow = nullptr;
  BaseUI* bottomBar = nullptr;
  BaseUI* sourceEditor = nullptr;
  const char* activeTab;
  std::function<bool(std::string)> onTabChange;
};

}  // namespace Zorvane3D
