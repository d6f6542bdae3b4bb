/*
 * Draws a read-only value with a gear and a "..." button, a popup grid for choosing a Material or
 * Shader by name, and two modal editors for such an element. `render` runs every frame and calls
 * the rest; whatever must outlast a frame is kept in members, such as the flags that say which
 * editor is open. The elements being edited are held as references and resolved again each frame,
 * because the document can change in between. A grid choice, a new material and the "Done" of its
 * editor are written to the command at once.
 */
#include "editor/attributes/TexturePicker.h"

#include "editor/assetlibrary/AssetGridUi.h"
#include "editor/attributes/AttributeContext.h"
#include "editor/blocks/UIUtils.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/BaseUI.h"
#include "engine/engineui/RecordedWidgets.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/Zorvane3DUtils.h"
#include "engine/engineui/ItemTooltip.h"

#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>
#include <imgui.h>
#include <pugixml.hpp>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace Zorvane3D {

namespace {

constexpr const char* kTextureType = "string";
constexpr const char* kEditMaterialPopup = "EditMaterialPopup";
// ImGui shows only the part before "##" as the title; the rest just makes the ID distinct.
constexpr const char* kGearPopup = "EditReferencedMaterial##gear";
constexpr int kGridColumns = 7;
constexpr float kThumbnailSize = 64.0f;
constexpr float kGridBottomRoom = 100.0f;
constexpr float kCellPadding = 5.0f;
constexpr float kEditorWidth = 450.0f;
constexpr float kEditorHeight = 500.0f;
constexpr float kEditorBottomRoom = 40.0f;
constexpr float kDoneWidth = 80.0f;

// One grid item: a Material or Shader of the document.
struct MaterialEntry {
  std::string name;
  // Used for the swatch that stands in when no texture has the entry's name; empty when the
  // element has no colour.
  std::string color;
};

// The editors of an element are centred and sized each time they open.
void placeEditorWindow(float width, float height) {
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_Appearing);
}

}  // namespace

// Both editors draw their content through this callback and are skipped without it.
bool TexturePicker::canEditElements() const {
  return context && context->engine && context->renderForNodeCallback;
}

pugi::xml_node TexturePicker::findMaterialOrShaderByName(const std::string& name) const {
  // An element without a name reads as an empty text, so without this check an empty value would
  // match the first unnamed one.
  if (name.empty() || !context || !context->engine) return {};
  pugi::xml_document* document = context->engine->getSourceXml();
  if (!document) return {};
  // Materials are searched first, so a Material wins over a Shader of the same name; among equals
  // the first in the document is taken.
  for (const char* query : {"//Material", "//Shader"}) {
    for (const pugi::xpath_node& match : document->select_nodes(query)) {
      if (name == match.node().attribute("name").value()) return match.node();
    }
  }
  return {};
}

std::string TexturePicker::getNextMaterialName() const {
  return ZrvSourceFiles::getInstance()->getNextAutoName("material");
}

// Null until the icon group is ready, in which case the caller draws a "*" button. The cached
// pointer is dropped on a change of generation before anything else, so an old one is never
// returned.
void* TexturePicker::getGearIcon() {
  // The texture went with the engine that loaded it.
  if (gearIconGeneration != UIUtils::getCacheGeneration()) {
    gearIconGeneration = UIUtils::getCacheGeneration();
    gearIconTexture = nullptr;
  }
  if (!UIUtils::blockIconGroupReady()) return nullptr;
  return UIUtils::loadIconTexture("gear.png", gearIconTexture, "BlockIcons", 0);
}

void TexturePicker::render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
                           const pugi::xml_node& schemaAttribute) {
  const std::string current = getAttributeValue(command, name, schemaAttribute);
  // For display only. The gear button below gets the full `current`, since a shortened name would
  // find no element.
  char shown[kRowValueBytes];
  copyShownValue(current, shown);
  // Room for the gear and "..." buttons.
  ImGui::PushItemWidth(ImGui::CalcItemWidth() - scaledSize(37.0f) - ImGui::GetFrameHeight() -
                       ImGui::GetStyle().ItemSpacing.x);
  RecordedWidgets::inputText(("##" + name + "_picker_value").c_str(), shown, sizeof shown,
                             ImGuiInputTextFlags_ReadOnly);
  ImGui::PopItemWidth();
  ImGui::SameLine();
  renderGearButton(current);
  ImGui::SameLine();
  if (RecordedWidgets::button(("...##" + name).c_str())) {
    // Keeps the text from before the first change for "Cancel", even if the button is pressed
    // again before the popup is forgotten.
    if (!hasInitialValue(name)) storeInitialValue(name, attr.value());
    setPickerOpen(name, true);
    ImGui::OpenPopup(name.c_str());
  }

  setupPickerPopup(name);
  bool open = isPickerOpen(name);
  if (BaseUI::beginPopupModal(name.c_str(), &open, getPickerWindowFlags())) {
    if (!open) closePopup(name);
    drawSearchBar("##TextureSearch", searchBuffer, sizeof searchBuffer, "Search textures...");
    drawGrid(name, command, schemaAttribute);
    const FooterButton footer = drawAddOkClearCancelRow();
    if (footer == FooterButton::Add) {
      addMaterial(name, command, schemaAttribute);
    } else {
      applyFooterButton(footer, name, command, schemaAttribute, kTextureType);
    }
    // A modal on top of the picker.
    renderEditMaterialPopup(name, command, schemaAttribute);
    ImGui::EndPopup();
  }
  forgetClosedPopup(name, open);
  // Drawn outside the picker's popup, so the gear works without the picker being open.
  renderGearEditPopup();
}

// Gathers the entries anew each frame, so a material that was added or renamed shows up without
// any refresh. They are copies, so writing a choice to the document in the middle of the loop does
// not disturb the cells still to be drawn.
void TexturePicker::drawGrid(const std::string& name, pugi::xml_node& command, const pugi::xml_node& schemaAttribute) {
  const std::string filter = toLowerCase(searchBuffer);
  std::vector<MaterialEntry> entries;
  if (pugi::xml_document* document = context && context->engine ? context->engine->getSourceXml() : nullptr) {
    for (const char* query : {"//Material", "//Shader"}) {
      for (const pugi::xpath_node& match : document->select_nodes(query)) {
        const pugi::xml_node element = match.node();
        // Shaders for the whole screen cannot serve as a texture choice. An element without a
        // target is kept.
        if (std::string_view(element.attribute("target").value()) == "Screen") continue;
        const std::string entryName = element.attribute("name").value();
        if (entryName.empty()) continue;
        if (!filter.empty() && toLowerCase(entryName).find(filter) == std::string::npos) continue;
        entries.push_back({entryName, element.attribute("color").value()});
      }
    }
  }
  // Stable, so where names are equal a Material stays ahead of a Shader, as gathered.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const MaterialEntry& a, const MaterialEntry& b) { return a.name < b.name; });

  const float thumbnail = scaledSize(kThumbnailSize);
  ImGui::BeginChild("##thumbnail", ImVec2(0.0f, ImGui::GetContentRegionAvail().y - scaledSize(kGridBottomRoom)), true);
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(scaledSize(kCellPadding), scaledSize(kCellPadding)));
  if (ImGui::BeginTable("TexturePickerTable", kGridColumns,
                        ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoSavedSettings)) {
    // Null when there is no texture manager; each entry then gets a swatch.
    Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr();
    for (std::size_t k = 0; k < entries.size(); ++k) {
      const MaterialEntry& entry = entries[k];
      // Entries 0, 7 and 14 begin a row; entry 9 lands in column 2 of the second row.
      if (k % kGridColumns == 0) ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(static_cast<int>(k % kGridColumns));
      // The index keeps cells of equally named elements apart.
      ImGui::PushID(static_cast<int>(k));
      const Ogre::TexturePtr texture = textures ? textures->getByName(entry.name, Ogre::RGN_DEFAULT) : nullptr;
      bool clicked = false;
      if (texture) {
        clicked = AssetGridUi::drawImageCell(("TextureButton" + std::to_string(k)).c_str(), texture,
                                             ImVec2(thumbnail, thumbnail));
      } else {
        // Entries are gathered only when `context` and its engine are set, so both can be used
        // here without a check.
        clicked = AssetGridUi::drawColorSwatch(context->engine, entry.color, thumbnail);
        // Outside agents find a swatch by the name under it.
        RecordedWidgets::recordLastItem(entry.name.c_str(), 0);
      }
      ImGui::PopID();
      // Wraps the name at the width of the thumbnail with its padding, so a long name grows
      // downwards and does not widen the column.
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + thumbnail + 2.0f * ImGui::GetStyle().FramePadding.x);
      ImGui::TextUnformatted(entry.name.c_str());
      ImGui::PopTextWrapPos();
      if (clicked) setValueAndUpdateLua(kTextureType, name, command, entry.name, schemaAttribute, nullptr);
    }
    ImGui::EndTable();
  }
  // The style was pushed before the table began, so it is popped whether or not the table was
  // drawn.
  ImGui::PopStyleVar();
  ImGui::EndChild();
}

// Creates the block, points the command at it and opens its editor on top of the picker. The name
// is written before any editing, so closing the editor without "Done" still leaves the new
// material chosen.
void TexturePicker::addMaterial(const std::string& name, pugi::xml_node& command,
                                const pugi::xml_node& schemaAttribute) {
  if (!context || !context->engine) return;
  const std::string materialName = getNextMaterialName();
  const std::string created = createBlock("Material", materialName, command);
  if (created.empty()) return;
  // The result starts with the new block's id, such as "42". Being optional, it tells an id of 0
  // from a text without a number.
  const std::optional<int> id = Zorvane3DUtils::parseLeadingInt(created);
  if (!id) {
    ZrvLog::message("TexturePicker: Failed to parse block ID: " + ZrvLog::printable(created));
    return;
  }
  editMaterial = ZrvElementRef(sourceFiles, context->engine->getXmlNodeById(*id));
  showEditMaterialPopup = true;
  if (command) setValueAndUpdateLua(kTextureType, name, command, materialName, schemaAttribute, nullptr);
  // Runs inside the picker's popup, as `renderEditMaterialPopup` does. ImGui derives a popup's ID
  // from the window it is called in, so opening it elsewhere would not match.
  ImGui::OpenPopup(kEditMaterialPopup);
}

void TexturePicker::renderEditMaterialPopup(const std::string& name, pugi::xml_node& command,
                                            const pugi::xml_node& schemaAttribute) {
  if (!canEditElements()) return;
  placeEditorWindow(scaledSize(kEditorWidth), scaledSize(kEditorHeight));
  bool open = showEditMaterialPopup;
  if (BaseUI::beginPopupModal(kEditMaterialPopup, &open, 0)) {
    // An undo or a new document may have taken the material away.
    pugi::xml_node material = editMaterial.resolve();
    // Closing takes effect after this frame, so the body is still finished below, without the
    // attributes if the material is gone.
    if (!open || !material) {
      showEditMaterialPopup = false;
      ImGui::CloseCurrentPopup();
    }
    if (material) {
      ImGui::BeginChild("##MaterialAttrs", ImVec2(0.0f, ImGui::GetContentRegionAvail().y - scaledSize(kEditorBottomRoom)),
                        true);
      context->renderForNodeCallback(material);
      ImGui::EndChild();
    }
    const float done = scaledSize(kDoneWidth);
    // Centres the button: in a window 450 wide, one of 80 starts at 185.
    ImGui::SetCursorPosX((ImGui::GetWindowWidth() - done) * 0.5f);
    if (RecordedWidgets::button("Done", ImVec2(done, 0.0f))) {
      // The name as edited, so a renamed material stays referenced.
      material = editMaterial.resolve();
      const std::string materialName = material ? material.attribute("name").value() : "";
      // If the material has vanished or lost its name, the command keeps the value it had.
      if (!materialName.empty() && command) {
        setValueAndUpdateLua(kTextureType, name, command, materialName, schemaAttribute, nullptr);
      }
      showEditMaterialPopup = false;
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
  // The close button in the title bar clears only the local copy, so that is carried over to the
  // member here.
  if (!open) showEditMaterialPopup = false;
}

void TexturePicker::renderGearButton(const std::string& value) {
  const ImGuiStyle& style = ImGui::GetStyle();
  // ImGui adds the frame padding on both sides of an image button. With a row 21 high and a
  // padding of 3, an icon of 15 fills the row exactly.
  const float side = ImGui::GetFrameHeight() - 2.0f * style.FramePadding.y;
  void* icon = getGearIcon();
  const bool enabled = !value.empty();
  ImGui::BeginDisabled(!enabled);
  const bool pressed = icon ? RecordedWidgets::imageButton("##openMaterialGear", static_cast<ImTextureID>(icon),
                                                           ImVec2(side, side))
                            : RecordedWidgets::button("*##openMaterialGear", ImVec2(side, side));
  ImGui::EndDisabled();
  if (!enabled) return;
  if (ImGui::IsItemHovered()) showTooltip("Edit \"" + value + "\"");
  if (!pressed) return;
  const pugi::xml_node element = findMaterialOrShaderByName(value);
  // A value need not name a Material or Shader of the document; pressing the gear then does
  // nothing.
  if (!element) return;
  gearElement = ZrvElementRef(sourceFiles, element);
  // Only leaves a request. `renderGearEditPopup` opens the popup itself, so that opening and
  // drawing happen in the same ID scope.
  gearPopupRequested = true;
}

// `gearPopupRequested` lasts from the press to the opening, `gearPopupOpen` from then until the
// popup closes. With neither set there is nothing to draw.
void TexturePicker::renderGearEditPopup() {
  if (!gearPopupRequested && !gearPopupOpen) return;
  if (!canEditElements()) return;
  if (gearPopupRequested) {
    ImGui::OpenPopup(kGearPopup);
    gearPopupRequested = false;
    gearPopupOpen = true;
  }
  placeEditorWindow(scaledSize(kEditorWidth), scaledSize(kEditorHeight));
  if (!BaseUI::beginPopupModal(kGearPopup, &gearPopupOpen, 0)) {
    // The popup is not showing, so the flag follows. `EndPopup` may be called only after a
    // successful begin, hence the early return.
    gearPopupOpen = false;
    return;
  }
  // Found again every frame: an undo or a reload renumbers or frees it.
  pugi::xml_node element = gearElement.resolve();
  if (!element) gearPopupOpen = false;
  // Serves both the title bar's close button and an element that has disappeared.
  if (!gearPopupOpen) ImGui::CloseCurrentPopup();
  if (element) {
    ImGui::BeginChild("##ReferencedMaterialAttrs",
                      ImVec2(0.0f, ImGui::GetContentRegionAvail().y - scaledSize(kEditorBottomRoom)), true);
    context->renderForNodeCallback(element);
    ImGui::EndChild();
    // Drawing the attributes may have changed the document, so the element is resolved again
    // before its id is read below.
    element = gearElement.resolve();
  }
  const ImGuiStyle& style = ImGui::GetStyle();
  const float done = scaledSize(kDoneWidth);
  if (context->gotoBlockCallback && element) {
    // The width ImGui gives a button sized by its label, needed in advance to centre the pair.
    // With 78 for this one, a spacing of 8 and 80 for "Done", the pair takes 166 and starts at 142
    // in a window 450 wide.
    const float gotoWidth = ImGui::CalcTextSize("Goto Block").x + 2.0f * style.FramePadding.x;
    ImGui::SetCursorPosX((ImGui::GetWindowWidth() - (gotoWidth + style.ItemSpacing.x + done)) * 0.5f);
    if (RecordedWidgets::button("Goto Block")) {
      gearPopupOpen = false;
      ImGui::CloseCurrentPopup();
      // The popup is told to close before the jump. An element without an id is passed on as -1.
      context->gotoBlockCallback(element.attribute("id").as_int(-1));
    }
    ImGui::SameLine();
  } else {
    ImGui::SetCursorPosX((ImGui::GetWindowWidth() - done) * 0.5f);
  }
  if (RecordedWidgets::button("Done", ImVec2(done, 0.0f))) {
    gearPopupOpen = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

}  // namespace Zorvane3D
