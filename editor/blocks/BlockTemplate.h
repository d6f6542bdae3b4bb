#pragma once

#include "engine/engineui/BaseUI.h"
#include "engine/engineui/LongPressDragDetector.h"

#include <imgui.h>
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D {

class Block;
class CodeSchema;

// The palette's entry for one command of the code schema: a preview block
// of the command that the user grabs and drags. While dragged it draws a
// faded copy of the preview under the mouse and hands the drop to the block
// tree through `draggedTemplate`, which the Workflow's main block reads when
// the button is released. Main thread, inside the ImGui frame.
class BlockTemplate : public BaseUI {
 public:
  BlockTemplate(std::string uiName, pugi::xml_node commandNode, const ImVec4& color);
  ~BlockTemplate() override;

  void init() override;
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  void createPreviewBlock();
  void drawTemplateVisual();
  void detectDragBegin();
  void handleDragDrop();
  void drawDragPreview();

  const std::string& getCommandName() const { return name; }
  const std::string& getCaption() const { return caption; }
  const std::string& getCategory() const { return category; }
  const ImVec4& getColor() const { return color; }
  pugi::xml_node getCommandNode() const { return commandNode; }
  bool isBeingDragged() const { return isDragging; }
  const std::shared_ptr<Block>& getPreviewBlock() const { return previewBlock; }

  // Whether the palette and the add menus offer the command: neither an
  // asset-library preset nor marked editor="false" in the schema.
  static bool isOffered(CodeSchema& schema, const pugi::xml_node& command);
  // The commands the palette offers, in schema order: named, in a category
  // and offered.
  static std::vector<pugi::xml_node> paletteCommands(CodeSchema& schema);

  // The template being dragged; null while no palette drag goes on.
  static BlockTemplate* draggedTemplate;
  static ImVec2 dragStartPos;
  // From the preview's top-left corner to the grab point.
  static ImVec2 dragOffset;

 private:
  pugi::xml_node commandNode;
  std::string name;
  std::string caption;
  std::string category;
  ImVec4 color;
  bool isDragging = false;
  bool hovered = false;
  LongPressDragDetector longPress;
  ImVec2 rectMin{0, 0};
  ImVec2 rectMax{0, 0};
  pugi::xml_document previewDoc;
  pugi::xml_node previewNode;
  std::shared_ptr<Block> previewBlock;
};

}  // namespace Zorvane3D
