#pragma once

#include "engine/engineui/BaseUI.h"
#include "engine/engineui/MobileScrollManager.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zorvane3D {

class AddLevelDialog;

// The editor's main menu ("menu"): the callbacks its rows fire, the row tree
// (rebuilt for every drawing, never kept) and its two forms: a menu bar in a
// thin child window of the top bar, and in the mobile layout a hamburger
// button with a panel that slides down, with touch-sized rows and
// expandable submenus. Unset callbacks leave their rows inert and their
// queries at their defaults. Main thread only.
class Menu : public BaseUI {
 public:
  // One row of the tree. Copying copies the closures and, recursively, the
  // children. The closures capture the menu, which must outlive the tree.
  struct MenuItem {
    std::string label;
    std::function<void()> action;
    std::vector<MenuItem> children;
    bool isSeparator = false;
    std::function<bool()> isChecked;
    std::function<bool()> isDisabled;
    // The label's colour while the row is enabled.
    std::function<ImVec4()> color;

    MenuItem(const std::string& label, std::vector<MenuItem> children);
    MenuItem(const std::string& label, std::function<void()> action);
    MenuItem(const std::string& label, std::function<void()> action, std::function<bool()> isChecked);
    static MenuItem Separator();
    MenuItem& withColor(const ImVec4& colour);

   private:
    MenuItem() = default;
  };

  struct SubmenuAnimationState {
    bool isOpen = false;
    bool targetOpen = false;
    float elapsed = 0.0f;
  };

  enum EaseType { Linear = 0, EaseInQuad = 1, EaseOutQuad = 2, EaseInOutQuad = 3, EaseOutBack = 4, EaseInOutBack = 5 };

  static constexpr float ANIMATION_DURATION = 0.3f;
  // A leaf with this label stands for the list of levels.
  static constexpr const char* LEVEL_PLACEHOLDER = "[Dynamic Levels]";

  explicit Menu(std::string name);

  // Finds the add-level dialog ("addLevelDialog") that "Add Level..." opens.
  void init() override;

  // The menu bar, or in the mobile layout the hamburger button and the
  // sliding panel; called by the top bar inside its window.
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  // The six top menus, File, Edit, Project, View, Settings and Help, built
  // afresh; refreshes the four values the rows read as cached.
  std::vector<MenuItem> getMenuMetadata();
  // Builds the tree and draws its top rows in the current layout's form.
  void renderMenuItems();
  void drawSingleMenuItem(const MenuItem& item, bool menuBarForm, int depth);
  // Estimated mobile height of a row with its visible children, and of the
  // whole mobile content (cached until a submenu toggles or settles).
  float calculateSubmenuHeight(const MenuItem& item, int depth) const;
  float calculateTotalMenuHeight();
  void drawMobileMenu();
  void drawHamburgerIcon();
  void updateSubmenuAnimations(float deltaSeconds);
  // Flips the editor setting "selectSubObjectsByDefault" and hands the new
  // value to its callback.
  void toggleSelectSubObjectsByDefault();
  // Progress 0..1 along the curve; t is clamped to at most 1, and below 0
  // gives 0.
  static float applyEasing(float t, EaseType type);

  // State of the mobile panel and its submenus, for tests.
  bool isMobileMenuOpen() const { return mobileMenuOpen; }
  bool isMobileMenuTargetOpen() const { return mobileMenuTargetOpen; }
  float getMobileMenuElapsed() const { return mobileMenuElapsed; }
  // Null when the submenu was never drawn.
  const SubmenuAnimationState* findSubmenuState(const std::string& key) const;

  void setOnClose(std::function<void()> f) { onClose = std::move(f); }
  void setOnExit(std::function<void()> f) { onExit = std::move(f); }
  void setOnCopy(std::function<void()> f) { onCopy = std::move(f); }
  // Cut and Delete act on the selected block, enabled while the query says
  // one is selected; Select All, Find/Replace and Find Next act on the
  // Source view. An unset action draws its row disabled.
  void setOnCut(std::function<void()> f) { onCut = std::move(f); }
  void setOnDelete(std::function<void()> f) { onDelete = std::move(f); }
  void setOnGetHasSelectedBlock(std::function<bool()> f) { onGetHasSelectedBlock = std::move(f); }
  void setOnSelectAll(std::function<void()> f) { onSelectAll = std::move(f); }
  void setOnFindReplace(std::function<void()> f) { onFindReplace = std::move(f); }
  void setOnFindNext(std::function<void()> f) { onFindNext = std::move(f); }
  void setOnPaste(std::function<void()> f) { onPaste = std::move(f); }
  void setOnUndo(std::function<void()> f) { onUndo = std::move(f); }
  void setOnRedo(std::function<void()> f) { onRedo = std::move(f); }
  void setOnGetCanUndo(std::function<bool()> f) { onGetCanUndo = std::move(f); }
  void setOnGetCanRedo(std::function<bool()> f) { onGetCanRedo = std::move(f); }
  void setOnSetAntiAliasing(std::function<void(int)> f) { onSetAntiAliasing = std::move(f); }
  void setOnGetAntiAliasing(std::function<int()> f) { onGetAntiAliasing = std::move(f); }
  void setOnShowGraphicsSettings(std::function<void()> f) { onShowGraphicsSettings = std::move(f); }
  void setOnShowAISettings(std::function<void()> f) { onShowAISettings = std::move(f); }
  void setOnShowMcpSettings(std::function<void()> f) { onShowMcpSettings = std::move(f); }
  void setOnRun(std::function<void()> f) { onRun = std::move(f); }
  void setOnStop(std::function<void()> f) { onStop = std::move(f); }
  void setOnPause(std::function<void()> f) { onPause = std::move(f); }
  void setOnRewind(std::function<void()> f) { onRewind = std::move(f); }
  void setOnSetLevel(std::function<void(const std::string&)> f) { onSetLevel = std::move(f); }
  void setOnAddLevel(std::function<void()> f) { onAddLevel = std::move(f); }
  void setOnAddLevelWithName(std::function<void(const std::string&)> f) { onAddLevelWithName = std::move(f); }
  void setOnGetLevelNames(std::function<std::vector<std::string>()> f) { onGetLevelNames = std::move(f); }
  void setOnGetCurrentLevel(std::function<std::string()> f) { onGetCurrentLevel = std::move(f); }
  void setOnSetGizmoType(std::function<void(int)> f) { onSetGizmoType = std::move(f); }
  void setOnGetGizmoType(std::function<int()> f) { onGetGizmoType = std::move(f); }
  void setOnToggleShow2D(std::function<void(bool)> f) { onToggleShow2D = std::move(f); }
  void setOnToggleShowLights(std::function<void(bool)> f) { onToggleShowLights = std::move(f); }
  void setOnGetShow2D(std::function<bool()> f) { onGetShow2D = std::move(f); }
  void setOnGetShowLights(std::function<bool()> f) { onGetShowLights = std::move(f); }
  void setOnToggleShowGrid(std::function<void(bool)> f) { onToggleShowGrid = std::move(f); }
  void setOnGetShowGrid(std::function<bool()> f) { onGetShowGrid = std::move(f); }
  void setOnToggleShowShaders(std::function<void(bool)> f) { onToggleShowShaders = std::move(f); }
  void setOnGetShowShaders(std::function<bool()> f) { onGetShowShaders = std::move(f); }
  void setOnLogin(std::function<void()> f) { onLogin = std::move(f); }
  void setOnLogout(std::function<void()> f) { onLogout = std::move(f); }
  void setOnNewProject(std::function<void()> f) { onNewProject = std::move(f); }
  void setOnOpenProject(std::function<void()> f) { onOpenProject = std::move(f); }
  void setOnSaveProject(std::function<void()> f) { onSaveProject = std::move(f); }
  void setOnSaveProjectAs(std::function<void()> f) { onSaveProjectAs = std::move(f); }
  void setOnSaveProjectAsPlugin(std::function<void()> f) { onSaveProjectAsPlugin = std::move(f); }
  void setOnSavePluginAsProject(std::function<void()> f) { onSavePluginAsProject = std::move(f); }
  void setOnRenameProject(std::function<void()> f) { onRenameProject = std::move(f); }
  void setOnGetIsPluginOpen(std::function<bool()> f) { onGetIsPluginOpen = std::move(f); }
  void setOnGetHasCloudResource(std::function<bool()> f) { onGetHasCloudResource = std::move(f); }
  void setOnPublish(std::function<void()> f) { onPublish = std::move(f); }
  void setOnUnpublish(std::function<void()> f) { onUnpublish = std::move(f); }
  void setOnExportWindows(std::function<void()> f) { onExportWindows = std::move(f); }
  void setOnExportMac(std::function<void()> f) { onExportMac = std::move(f); }
  void setOnExportWeb(std::function<void()> f) { onExportWeb = std::move(f); }
  void setOnExportAndroid(std::function<void()> f) { onExportAndroid = std::move(f); }
  void setOnAbout(std::function<void()> f) { onAbout = std::move(f); }
  void setOnClearCache(std::function<void()> f) { onClearCache = std::move(f); }
  void setOnToggleAutoSave(std::function<void(bool)> f) { onToggleAutoSave = std::move(f); }
  void setOnGetAutoSave(std::function<bool()> f) { onGetAutoSave = std::move(f); }
  void setOnRecoverLastAutoSave(std::function<void()> f) { onRecoverLastAutoSave = std::move(f); }
  void setOnSetSelectSubObjectsByDefault(std::function<void(bool)> f) { onSetSelectSubObjectsByDefault = std::move(f); }
  void setOnHasLastAutoSave(std::function<bool()> f) { onHasLastAutoSave = std::move(f); }

 private:
  using Slot = std::function<void()> Menu::*;
  using Query = std::function<bool()> Menu::*;

  // A row action that calls the slot when it is set.
  std::function<void()> fire(Slot slot);
  // A row action that hands the negation of the getter's answer to the
  // toggle, when both are set.
  std::function<void()> toggle(Query getter, std::function<void(bool)> Menu::*setter);
  // A check query: the getter's answer, or `unset` without one.
  std::function<bool()> checked(Query getter, bool unset);
  MenuItem gizmoRow(const char* label, int value);
  MenuItem antiAliasingRow(const char* label, int value);

  void drawDesktop();
  void drawMobile();
  void drawLevelRows(bool menuBarForm, float rowHeight);
  void drawLeaf(const MenuItem& item, bool menuBarForm, float rowHeight);
  void drawMobileHeader(const MenuItem& item, int depth, float rowHeight);
  // A child's share of its open submenu's estimate: the level list counts
  // one row per level.
  float childHeight(const MenuItem& child, int depth) const;
  void closeMobileMenu();

  // Not owned; null when the tree has no add-level dialog.
  AddLevelDialog* addLevelDialog = nullptr;
  std::function<void()> onClose;
  std::function<void()> onExit;
  std::function<void()> onCopy;
  std::function<void()> onCut;
  std::function<void()> onDelete;
  std::function<bool()> onGetHasSelectedBlock;
  std::function<void()> onSelectAll;
  std::function<void()> onFindReplace;
  std::function<void()> onFindNext;
  std::function<void()> onPaste;
  std::function<void()> onUndo;
  std::function<void()> onRedo;
  std::function<bool()> onGetCanUndo;
  std::function<bool()> onGetCanRedo;
  std::function<void(int)> onSetAntiAliasing;
  std::function<int()> onGetAntiAliasing;
  std::function<void()> onShowGraphicsSettings;
  std::function<void()> onShowAISettings;
  std::function<void()> onShowMcpSettings;
  std::function<void()> onRun;
  std::function<void()> onStop;
  std::function<void()> onPause;
  std::function<void()> onRewind;
  std::function<void(const std::string&)> onSetLevel;
  std::function<void()> onAddLevel;
  std::function<void(const std::string&)> onAddLevelWithName;
  std::function<std::vector<std::string>()> onGetLevelNames;
  std::function<std::string()> onGetCurrentLevel;
  std::function<void(int)> onSetGizmoType;
  std::function<int()> onGetGizmoType;
  std::function<void(bool)> onToggleShow2D;
  std::function<void(bool)> onToggleShowLights;
  std::function<bool()> onGetShow2D;
  std::function<bool()> onGetShowLights;
  std::function<void(bool)> onToggleShowGrid;
  std::function<bool()> onGetShowGrid;
  std::function<void(bool)> onToggleShowShaders;
  std::function<bool()> onGetShowShaders;
  std::function<void()> onLogin;
  std::function<void()> onLogout;
  std::function<void()> onNewProject;
  std::function<void()> onOpenProject;
  std::function<void()> onSaveProject;
  std::function<void()> onSaveProjectAs;
  std::function<void()> onSaveProjectAsPlugin;
  std::function<void()> onSavePluginAsProject;
  std::function<void()> onRenameProject;
  std::function<bool()> onGetIsPluginOpen;
  std::function<bool()> onGetHasCloudResource;
  std::function<void()> onPublish;
  std::function<void()> onUnpublish;
  std::function<void()> onExportWindows;
  std::function<void()> onExportMac;
  std::function<void()> onExportWeb;
  std::function<void()> onExportAndroid;
  std::function<void()> onAbout;
  std::function<void()> onClearCache;
  std::function<void(bool)> onToggleAutoSave;
  std::function<bool()> onGetAutoSave;
  std::function<void()> onRecoverLastAutoSave;
  std::function<void(bool)> onSetSelectSubObjectsByDefault;
  std::function<bool()> onHasLastAutoSave;

  int cachedGizmoType = 0;
  int cachedAntiAliasing = 0;
  bool cachedIsPluginOpen = false;
  bool cachedHasCloudResource = false;

  bool mobileMenuOpen = false;
  bool mobileMenuTargetOpen = false;
  float mobileMenuElapsed = 0.0f;
  MobileScrollManager scrollManager;
  float cachedMenuHeight = 0.0f;
  bool menuHeightValid = false;
  std::unordered_map<std::string, SubmenuAnimationState> submenuStates;
};

}  // namespace Zorvane3D
