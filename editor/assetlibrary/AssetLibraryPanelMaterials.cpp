// The Materials tab (the document's materials and shaders, dragged onto
// objects or edited in a popup), the "Apply to:" choice, and how a material
// is found, made for a dropped picture and applied to one object or to
// every texturable element of a whole model.
#include "editor/assetlibrary/AssetLibraryPanel.h"

#include "editor/assetlibrary/AssetGridUi.h"
#include "editor/attributes/AttributesEditor.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/ClippedTableCells.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/XmlTreeWalk.h"
#include "utils/storage/Zorvane3DUtils.h"
#include "engine/engineui/ItemTooltip.h"

#include <OgreTexture.h>
#include <OgreTextureManager.h>
#include <imgui.h>

#include <algorithm>
#include <cstring>

namespace Zorvane3D {

namespace {

// ImGui shows the part before "##" and uses the whole string as the id. The opening and the
// drawing of the popup must use the same string.
constexpr const char* kEditMaterialPopup = "Edit Material##AssetLibrary";
// Shared by the "Add Material..." button and reuseOrCreateMaterial, which both read an id from the
// text that block creation returns.
constexpr const char* kMaterialIdLog = "AssetLibraryPanel: failed to parse material block id: ";
constexpr std::size_t kMaterialLabelBytes = 12;

float materialScaled(float length) { return length * BaseUI::uiScale(); }

}  // namespace

// Both buttons show one flag, so exactly one of them is on. applyDroppedMaterial reads the flag at
// the moment of the drop.
void AssetLibraryPanel::drawApplyToRadio() {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Apply to:");
  ImGui::SameLine();
  if (RecordedWidgets::radioButton("Model", applyToWholeModel)) applyToWholeModel = true;
  ImGui::SameLine();
  if (RecordedWidgets::radioButton("Sub Model", !applyToWholeModel)) applyToWholeModel = false;
}

// Builds the list afresh from the document on each call, so the nodes in it are meant for the
// current frame and should not be stored. The search ignores case: "BR" finds "Brick".
std::vector<AssetLibraryPanel::MaterialEntry> AssetLibraryPanel::collectMaterialEntries() const {
  const std::string search = Zorvane3DUtils::toLower(searchBuffer);
  std::vector<MaterialEntry> entries;
  for (const char* xpath : {"//Material", "//Shader"}) {
    const bool shader = std::strcmp(xpath, "//Shader") == 0;
    for (const pugi::xml_node element : documentElements(xpath)) {
      std::string name = element.attribute("name").value();
      // An element without a name could be neither looked up as a texture nor assigned to an
      // object, so it is not listed.
      if (name.empty()) continue;
      if (!search.empty() && Zorvane3DUtils::toLower(name).find(search) == std::string::npos) continue;
      const bool screen = shader && std::strcmp(element.attribute("target").value(), "Screen") == 0;
      entries.push_back({std::move(name), element, shader, screen});
    }
  }
  // Names compare by byte, so "Zinc" comes before "brick". The stable sort keeps equal names in
  // the order collected: materials before shaders, each in the order found.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const MaterialEntry& a, const MaterialEntry& b) { return a.name < b.name; });
  return entries;
}

// Draws the radio buttons, the grid and the add button. A cell can be dragged onto an object or
// clicked to open the editor, and the conditions below keep one gesture from doing both.
void AssetLibraryPanel::drawMaterialsTab() {
  const std::vector<MaterialEntry> entries = collectMaterialEntries();
  drawApplyToRadio();
  beginScrollableGrid("##AssetLibraryMaterials");
  const ImGuiStyle& style = ImGui::GetStyle();
  const float cell = materialScaled(64);
  const float room = ImGui::GetContentRegionAvail().x - style.ScrollbarSize;
  // A column needs the cell plus frame and cell padding on both sides. At scale 1 with a frame
  // padding of 4 that is 2 * (4 + 5) + 64 = 82, so a room of 400 holds 4 columns. The lower bound
  // of 1 matters in a very narrow panel, as a table cannot have zero columns.
  const int columns = std::max(1, static_cast<int>(room / (2 * (style.FramePadding.x + materialScaled(5)) + cell)));
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(materialScaled(5), materialScaled(5)));
  if (ImGui::BeginTable("AssetLibraryMaterialsTable", columns,
                        ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoSavedSettings)) {
    Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr();
    Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
    drawClippedTableCells(static_cast<int>(entries.size()), columns, [&](int index) {
      const MaterialEntry& entry = entries[static_cast<std::size_t>(index)];
      ImGui::PushID(index);
      // The texture is looked up under the element's own name. If there is none, the cell falls
      // back to a shader cell or a swatch of the material's colour.
      const Ogre::TexturePtr texture =
          textures ? textures->getByName(entry.name, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME) : nullptr;
      bool clicked = false;
      if (texture) {
        clicked = AssetGridUi::drawImageCell("MaterialCell", texture, ImVec2(cell, cell));
      } else if (entry.isShader) {
        clicked = drawShaderMaterialCell(entry.node, cell);
      } else {
        clicked = AssetGridUi::drawColorSwatch(engine, entry.node.attribute("color").value(), cell);
      }
      // Found by the element's name, as a user reads it.
      RecordedWidgets::recordLastItemText(entry.name, 0);
      // Screen shaders can be edited here but not dragged. This must follow the cell directly, as
      // must the hover test below, because both ask about ImGui's last item.
      if (cellDragStarted(index) && !dragActive && !entry.isScreenShader && !dragBlockedUntilRelease) {
        startMaterialDrag(entry.name, texture);
      }
      // The release that ends a drag is no click.
      if (clicked && !dragActive && ImGui::GetFrameCount() != dragEndFrame) openMaterialEditor(entry.node);
      if (ImGui::IsItemHovered()) {
        const char* suffix = entry.isScreenShader ? " (screen shader)" : (entry.isShader ? " (shader)" : "");
        showTooltip(entry.name + suffix);
      }
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + cell);
      // The name goes through "%s" because TextWrapped takes a format string, and a percent sign
      // in a name would otherwise be read as one.
      ImGui::TextWrapped("%s", AssetGridUi::truncatedLabel(entry.name, kMaterialLabelBytes).c_str());
      ImGui::PopTextWrapPos();
      ImGui::PopID();
      return true;
    });
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  endScrollableGrid();

  // The button stands left of the && so that it is drawn even when no callback is set; a click
  // then does nothing.
  if (RecordedWidgets::button("Add Material...") && createBlockCallback) {
    const std::string name = ZrvSourceFiles::getInstance()->getNextAutoName("material");
    const std::optional<int> id = createElement("Material", {{"name", name}}, kMaterialIdLog);
    Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
    // The new element is fetched by its id, and the editor opens only if the creation returned
    // one.
    if (id && engine) openMaterialEditor(engine->getXmlNodeById(*id));
  }
}

// Keeps the id rather than the node, as the node may vanish while the popup is open. An element
// without an id reads as -1 and makes no request; the popup itself opens later, in
// drawMaterialEditPopup.
void AssetLibraryPanel::openMaterialEditor(pugi::xml_node element) {
  if (!element) return;
  editMaterialId = element.attribute("id").as_int(-1);
  if (editMaterialId >= 0) editMaterialOpenRequest = true;
}

// editMaterialPopupOpen says that the editor is wanted, not that it is visible: it stays true
// while another dialog hides the popup. The title bar, the buttons and a vanished element all end
// it by clearing this flag.
void AssetLibraryPanel::drawMaterialEditPopup() {
  if (editMaterialOpenRequest) editMaterialPopupOpen = true;
  if (!editMaterialPopupOpen) return;
  // Comes back once a dialog that displaced it has closed.
  ModalQueue::openWhenDue(kEditMaterialPopup, editMaterialOpenRequest);
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(materialScaled(450), materialScaled(500)), ImGuiCond_Appearing);
  if (!beginPopupModal(kEditMaterialPopup, &editMaterialPopupOpen, 0)) return;
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  // Looked up every frame: an edit, undo or agent may have removed it.
  pugi::xml_node element = engine ? engine->getXmlNodeById(editMaterialId) : pugi::xml_node();
  if (!element) editMaterialPopupOpen = false;
  if (editMaterialPopupOpen && attributesEditor) {
    ImGui::BeginChild("##AssetLibraryMaterialAttributes",
                      ImVec2(0, ImGui::GetContentRegionAvail().y - materialScaled(40)), true);
    attributesEditor->renderAttributesForNode(element);
    ImGui::EndChild();
    const ImGuiStyle& style = ImGui::GetStyle();
    const float gotoWidth = ImGui::CalcTextSize("Goto Block").x + 2 * style.FramePadding.x;
    const float doneWidth = materialScaled(80);
    // Centres the two buttons with the gap between them. In a window 450 wide with buttons of 90
    // and 80 and a spacing of 8, the row starts at (450 - 90 - 80 - 8) / 2 = 136.
    ImGui::SetCursorPosX((ImGui::GetWindowWidth() - gotoWidth - doneWidth - style.ItemSpacing.x) * 0.5f);
    if (RecordedWidgets::button("Goto Block", ImVec2(gotoWidth, 0)) && gotoBlockCallback) {
      // The popup is closed before the callback runs, so the jump to the block does not happen
      // beneath an open modal.
      editMaterialPopupOpen = false;
      ImGui::CloseCurrentPopup();
      gotoBlockCallback(editMaterialId);
    }
    ImGui::SameLine();
    if (RecordedWidgets::button("Done", ImVec2(doneWidth, 0))) editMaterialPopupOpen = false;
  }
  // Must run between a successful begin and EndPopup, since CloseCurrentPopup acts on the popup
  // being drawn.
  if (!editMaterialPopupOpen) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

// The first match in the order found wins, and the picture text must be equal to the letter. An
// empty result means no match, or a match without a name; the caller treats both as nothing to
// reuse.
std::string AssetLibraryPanel::findMaterialNameByPicture(const std::string& picture) {
  for (const pugi::xml_node material : documentElements("//Material")) {
    if (picture == material.attribute("picture").value()) return material.attribute("name").value();
  }
  return {};
}

pugi::xml_node AssetLibraryPanel::findMaterialByName(const std::string& name) {
  // A missing attribute reads as an empty string, so without this test an empty name would match
  // the first nameless material.
  if (name.empty()) return {};
  for (const pugi::xml_node material : documentElements("//Material")) {
    if (name == material.attribute("name").value()) return material;
  }
  return {};
}

// Returns the name of a material that shows the picture, or an empty string if none could be made.
// Dropping the same picture twice therefore yields one material, not two.
std::string AssetLibraryPanel::reuseOrCreateMaterial(const std::string& picture) {
  if (std::string reused = findMaterialNameByPicture(picture); !reused.empty()) return reused;
  if (!createBlockCallback) return {};
  const std::string name = ZrvSourceFiles::getInstance()->getNextAutoName("material");
  const std::string text = createBlockCallback("Material", {{"name", name}, {"picture", picture}});
  if (text.empty()) return {};
  const std::optional<int> id = Zorvane3DUtils::parseLeadingInt(text);
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  // An unreadable id is only logged and the name is still returned, as objects refer to a material
  // by name. What is skipped is the loading of the picture, which needs the id.
  if (!id) {
    ZrvLog::message(kMaterialIdLog + text);
  } else if (engine) {
    // The running material shows the picture once it is in the cache.
    const std::string cacheName = FileManager::resolveAssetCacheName(picture);
    // The callback may run after this function has returned, so it holds the cache name by value
    // and asks for the engine again. The attribute is updated before the rebuild, so that the
    // rebuilt material has the new picture.
    loadElementAssets(engine->getXmlNodeById(*id), [cacheName](int loadedId) {
      Zorvane3DEngine* current = Zorvane3DEngine::getEngine();
      if (!current) return;
      current->updateLuaAttribute(loadedId, "picture", cacheName, "string");
      current->rebuildMaterialObject(loadedId, true);
    });
  }
  return name;
}

// Writes the name to the document and to the Lua side, so that the saved source and the scene
// agree. An id that is not in the document changes nothing.
void AssetLibraryPanel::applyMaterialToObject(int id, const std::string& name) {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  pugi::xml_node element = engine ? engine->getXmlNodeById(id) : pugi::xml_node();
  if (!element) return;
  ZrvSourceFiles::getInstance()->setAttribute(element, "texture", name);
  engine->updateLuaAttribute(id, "texture", name, "string");
}

void AssetLibraryPanel::applyMaterialToObjectAndChildren(pugi::xml_node element, const std::string& name) {
  forEachTexturableElement(element, [&](int id) { applyMaterialToObject(id, name); });
}

void AssetLibraryPanel::forEachTexturableElement(pugi::xml_node element, const std::function<void(int)>& apply) {
  // Without recursion: a model may nest however deeply.
  XmlTreeWalk::preOrder(element, [&](pugi::xml_node node) {
    // Text and comments are passed over. An element that takes no texture is still entered, so a
    // plain group does not hide the texturable parts inside it.
    if (node.type() != pugi::node_element) return XmlTreeWalk::Step::Over;
    if (commandSupportsTexture(node.name())) apply(node.attribute("id").as_int(-1));
    return XmlTreeWalk::Step::Into;
  });
}

// Supplies the two ways of applying a material; applyToTarget picks one and handles the selection.
void AssetLibraryPanel::applyMaterialToTarget(int id, bool wholeModel, const std::string& name) {
  applyToTarget(
      id, wholeModel, [&](pugi::xml_node element) { applyMaterialToObjectAndChildren(element, name); },
      [&](int one) { applyMaterialToObject(one, name); });
}

// Runs exactly one of the two callbacks: whole with the node of the model that id belongs to, or
// one with the id itself. Without an engine neither runs and the selection stays as it was.
void AssetLibraryPanel::applyToTarget(int id, bool wholeModel, const std::function<void(pugi::xml_node)>& whole,
                                      const std::function<void(int)>& one) {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  if (!engine) return;
  int selected = id;
  if (wholeModel) {
    selected = findWholeModelXmlId(id);
    whole(engine->getXmlNodeById(selected));
  } else {
    one(id);
  }
  // Selects what was changed: the model's own id after a whole-model change, otherwise the id
  // passed in. It comes last, so the selection is made when the change is already in place.
  if (selectBlockCallback) selectBlockCallback(selected);
}

// The target is the stored dropTargetId, which has to be set before this is called.
void AssetLibraryPanel::applyDroppedMaterial(const std::string& name) {
  applyMaterialToTarget(dropTargetId, applyToWholeModel, name);
}

}  // namespace Zorvane3D
