// The main menu's row tree: six top menus and their rows, with the rules
// that make a row checked, disabled or coloured.
#include "editor/chrome/Menu.h"

#include "editor/blocks/BlocksHelper.h"
#include "editor/chrome/PanelVisibility.h"
#include "editor/dialogs/AddLevelDialog.h"

#include "editor/shell/EditorSettings.h"
#include "utils/desktop/ZrvAutoUpdater.h"

#include <utility>

namespace Zorvane3D {

namespace {

// Red, green, blue and alpha, each from 0 to 1. withColor copies the value into the row, so one
// constant can serve several rows.
const ImVec4 kOrange(1.0f, 0.85f, 0.4f, 1.0f);
const ImVec4 kYellow(1.0f, 1.0f, 0.0f, 1.0f);

// A row whose action does not exist in this editor: drawn disabled.
Menu::MenuItem unavailable(const char* label) {
  // The empty function leaves this row without an action. Calling an empty std::function throws
  // std::bad_function_call, so code that runs a row has to test its action first.
  Menu::MenuItem item(label, std::function<void()>());
  item.isDisabled = [] { return true; };
  return item;
}

// Takes the row by value and hands it back with its disabled rule set, so a call can wrap a row
// inside push_back. A rule already on the row is replaced, not combined with the new one.
Menu::MenuItem disabledWhile(Menu::MenuItem item, std::function<bool()> disabled) {
  item.isDisabled = std::move(disabled);
  return item;
}

// A settings row that flips a stored flag.
Menu::MenuItem settingRow(const char* label, const char* key, bool defaultValue) {
  // The lambdas below live on in the row after this call returns, so they keep a string of their
  // own instead of the caller's pointer.
  const std::string name = key;
  return Menu::MenuItem(
      label,
      [name, defaultValue] {
        EditorSettings& settings = EditorSettings::getInstance();
        // The flip and the check mark must use the same default. With the key unset and a default
        // of true, the row shows as checked and the first click stores false; with a default of
        // false here, that click would store true and seem to do nothing.
        settings.setBool(name, !settings.getBool(name, defaultValue));
      },
      [name, defaultValue] { return EditorSettings::getInstance().getBool(name, defaultValue); });
}

}  // namespace

Menu::MenuItem::MenuItem(const std::string& label, std::vector<MenuItem> children)
    : label(label), children(std::move(children)) {}

// The shared names do not clash: outside the brackets stands the member, inside them the
// parameter, which is moved from and must not be read afterwards.
Menu::MenuItem::MenuItem(const std::string& label, std::function<void()> action)
    : label(label), action(std::move(action)) {}

Menu::MenuItem::MenuItem(const std::string& label, std::function<void()> action, std::function<bool()> isChecked)
    : label(label), action(std::move(action)), isChecked(std::move(isChecked)) {}

Menu::MenuItem Menu::MenuItem::Separator() {
  MenuItem item;
  item.isSeparator = true;
  return item;
}

// Returns a reference to this same row so the call can be chained. On a temporary the reference
// dies with the full expression; passing it straight to disabledWhile, which copies the row, is in
// time.
Menu::MenuItem& Menu::MenuItem::withColor(const ImVec4& colour) {
  color = [colour] { return colour; };
  return *this;
}

// Captures which slot to call, not what it holds now. A callback assigned after the rows were
// built is therefore found at click time, and an unset slot makes the click do nothing. The
// closure keeps this, so rows must not outlive their Menu.
std::function<void()> Menu::fire(Slot slot) {
  return [this, slot] {
    if (this->*slot) (this->*slot)();
  };
}

// Works out the new state from the getter at click time: if it answers true, the setter receives
// false. With either side unset the click does nothing, since there would be no state to flip or
// nobody to tell.
std::function<void()> Menu::toggle(Query getter, std::function<void(bool)> Menu::*setter) {
  return [this, getter, setter] {
    if (this->*getter && this->*setter) (this->*setter)(!(this->*getter)());
  };
}

// The value of unset is the answer while no getter is assigned. The View rows pass false for it,
// while Auto-save passes true and so shows as checked.
std::function<bool()> Menu::checked(Query getter, bool unset) {
  return [this, getter, unset] { return this->*getter ? (this->*getter)() : unset; };
}

// The mark compares against the value cached by getMenuMetadata, and the click itself leaves that
// cache alone. With 0 cached, clicking the row for 1 calls the setter, but the mark stays on the
// row for 0 until the cache is refreshed.
Menu::MenuItem Menu::gizmoRow(const char* label, int value) {
  return MenuItem(
      label,
      [this, value] {
        if (onSetGizmoType) onSetGizmoType(value);
      },
      [this, value] { return cachedGizmoType == value; });
}

Menu::MenuItem Menu::antiAliasingRow(const char* label, int value) {
  return MenuItem(
      label,
      [this, value] {
        if (onSetAntiAliasing) onSetAntiAliasing(value);
      },
      [this, value] { return cachedAntiAliasing == value; });
}

// Refreshes the cached state, then builds the tree from the inside out: a submenu's vector has to
// be filled before it is moved into its parent row, because rows added after the move would not
// reach the tree.
std::vector<Menu::MenuItem> Menu::getMenuMetadata() {
  // Asked once per build, not once per row that depends on them.
  cachedGizmoType = onGetGizmoType ? onGetGizmoType() : 0;
  cachedAntiAliasing = onGetAntiAliasing ? onGetAntiAliasing() : 0;
  // Without their queries both flags are false, which enables Save Project and disables the rows
  // that need a plugin or a cloud resource.
  cachedIsPluginOpen = onGetIsPluginOpen ? onGetIsPluginOpen() : false;
  cachedHasCloudResource = onGetHasCloudResource ? onGetHasCloudResource() : false;

  const auto pluginOpen = [this] { return cachedIsPluginOpen; };
  const auto noPlugin = [this] { return !cachedIsPluginOpen; };
  // This rule and the next one split the cloud rows between project and plugin. With a cloud
  // resource exactly one of them disables its rows; without one both are true, so all four rows
  // that use them are disabled.
  const auto pluginOrNoCloud = [this] { return cachedIsPluginOpen || !cachedHasCloudResource; };
  const auto noPluginOrNoCloud = [this] { return !cachedIsPluginOpen || !cachedHasCloudResource; };

  std::vector<MenuItem> file;
  // Counts the separators too. A stale number here would cost a reallocation at most, not a row.
  file.reserve(17);
  file.push_back(MenuItem("New Project", fire(&Menu::onNewProject)));
  file.push_back(MenuItem("Open Project", fire(&Menu::onOpenProject)));
  file.push_back(disabledWhile(MenuItem("Recover Last Auto Save", fire(&Menu::onRecoverLastAutoSave)).withColor(kOrange),
                               [this] { return !onHasLastAutoSave || !onHasLastAutoSave(); }));
  file.push_back(disabledWhile(MenuItem("Save Project", fire(&Menu::onSaveProject)), pluginOpen));
  file.push_back(disabledWhile(MenuItem("Save Project As...", fire(&Menu::onSaveProjectAs)), pluginOpen));
  file.push_back(
      disabledWhile(MenuItem("Save Project As Plugin...", fire(&Menu::onSaveProjectAsPlugin)), pluginOrNoCloud));
  file.push_back(
      disabledWhile(MenuItem("Rename Project", fire(&Menu::onRenameProject)).withColor(kYellow), pluginOrNoCloud));
  file.push_back(MenuItem::Separator());
  file.push_back(unavailable("New Plugin"));
  file.push_back(unavailable("Open Plugin"));
  // Shares its slot with Save Project under the opposite rule, so just one of the two rows is
  // enabled at a time. The same pairing holds for Save As and for Rename.
  file.push_back(disabledWhile(MenuItem("Save Plugin", fire(&Menu::onSaveProject)), noPlugin));
  file.push_back(disabledWhile(MenuItem("Save Plugin As...", fire(&Menu::onSaveProjectAs)), noPlugin));
  file.push_back(
      disabledWhile(MenuItem("Save Plugin As Project...", fire(&Menu::onSavePluginAsProject)), noPluginOrNoCloud));
  file.push_back(
      disabledWhile(MenuItem("Rename Plugin", fire(&Menu::onRenameProject)).withColor(kYellow), noPluginOrNoCloud));
  file.push_back(MenuItem::Separator());
  file.push_back(MenuItem("Close", fire(&Menu::onClose)));
  file.push_back(MenuItem("Exit", fire(&Menu::onExit)));

  std::vector<MenuItem> edit;
  edit.reserve(12);
  // A missing query leaves Undo and Redo enabled; they are disabled only when a query exists and
  // answers no. The block rule below goes the other way and treats a missing query as no block.
  edit.push_back(
      disabledWhile(MenuItem("Undo", fire(&Menu::onUndo)), [this] { return onGetCanUndo && !onGetCanUndo(); }));
  edit.push_back(
      disabledWhile(MenuItem("Redo", fire(&Menu::onRedo)), [this] { return onGetCanRedo && !onGetCanRedo(); }));
  edit.push_back(MenuItem::Separator());
  // Cut and Delete act on the selected block; without one they are drawn
  // disabled.
  const auto noBlock = [this] { return !onGetHasSelectedBlock || !onGetHasSelectedBlock(); };
  edit.push_back(disabledWhile(MenuItem("Cut", fire(&Menu::onCut)), noBlock));
  edit.push_back(MenuItem("Copy", fire(&Menu::onCopy)));
  edit.push_back(MenuItem("Paste", fire(&Menu::onPaste)));
  edit.push_back(MenuItem::Separator());
  edit.push_back(disabledWhile(MenuItem("Delete", fire(&Menu::onDelete)), noBlock));
  // The rule tests the slot itself, so the row becomes available as soon as a handler is assigned,
  // even after this build.
  edit.push_back(disabledWhile(MenuItem("Select All", fire(&Menu::onSelectAll)), [this] { return !onSelectAll; }));
  edit.push_back(MenuItem::Separator());
  edit.push_back(disabledWhile(MenuItem("Find/Replace", fire(&Menu::onFindReplace)), [this] { return !onFindReplace; }));
  edit.push_back(disabledWhile(MenuItem("Find Next", fire(&Menu::onFindNext)), [this] { return !onFindNext; }));

  std::vector<MenuItem> level;
  level.reserve(3);
  level.push_back(MenuItem(LEVEL_PLACEHOLDER, std::function<void()>()));
  level.push_back(MenuItem::Separator());
  // The dialog pointer is tested when the row is clicked, so the dialog may be set after the tree
  // is built.
  level.push_back(MenuItem("Add Level...", [this] {
    if (addLevelDialog) addLevelDialog->show();
  }));

  std::vector<MenuItem> project;
  project.reserve(13);
  project.push_back(MenuItem("Run", fire(&Menu::onRun)));
  project.push_back(MenuItem("Stop", fire(&Menu::onStop)));
  project.push_back(MenuItem("Pause", fire(&Menu::onPause)));
  project.push_back(MenuItem("Rewind", fire(&Menu::onRewind)));
  project.push_back(MenuItem::Separator());
  project.push_back(MenuItem("Level", std::move(level)));
  project.push_back(MenuItem::Separator());
  project.push_back(MenuItem("Publish", fire(&Menu::onPublish)));
  project.push_back(MenuItem("Unpublish", fire(&Menu::onUnpublish)));
  project.push_back(MenuItem::Separator());
  project.push_back(MenuItem("Windows Export (EXE)", fire(&Menu::onExportWindows)));
  project.push_back(MenuItem("Web export", fire(&Menu::onExportWeb)));
  project.push_back(MenuItem("Android Export (APK)", fire(&Menu::onExportAndroid)));

  std::vector<MenuItem> gizmo;
  gizmo.reserve(6);
  // These numbers go to onSetGizmoType and are compared with what onGetGizmoType returns, so they
  // must match the values those callbacks use. The order of the rows is free.
  gizmo.push_back(gizmoRow("Move", 0));
  gizmo.push_back(gizmoRow("Rotate", 1));
  gizmo.push_back(gizmoRow("Scale", 2));
  gizmo.push_back(gizmoRow("Copy", 3));
  gizmo.push_back(gizmoRow("Smart Copy", 4));
  gizmo.push_back(gizmoRow("Vertex", 5));

  std::vector<MenuItem> view;
  view.reserve(13);
  view.push_back(MenuItem("Show 2D", toggle(&Menu::onGetShow2D, &Menu::onToggleShow2D),
                          checked(&Menu::onGetShow2D, false)));
  view.push_back(MenuItem("Show Lights", toggle(&Menu::onGetShowLights, &Menu::onToggleShowLights),
                          checked(&Menu::onGetShowLights, false)));
  view.push_back(MenuItem("Show Grid", toggle(&Menu::onGetShowGrid, &Menu::onToggleShowGrid),
                          checked(&Menu::onGetShowGrid, false)));
  view.push_back(MenuItem("Screen Shaders", toggle(&Menu::onGetShowShaders, &Menu::onToggleShowShaders),
                          checked(&Menu::onGetShowShaders, false)));
  // Setting rows go straight to EditorSettings instead of through a Menu callback, so they work
  // with no slot assigned.
  view.push_back(settingRow("AI Panel", "showAiPanel", true));
  view.push_back(settingRow("Show storage usage", "showStorageUsage", false));
  view.push_back(MenuItem::Separator());
  using PanelVisibility::Side;
  // The key comes from PanelVisibility rather than being spelled out here, so the row and other
  // users of settingKey share one flag. The default of true shows a bar as on until someone turns
  // it off.
  view.push_back(settingRow("Bottom Bar", PanelVisibility::settingKey(Side::Bottom), true));
  view.push_back(settingRow("Top Bar", PanelVisibility::settingKey(Side::Top), true));
  view.push_back(settingRow("Left Bar", PanelVisibility::settingKey(Side::Left), true));
  view.push_back(settingRow("Right Bar", PanelVisibility::settingKey(Side::Right), true));
  view.push_back(MenuItem::Separator());
  view.push_back(MenuItem("Gizmo", std::move(gizmo)));

  std::vector<MenuItem> antiAliasing;
  antiAliasing.reserve(4);
  // The value is the number in the label, with 0 for None. As 0 is also the cached value without a
  // getter, None is then the checked row.
  antiAliasing.push_back(antiAliasingRow("None", 0));
  antiAliasing.push_back(antiAliasingRow("2x", 2));
  antiAliasing.push_back(antiAliasingRow("4x", 4));
  antiAliasing.push_back(antiAliasingRow("8x", 8));

  std::vector<MenuItem> settings;
  settings.reserve(8);
  settings.push_back(MenuItem(
      "Smart Copy auto scale", [] { BlocksHelper::setSmartCopyAutoScale(!BlocksHelper::getSmartCopyAutoScale()); },
      [] { return BlocksHelper::getSmartCopyAutoScale(); }));
  settings.push_back(MenuItem("Auto-save", toggle(&Menu::onGetAutoSave, &Menu::onToggleAutoSave),
                              checked(&Menu::onGetAutoSave, true)));
  // The default of false has to match the one in toggleSelectSubObjectsByDefault, or the mark and
  // the first click would disagree.
  settings.push_back(MenuItem(
      "Select sub-objects by default", [this] { toggleSelectSubObjectsByDefault(); },
      [] { return EditorSettings::getInstance().getBool("selectSubObjectsByDefault", false); }));
  settings.push_back(MenuItem("Graphics Settings...", fire(&Menu::onShowGraphicsSettings)));
  settings.push_back(MenuItem("AI Settings...", fire(&Menu::onShowAISettings)));
  settings.push_back(MenuItem("MCP Server (AI Agents)...", fire(&Menu::onShowMcpSettings)));
  settings.push_back(MenuItem("Antialiasing", std::move(antiAliasing)));
  settings.push_back(MenuItem("Clear Cache...", fire(&Menu::onClearCache)));

  std::vector<MenuItem> help;
  help.reserve(2);
  help.push_back(MenuItem("Check for Updates...", [] { ZrvAutoUpdater::checkForUpdatesManual(); }));
  help.push_back(MenuItem("About", fire(&Menu::onAbout)));

  std::vector<MenuItem> menus;
  menus.reserve(6);
  menus.push_back(MenuItem("File", std::move(file)));
  menus.push_back(MenuItem("Edit", std::move(edit)));
  menus.push_back(MenuItem("Project", std::move(project)));
  menus.push_back(MenuItem("View", std::move(view)));
  menus.push_back(MenuItem("Settings", std::move(settings)));
  menus.push_back(MenuItem("Help", std::move(help)));
  return menus;
}

// Stores the new value before telling the listener, so a listener that reads the setting back
// already sees it. The value is worked out once, which keeps the stored and the reported state
// equal even if the listener changes the setting.
void Menu::toggleSelectSubObjectsByDefault() {
  EditorSettings& settings = EditorSettings::getInstance();
  const bool value = !settings.getBool("selectSubObjectsByDefault", false);
  settings.setBool("selectSubObjectsByDefault", value);
  if (onSetSelectSubObjectsByDefault) onSetSelectSubObjectsByDefault(value);
}

}  // namespace Zorvane3D
