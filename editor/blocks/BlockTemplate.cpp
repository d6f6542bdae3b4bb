#include "editor/blocks/BlockTemplate.h"

#include "editor/blocks/Block.h"
#include "engine/app/ZrvAppContext.h"
#include "engine/document/CodeSchema.h"
#include "engine/engineui/TouchScrollHelper.h"

#include <string>
#include <utility>

namespace Zorvane3D {

BlockTemplate* BlockTemplate::draggedTemplate = nullptr;
ImVec2 BlockTemplate::dragStartPos{0, 0};
ImVec2 BlockTemplate::dragOffset{0, 0};

namespace {

bool templateOnMobile() {
  const ZrvAppContext* context = ZrvAppContext::getInstance();
  return context && context->isMobile();
}

}  // namespace

bool BlockTemplate::isOffered(CodeSchema& schema, const pugi::xml_node& command) {
  return !command.attribute("assetLibraryPreset") && schema.isEditorCommand(command.attribute("name").value());
}

std::vector<pugi::xml_node> BlockTemplate::paletteCommands(CodeSchema& schema) {
  std::vector<pugi::xml_node> commands;
  for (const pugi::xml_node& command : schema.getCommands("")) {
    if (*command.attribute("category").value() == '\0' || *command.attribute("name").value() == '\0') continue;
    if (isOffered(schema, command)) commands.push_back(command);
  }
  return commands;
}

BlockTemplate::BlockTemplate(std::string uiName, pugi::xml_node command, const ImVec4& previewColor)
    : BaseUI(std::move(uiName)),
      commandNode(command),
      name(command.attribute("name").value()),
      caption(command.attribute("en_caption").value()),
      category(command.attribute("category").value()),
      color(previewColor) {
  if (caption.empty()) caption = name;
}

BlockTemplate::~BlockTemplate() {
  // A drop must not reach a template that is gone.
  if (draggedTemplate == this) draggedTemplate = nullptr;
}

void BlockTemplate::init() {
  BaseUI::init();
  createPreviewBlock();
}

void BlockTemplate::createPreviewBlock() {
  previewNode = previewDoc.append_child(name.c_str());
  previewBlock = std::make_shared<Block>(name, color, previewNode, nullptr, false);
  previewBlock->setDisplayCaption(caption);
  // Its textures are made when it is first drawn, as for every block: a
  // palette of many commands makes only those of the templates on screen.
  previewBlock->init();
}

void BlockTemplate::draw(const Ogre::RenderTargetViewportEvent&) {
  // Released a frame ago and still not taken: the block tree was not drawn
  // (the Source tab, a hidden panel). The drag ends without a drop, or no
  // template could be dragged again. The tree reads the release in the
  // release frame, drawn before or after the palette.
  if (draggedTemplate == this && !isDragging) {
    draggedTemplate = nullptr;
    TouchScrollHelper::setDragInProgress(false);
  }
  drawTemplateVisual();
  detectDragBegin();
  handleDragDrop();
}

void BlockTemplate::drawTemplateVisual() {
  if (!previewBlock) return;
  rectMin = ImGui::GetCursorScreenPos();
  const ImVec2 extent = previewBlock->getSize();
  rectMax = ImVec2(rectMin.x + extent.x, rectMin.y + extent.y);
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  hovered = mouse.x >= rectMin.x && mouse.y >= rectMin.y && mouse.x <= rectMax.x && mouse.y <= rectMax.y;
  previewBlock->draw(ImVec2(0, 0));
}

void BlockTemplate::detectDragBegin() {
  if (draggedTemplate && draggedTemplate != this) return;
  if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel)) return;
  bool started = false;
  if (templateOnMobile()) {
    if (longPress.dragStarted(0, hovered, isDragging)) {
      started = true;
      dragStartPos = longPress.pressPos;
    }
  } else if (!ImGui::IsAnyItemActive() && !ImGui::IsAnyItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
             hovered) {
    // A palette drag starts at the click, without hold time.
    started = true;
    dragStartPos = ImGui::GetIO().MousePos;
  }
  if (!started) return;
  isDragging = true;
  draggedTemplate = this;
  dragOffset = ImVec2(dragStartPos.x - rectMin.x, dragStartPos.y - rectMin.y);
  TouchScrollHelper::setDragInProgress(true);
}

void BlockTemplate::handleDragDrop() {
  if (!isDragging) return;
  if (!ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
    drawDragPreview();
    return;
  }
  isDragging = false;
  if (!draggedTemplate) TouchScrollHelper::setDragInProgress(false);
}

void BlockTemplate::drawDragPreview() {
  if (!previewBlock) return;
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  ImGui::SetNextWindowPos(ImVec2(mouse.x - dragOffset.x, mouse.y - dragOffset.y), 0, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0, 0, 0, 0));
  const std::string window = "##drag_preview_" + name;
  ImGui::Begin(window.c_str(), nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoSavedSettings);
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, 0.7f);
  previewBlock->draw(ImVec2(0, 0));
  ImGui::PopStyleVar();
  ImGui::End();
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar();
  ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
}

}  // namespace Zorvane3D
