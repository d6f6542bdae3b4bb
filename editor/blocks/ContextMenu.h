#pragma once

#include "engine/engineui/BaseUI.h"

#include <imgui.h>
#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zorvane3D {

class Block;
class CodeSchema;
class ScriptParser;
class Zorvane3DEngine;

// The editor's one right-click menu ("contextMenu"). The block tree opens
// it on a block of the Workflow (block mode, `openForBlock`); it opens
// itself over the 3D view (scene mode) on a two-finger tap or when a right
// click ends, never after a right-drag, which turns the view.
// It performs no edit: each chosen entry goes to the shell's callback as an
// action text with the menu's position and, for the add entries, the
// chosen command's schema node. The shell sets every availability flag.
// Main thread, inside the ImGui frame.
class ContextMenu : public BaseUI {
 public:
  using ItemClick = std::function<void(std::string, ImVec2, pugi::xml_node)>;

  explicit ContextMenu(std::string name);

  void init() override;
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  void openForBlock(std::shared_ptr<Block> block, ImVec2 pos);
  int getMode() const { return mode; }
  std::shared_ptr<Block> getTargetBlock() const { return targetBlock; }
  bool getIsOpen() const { return isOpen; }
  ImVec2 getPosition() const { return position; }

  void setEnabled(bool value) { enabled = value; }
  void setIsOpen(bool value) { isOpen = value; }
  void setIsPaused(bool value) { isPaused = value; }
  void setAddChildEnabled(bool value) { addChildEnabled = value; }
  void setCopyEnabled(bool value) { copyEnabled = value; }
  void setPasteEnabled(bool value) { pasteEnabled = value; }
  void setPasteChildEnabled(bool value) { pasteChildEnabled = value; }
  void setDeleteEnabled(bool value) { deleteEnabled = value; }
  void setDuplicateEnabled(bool value) { duplicateEnabled = value; }
  void setIs3DModel(bool value) { is3DModel = value; }
  void setIs2DModel(bool value) { is2DModel = value; }
  void setOnMenuItemClick(ItemClick callback) { onMenuItemClick = std::move(callback); }
  void setOnSceneMenuOpen(std::function<void()> callback) { onSceneMenuOpen = std::move(callback); }
  void setIsOpenBlocked(std::function<bool()> callback) { isOpenBlocked = std::move(callback); }

  // The commands offered under each category: those of the schema that are
  // neither asset-library presets nor hidden from the editor.
  void buildCategoryCommandsMap();
  const std::unordered_map<std::string, std::vector<pugi::xml_node>>& getCategoryCommands() const {
    return categoryCommands;
  }
  void drawAddMenu(const std::string& label, bool enabledMenu);
  void drawMenuItems();
  void drawDuplicateSubmenu(bool withDepth);
  void drawDuplicateItem(const std::string& direction);
  // The category's "contextMenuColor" read as one hexadecimal integer (an
  // unreadable text gives black); white without one.
  static ImVec4 getCategoryColor(const pugi::xml_node& category);
  static ImVec4 hexToImVec4(int rgb);

 private:
  void openSceneMenu();
  // Whether an ImGui window lies under the point that would open the scene
  // menu: the mouse's for a right-click, the fingers' for a tap.
  bool panelUnder(ImVec2 point, bool tap) const;
  // No panel lies under the point and the shell does not hold the menu shut.
  bool mayOpenAt(ImVec2 point, bool tap) const;
  void open(ImVec2 point, bool byTouch);
  void drawWindow();
  void choose(const std::string& action, pugi::xml_node command);

  bool enabled = true;
  bool isPaused = false;
  bool isOpen = false;
  bool openedByTouch = false;
  // ImGui's time stamp of the right press whose click may open the scene
  // menu when it ends; -1 for none.
  double opensForPressAt = -1.0;
  ImVec2 position{0, 0};
  bool addChildEnabled = false;
  bool copyEnabled = false;
  bool pasteEnabled = false;
  bool pasteChildEnabled = false;
  bool deleteEnabled = false;
  bool duplicateEnabled = false;
  bool is3DModel = false;
  bool is2DModel = false;
  int mode = 0;
  std::shared_ptr<Block> targetBlock;
  std::shared_ptr<ScriptParser> scriptParser;
  std::shared_ptr<CodeSchema> codeSchema;
  Zorvane3DEngine* engine = nullptr;
  std::unordered_map<std::string, std::vector<pugi::xml_node>> categoryCommands;
  ItemClick onMenuItemClick;
  std::function<void()> onSceneMenuOpen;
  std::function<bool()> isOpenBlocked;
};

}  // namespace Zorvane3D
