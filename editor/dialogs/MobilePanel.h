#pragma once

#include "editor/attributes/AttributesMobileHost.h"
#include "editor/blocks/BlockWorkflowHost.h"
#include "engine/engineui/BaseUI.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Zorvane3D {

class BlocksPalette;

// The one panel of the touch layout ("mobilePanel", ImGui window
// "MobilePanel", the name the block tree looks for): tabs that host the
// block tree, the asset library, the properties and the AI chat. In
// portrait it lies along the bottom right of the blocks palette, in
// landscape along the left below the top bars. It collapses to a 40-pixel
// strip, and the user resizes it by dragging its free edge (the top one in
// portrait, the right one in landscape); the dragged fraction of the window
// holds until the editor exits. Each frame it also places the on-screen
// keyboard beside the palette and tells the engine how much of the window
// it covers. Main thread, inside the ImGui frame.
class MobilePanel : public BaseUI, public BlockWorkflowHost, public AttributesMobileHost {
 public:
  // The value is also the tab's place in the tab row.
  enum class MobileTab : std::int32_t { Workflow = 0, Assets = 1, Properties = 2, AI = 3 };

  explicit MobilePanel(std::string name);

  // Finds the top bar and the tabs, and sizes the panel from the window.
  void init() override;
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  // What a tab shows, drawn inside the panel's window. The hosted panels
  // live in libraries that link this one, so the UI root hands their
  // content in as functions; a tab without one stays empty.
  void setTabContent(MobileTab tab, std::function<void()> drawContent);
  // The palette at the panel's left: its width is the panel's left edge.
  void setBlocksPalette(std::shared_ptr<BlocksPalette> palette);

  bool isWorkflowTabActive() const override { return currentTab == MobileTab::Workflow; }
  // The block tree's scale, as the Workflow panel gives it.
  float getCurrentDpiScale() const override;
  // Bring their tab forward and expand the panel; nothing while that tab
  // has no content. The palette and the keyboard stay as they are.
  void switchToPropertiesTab() override;
  void switchToWorkflowTab();

  MobileTab getCurrentTab() const { return currentTab; }
  bool isCollapsed() const { return collapsed; }
  // Collapsing hides a shown keyboard.
  void setCollapsed(bool value);
  void toggleCollapsed() { setCollapsed(!collapsed); }
  float getCurrentHeight() const { return collapsed ? collapsedHeight : expandedHeight; }

  // The user's resizing, shared by every panel until the process ends: the
  // height as a fraction of the window's in portrait, the width in
  // landscape.
  static float getUserHeightRatio() { return userHeightRatio; }
  static float getUserWidthRatio() { return userWidthRatio; }
  // Back to the fractions a new editor starts with (test programs run
  // editor after editor in one process).
  static void resetUserRatios();

 private:
  struct Layout {
    bool landscape = false;
    float paletteWidth = 0.0f;
    float top = 0.0f;
    ImVec2 pos;
    ImVec2 size;
    // The tallest portrait panel: its top stays below the top bars.
    float maxHeight = 0.0f;
    ImVec2 window;
  };

  // The render window's size, else ImGui's display.
  static ImVec2 windowSize();
  Layout layout() const;
  float topOffset() const;
  void placeKeyboard(const Layout& at) const;
  void writeInsets(const Layout& at) const;
  void drawWindow(const Layout& at);
  void drawInside(const Layout& at);
  void captureUserResize(const Layout& at) const;
  void drawCollapseToggle(bool landscape);
  void drawTabButtons();
  bool drawTabButton(const char* label, MobileTab tab, float width);
  void onTabClicked(MobileTab tab);
  void drawTabContent();
  void hideKeyboard() const;
  bool hasContent(MobileTab tab) const { return static_cast<bool>(contents[static_cast<std::size_t>(tab)]); }

  BaseUI* topBar = nullptr;
  BaseUI* tabs = nullptr;
  std::shared_ptr<BlocksPalette> blocksPalette;
  std::array<std::function<void()>, 4> contents;
  MobileTab currentTab = MobileTab::Workflow;
  bool collapsed = false;
  float expandedHeight = 400.0f;
  float collapsedHeight = 40.0f;
  // Caps the keyboard's width in landscape.
  float expandedWidth = 0.0f;
  float collapsedWidth = 40.0f;

  static inline float userHeightRatio = 0.45f;
  static inline float userWidthRatio = 0.5f;
};

}  // namespace Zorvane3D
