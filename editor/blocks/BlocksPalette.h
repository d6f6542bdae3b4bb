#pragma once

#include "engine/engineui/BaseUI.h"
#include "engine/engineui/MobileScrollManager.h"

#include <imgui.h>
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zorvane3D {

class BlockTemplate;
class BlockWorkflowHost;
class CodeSchema;
class Workflow;
class Zorvane3DEngine;

// The palette ("blocksPalette"): one draggable template per command of the
// code schema, grouped by the schema's categories. On the desktop a column
// at the left edge below the top bar and the tabs, with a collapse toggle,
// a search box, a category dropdown and the template list; on a touch
// device an expanded palette behind a round "+" button. The Workflow and
// the bottom bar lay themselves out beside `getWidth`. Main thread, inside
// the ImGui frame.
class BlocksPalette : public BaseUI, public std::enable_shared_from_this<BlocksPalette> {
 public:
  explicit BlocksPalette(std::string name);
  ~BlocksPalette() override;

  void init() override;
  // Hidden (desktop only), it draws nothing and is 0 wide.
  void draw(const Ogre::RenderTargetViewportEvent& event) override;
  // Whether the View menu hides the palette; the UI root says so each frame.
  void setHidden(bool value) { hidden = value; }

  void loadCategoriesAndBlocks();
  void filterBlocksByCategory();
  void setSelectedCategory(const std::string& category);
  const std::string& getSelectedCategory() const { return selectedCategory; }
  static ImVec4 getCategoryColor(const pugi::xml_node& category);
  float getWidth() const;
  float getDpiScale() const { return dpiScale; }
  void setCollapsed(bool value) { collapsed = value; }
  void toggleCollapsed() { collapsed = !collapsed; }
  bool isCollapsed() const { return collapsed; }
  void setWorkflow(Workflow* panel) { workflow = panel; }
  // What the palette needs of the mobile panel: whether its Workflow tab
  // shows.
  void setMobilePanel(BlockWorkflowHost* panel) { mobilePanel = panel; }
  void hideForPropertiesTab();
  void restoreForWorkflowTab();
  bool isMobileExpanded() const { return mobileExpanded; }
  void setMobileExpanded(bool value) { mobileExpanded = value; }
  bool isPinned() const { return pinned; }
  void drawMobileFabOverlay();
  void checkMobileClickOutside();

  void setSearchText(const std::string& text);
  const std::vector<std::shared_ptr<BlockTemplate>>& getVisibleTemplates() const { return visibleTemplates; }
  // The visible templates the search text lets through, in list order (all
  // of them on a touch device, where the list is not searched).
  std::vector<std::shared_ptr<BlockTemplate>> getListedTemplates() const;
  const std::vector<pugi::xml_node>& getCategories() const { return categories; }

 private:
  void drawCollapseToggle();
  void drawCategoryTabs();
  void drawMobileCategoryTabs();
  void drawCategoryDropdown(const char* id, float width, float popupHeight);
  void drawBlocksList();
  void drawMobileFab();
  void drawPinButton(float size);
  void drawCloseButton(float size);
  void drawMobileExpandedPalette();
  bool drawIconButton(const char* label, float size, ImVec4 color, ImVec4 hovered, ImVec4 active);
  bool mobileWorkflowShown() const;
  float scale() const { return dpiScale > 1.0f ? dpiScale : 1.0f; }
  float topOffset() const;
  ImVec4 selectedCategoryColor() const;

  Zorvane3DEngine* engine = nullptr;
  std::shared_ptr<CodeSchema> codeSchema;
  Workflow* workflow = nullptr;
  BlockWorkflowHost* mobilePanel = nullptr;
  BaseUI* tabsElement = nullptr;
  BaseUI* topBarElement = nullptr;
  bool collapsed = false;
  bool mobileExpanded = false;
  bool pinned = false;
  bool hiddenForPropertiesTab = false;
  float dpiScale = 1.0f;
  std::string selectedCategory = "All";
  char searchBuffer[256] = {};
  MobileScrollManager scrollManager;
  std::vector<pugi::xml_node> categories;
  std::vector<std::shared_ptr<BlockTemplate>> visibleTemplates;
  std::unordered_map<std::string, std::vector<std::shared_ptr<BlockTemplate>>> templatesByCategory;
  bool hidden = false;
};

}  // namespace Zorvane3D
