// Dragging assets out of the library into the 3D view: the drag's start,
// its step each frame, the preview beside the mouse, the highlighted object
// that would take a texture, and what a drop makes of each asset type.
#include "editor/assetlibrary/AssetLibraryPanel.h"

#include "editor/assetlibrary/AssetGridUi.h"
#include "engine/assets/AssetLoader.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/CodeSchema.h"
#include "engine/document/ZrvEditGroup.h"
#include "engine/document/ZrvElementRef.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/TouchScrollHelper.h"
#include "engine/scene/ZrvBase3D.h"
#include "engine/script/ScriptParser.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreSceneNode.h>
#include <OgreStringConverter.h>
#include <OgreTexture.h>
#include <imgui.h>

#include <cstring>
#include <optional>

namespace Zorvane3D {

namespace {

constexpr int kAssetRetries = 3;

float dragScaled(float length) { return length * BaseUI::uiScale(); }

// Whether the mouse is over an ImGui window. The cell a desktop drag
// started on stays the active item while the button is held, which would
// hide every window from ImGui's plain hover test.
bool overAnyWindow() {
  return ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
}

}  // namespace

// Six is the precision, and width 0 adds no padding, so the blank fill character is not used.
// 12.3456789 becomes "12.3457", and 1234567 becomes "1.23457e+06".
std::string AssetLibraryPanel::coordinateText(float value) {
  return Ogre::StringConverter::toString(value, 6, 0, ' ');
}

// Must be called straight after the cell is submitted, since both branches ask ImGui about the
// last item. On desktop it stays true in each frame while the button holds the cell active and the
// mouse has moved 8 pixels from the press, not just in the first one; `dragBlockedUntilRelease`
// therefore has to stop a cancelled drag from starting again.
bool AssetLibraryPanel::cellDragStarted(int index) {
  if (isMobileMode()) return dragDetector.dragStarted(index, ImGui::IsItemHovered(), dragActive);
  return ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 8.0f);
}

void AssetLibraryPanel::startDrag(AssetType type, const std::string& payload, const std::string& label,
                                  Ogre::TexturePtr thumbnail) {
  // After Escape or a right click the left button is still down and the cell still reports a drag.
  // Without this test the cancelled drag would start again at once.
  if (dragBlockedUntilRelease) return;
  beginDrag(type, false, payload, label, std::move(thumbnail));
  if (type == Shaders) {
    // `rfind` with position 0 tests the prefix only: "local:glow" gives 0 and so Local, while
    // "glow" gives npos and so Public. Shaders take their source from the payload, not from the
    // source tab that is open.
    dragSource = payload.rfind("local:", 0) == 0 ? Local : Public;
    prepareShaderDrag();
  } else {
    dragSource = currentSource;
  }
}

void AssetLibraryPanel::startMaterialDrag(const std::string& name, Ogre::TexturePtr thumbnail) {
  if (dragBlockedUntilRelease) return;
  // The Textures type is only a filler here: `dragIsMaterial` is tested before the type when the
  // drop is made, so the payload is read as a material name and not as a picture.
  beginDrag(Textures, true, name, name, std::move(thumbnail));
}

void AssetLibraryPanel::beginDrag(AssetType type, bool material, const std::string& payload, const std::string& label,
                                  Ogre::TexturePtr thumbnail) {
  dragType = type;
  dragActive = true;
  dragIsMaterial = material;
  dragPayload = payload;
  dragLabel = label;
  dragTexture = std::move(thumbnail);
  // Touch scrolling stops while the drag lasts.
  TouchScrollHelper::setDragInProgress(true);
}

// The drag's step for one frame. The order matters: a lost target is forgotten first, then a
// cancel is looked for, and only then does a button that is no longer down count as a drop. A
// cancel in the same frame as the release therefore drops nothing.
void AssetLibraryPanel::updateDrag() {
  // Comes before the `dragActive` test because the block outlives the drag that set it.
  if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) dragBlockedUntilRelease = false;
  if (!dragActive) return;
  // An edit, undo or reload may have taken the highlighted object away.
  if (dropTargetNode && !dropTargetObject()) {
    // Only the fields are cleared. The node may already be destroyed, so its bounding box must not
    // be switched off through the old pointer.
    dropTarget.reset();
    dropTargetNode = nullptr;
    dropTargetId = -1;
    dropTargetName.clear();
  }
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), true) ||
      ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
    endDrag();
    return;
  }
  // Models, sounds, videos and shaders whose target is "Screen" are not applied to an object, so
  // no box is shown for them and `dropTargetId` stays -1.
  const bool aimsAtObjects =
      dragType == Textures || dragIsMaterial || (dragType == Shaders && dragShaderTarget != "Screen");
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
    if (aimsAtObjects && !overAnyWindow()) {
      updateTextureDropTarget(mouse);
    } else {
      clearTextureDropTarget();
    }
    drawDragPreview();
    return;
  }
  // The target is not searched again on release: the drop uses the one highlighted in the last
  // frame with the button down. A release over a window makes nothing. `endDrag` has to follow the
  // drop, as it clears the target and the material flag that the drop reads.
  if (!overAnyWindow()) dropAssetIntoScene(mouse);
  endDrag();
}

void AssetLibraryPanel::endDrag() {
  clearTextureDropTarget();
  TouchScrollHelper::setDragInProgress(false);
  dragActive = false;
  dragIsMaterial = false;
  dragEndFrame = ImGui::GetFrameCount();
  dragTexture.reset();
  // True after a cancel with the button still held, false after a normal drop, where the button is
  // already up. `updateDrag` lifts it on release.
  dragBlockedUntilRelease = ImGui::IsMouseDown(ImGuiMouseButton_Left);
}

void AssetLibraryPanel::drawDragPreview() {
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  ImGui::SetNextWindowPos(ImVec2(mouse.x + dragScaled(12), mouse.y + dragScaled(12)), ImGuiCond_Always,
                          ImVec2(0, 0));
  ImGui::SetNextWindowBgAlpha(0.7f);
  // NoMouseInputs keeps the preview out of ImGui's hover test. Otherwise this window could count
  // as the one under the mouse and `overAnyWindow` would refuse the drop.
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoMouseInputs | ImGuiWindowFlags_NoFocusOnAppearing |
                                 ImGuiWindowFlags_NoNav;
  if (ImGui::Begin("##assetLibraryDragPreview", nullptr, flags)) {
    if (dragTexture) {
      const float side = dragScaled(64);
      ImGui::Image(AssetGridUi::textureId(dragTexture), ImVec2(side, side), ImVec2(0, 0), ImVec2(1, 1), ImVec4(1, 1, 1, 1), ImVec4(0, 0, 0, 0));
    }
    ImGui::TextUnformatted(dragLabel.c_str());
    if (dropTargetId != -1) ImGui::TextColored(ImVec4(0.4f, 1.0f, 0.4f, 1.0f), "Apply to: %s", dropTargetName.c_str());
  }
  ImGui::End();
}

// The lock ends on return, so the raw pointer is for immediate use and must not be stored.
ZrvBase3D* AssetLibraryPanel::dropTargetObject() const {
  const std::shared_ptr<ZrvBase3D> object = dropTarget.lock();
  // A cleared object has let its node go; a node it made since is not the
  // one whose box is shown.
  return object && object->getNode() && object->getNode() == dropTargetNode ? object.get() : nullptr;
}

void AssetLibraryPanel::clearTextureDropTarget() {
  if (ZrvBase3D* shown = dropTargetObject()) shown->getNode()->showBoundingBox(false);
  dropTarget.reset();
  dropTargetNode = nullptr;
  dropTargetId = -1;
  dropTargetName.clear();
}

// Two objects can be involved. With `applyToWholeModel` set and the mouse over sub-model 12 of
// model 7, the box and the shown name belong to 7, while `dropTargetId` holds 12, the object
// actually hit.
void AssetLibraryPanel::updateTextureDropTarget(ImVec2 mouse) {
  ZrvBase3D* object = findTextureTargetUnderScreenPoint(mouse);
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  if (!object || !engine) {
    clearTextureDropTarget();
    return;
  }
  ZrvBase3D* highlighted = object;
  if (applyToWholeModel) {
    if (ZrvBase3D* whole = engine->getObjByXmlId(findWholeModelXmlId(object->getXmlId()))) highlighted = whole;
  }
  Ogre::SceneNode* node = highlighted->getNode();
  // The second test catches a new object whose node has the same address as the lost one. When
  // neither test holds, the box is already right and is left alone.
  if (node != dropTargetNode || !dropTargetObject()) {
    if (ZrvBase3D* shown = dropTargetObject()) shown->getNode()->showBoundingBox(false);
    dropTarget = highlighted->weak_from_this();
    dropTargetNode = node;
    if (node) node->showBoundingBox(true);
  }
  dropTargetId = object->getXmlId();
  const pugi::xml_node element = engine->getXmlNodeById(highlighted->getXmlId());
  dropTargetName = element.attribute("name").value();
  // An element without a name is shown by its command, such as "Model".
  if (dropTargetName.empty()) dropTargetName = element.name();
}

ZrvBase3D* AssetLibraryPanel::findTextureTargetUnderScreenPoint(ImVec2 point) {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  if (!engine) return nullptr;
  // The nearest object drawn under the point only, found through the
  // registry's entity-name index: a hidden one takes no texture.
  const std::string nearest = engine->nearestDrawnEntityUnderScreenPoint(static_cast<int>(point.x),
                                                                         static_cast<int>(point.y), SceneObject, true, true);
  if (nearest.empty()) return nullptr;
  ZrvBase3D* object = engine->getModelByEntityName(nearest);
  if (!object) return nullptr;
  const pugi::xml_node element = engine->getXmlNodeById(object->getXmlId());
  if (!element || !commandSupportsTexture(element.name())) return nullptr;
  return object;
}

// The schema decides, not the element's present attributes: an object with no texture set yet
// still qualifies. Without an engine, parser or schema the answer is no.
bool AssetLibraryPanel::commandSupportsTexture(const std::string& command) const {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  const std::shared_ptr<ScriptParser> parser = engine ? engine->getScriptParser() : nullptr;
  if (!parser || !parser->schema) return false;
  return static_cast<bool>(parser->schema->getAttribute(command, "texture"));
}

// Climbs the scene nodes from the object's parent to the nearest one owned by an object with the
// SceneObject mask. Nodes without an owner are passed over. The id comes back unchanged when the
// object is missing, has no node, is itself a SceneObject or has no such ancestor.
int AssetLibraryPanel::findWholeModelXmlId(int id) {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  ZrvBase3D* object = engine ? engine->getObjByXmlId(id) : nullptr;
  if (!object || !object->getNode() || object->getMask() == SceneObject) return id;
  for (const Ogre::Node* parent = object->getNode()->getParent(); parent; parent = parent->getParent()) {
    const ZrvBase3D* owner = ZrvBase3D::fromNode(parent);
    if (owner && owner->getMask() == SceneObject) return owner->getXmlId();
  }
  return id;
}

void AssetLibraryPanel::dropAssetIntoScene(ImVec2 mouse) {
  // One drop, one undo step: the new element or material and the attributes
  // it writes.
  std::optional<ZrvEditGroup> group(std::in_place, sourceFiles ? sourceFiles : ZrvSourceFiles::getInstance());
  if (dragIsMaterial) {
    if (dropTargetId != -1) applyDroppedMaterial(dragPayload);
    return;
  }
  if (!createBlockCallback) return;
  constexpr const char* kIdLog = "AssetLibraryPanel: failed to parse block id: ";
  switch (dragType) {
    case Textures: {
      // Done even when no object is under the mouse: the document then gets the material, or keeps
      // the one it has, and nothing is applied.
      const std::string material = reuseOrCreateMaterial(dragPayload);
      if (!material.empty() && dropTargetId != -1) applyDroppedMaterial(material);
      return;
    }
    case Models: {
      Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
      if (!engine) return;
      const Ogre::Vector3 at = engine->convert2DTo3D(mouse);
      const std::optional<int> id = createElement(
          "Model",
          {{"fileName", dragPayload}, {"x", coordinateText(at.x)}, {"y", coordinateText(at.y)},
           {"z", coordinateText(at.z)}},
          kIdLog);
      if (!id) return;
      // A file already at hand scales the model at once: still a step of
      // its own.
      group.reset();
      applyModelDropAutoScale(*id);
      if (selectBlockCallback) selectBlockCallback(*id);
      return;
    }
    case Sounds: {
      // A sound file the document already loads is selected instead of being added twice. The
      // comparison is on the exact `fileName` text.
      for (const pugi::xml_node sound : documentElements("//LoadSound")) {
        if (dragPayload != sound.attribute("fileName").value()) continue;
        if (selectBlockCallback) selectBlockCallback(sound.attribute("id").as_int(-1));
        return;
      }
      const std::string name = ZrvSourceFiles::getInstance()->getNextAutoName("sound");
      const std::optional<int> id = createElement("LoadSound", {{"fileName", dragPayload}, {"name", name}}, kIdLog);
      if (id && selectBlockCallback) selectBlockCallback(*id);
      return;
    }
    case Videos: {
      const std::optional<int> id = createElement("Video", {{"fileName", dragPayload}}, kIdLog);
      if (id && selectBlockCallback) selectBlockCallback(*id);
      return;
    }
    case Shaders:
      dropShaderIntoScene();
      return;
    default:
      return;
  }
}

void AssetLibraryPanel::applyModelDropAutoScale(int id) {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  if (!engine) return;
  const pugi::xml_node element = engine->getXmlNodeById(id);
  if (!element) return;
  // Read before `fileName` is emptied below; the callback puts this cache name back once the
  // assets are loaded.
  const std::string cacheName = FileManager::resolveAssetCacheName(element.attribute("fileName").value());
  engine->updateLuaAttribute(id, "fileName", "", "string");
  // Capturing `this` relies on `loadElementAssets`, which runs the callback only while the panel's
  // token is alive.
  loadElementAssets(element, [this, cacheName](int loadedId) {
    Zorvane3DEngine* current = Zorvane3DEngine::getEngine();
    if (!current) return;
    current->updateLuaAttribute(loadedId, "fileName", cacheName, "string");
    // The scale is an undo step of its own, after the drop's.
    ZrvEditGroup group(sourceFiles ? sourceFiles : ZrvSourceFiles::getInstance());
    current->applyObjectAutoScale(loadedId);
  });
}

std::optional<int> AssetLibraryPanel::createElement(const std::string& command,
                                                    const std::map<std::string, std::string>& attributes,
                                                    const char* parseFailureLog) {
  if (!createBlockCallback) return std::nullopt;
  const std::string text = createBlockCallback(command, attributes);
  // An empty answer means nothing was made and is not logged; only text that yields no number is.
  if (text.empty()) return std::nullopt;
  const std::optional<int> id = Zorvane3DUtils::parseLeadingInt(text);
  if (!id) ZrvLog::message(parseFailureLog + text);
  return id;
}

void AssetLibraryPanel::loadElementAssets(pugi::xml_node element, std::function<void(int)> loaded) {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  const std::shared_ptr<AssetLoader> loader = engine ? engine->getAssetLoader() : nullptr;
  if (!loader || !element) return;
  // The load ends in a later frame: the element may be gone or renumbered
  // by then, and the panel with it.
  const ZrvElementRef held(ZrvSourceFiles::getInstance(), element);
  loader->LoadNodeAssets(
      element, engine->getSourceVersion(),
      [token = aliveToken(), held, loaded = std::move(loaded)] {
        // The element is looked up again and its id read now, not captured at the start: if 31
        // became 30 during the load, `loaded` gets 30.
        const pugi::xml_node now = held.resolve();
        if (token.expired() || !now) return;
        loaded(now.attribute("id").as_int(-1));
      },
      kAssetRetries);
}

std::vector<pugi::xml_node> AssetLibraryPanel::documentElements(const char* xpath) const {
  std::vector<pugi::xml_node> found;
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  pugi::xml_document* document = engine ? engine->getSourceXml() : nullptr;
  if (!document) return found;
  // The results are handles into the live document, not copies, so a change made through one edits
  // the document itself.
  for (const pugi::xpath_node& match : document->select_nodes(xpath)) found.push_back(match.node());
  return found;
}

}  // namespace Zorvane3D
