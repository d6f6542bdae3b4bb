// Shader presets in the asset library: the Shaders tab's list, thumbnails,
// cell colour and width, and a preset dropped into the scene, inserted into
// the document and, for a material shader, attached to the object under
// the mouse.
#include "editor/assetlibrary/AssetLibraryPanel.h"

#include "editor/assetlibrary/AssetGridUi.h"
#include "editor/blocks/BlockDefaultsTemplate.h"
#include "editor/blocks/BlocksHelper.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/CodeSchema.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/script/ScriptParser.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreException.h>
#include <OgreTexture.h>
#include <OgreTextureManager.h>
#include <imgui.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace Zorvane3D {

namespace {

// Resource group for the thumbnails. loadShaderThumbnailByCommand registers the folder under this
// name and loads from the same one, so both uses must agree.
constexpr const char* kShaderThumbnailGroup = "ShaderThumbnails";

float shaderScaled(float length) { return length * BaseUI::uiScale(); }

// Null when there is no engine, no script parser or no schema. Callers take null as "no presets"
// or keep their default, so none of them needs the engine to be running.
std::shared_ptr<CodeSchema> engineSchema() {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  const std::shared_ptr<ScriptParser> parser = engine ? engine->getScriptParser() : nullptr;
  return parser ? parser->schema : nullptr;
}

}  // namespace

std::vector<std::string> AssetLibraryPanel::listShaderPresets() const {
  std::vector<std::string> captions;
  if (const std::shared_ptr<CodeSchema> schema = engineSchema()) {
    for (const pugi::xml_node& command : schema->getAssetLibraryPresets("Shader")) {
      captions.push_back(CodeSchema::getCommandCaption(command));
    }
  }
  return captions;
}

// Matches the whole caption exactly, so of two presets with equal captions only the first in the
// schema's order is found. The node returned is a handle that owns nothing: it is valid only while
// the document it points into lives.
pugi::xml_node AssetLibraryPanel::findShaderPresetCommand(const std::string& caption) const {
  if (const std::shared_ptr<CodeSchema> schema = engineSchema()) {
    for (const pugi::xml_node& command : schema->getAssetLibraryPresets("Shader")) {
      if (CodeSchema::getCommandCaption(command) == caption) return command;
    }
  }
  return {};
}

Ogre::TexturePtr AssetLibraryPanel::getShaderPresetThumbnail(const std::string& caption) {
  // An unknown caption gives an empty node, whose attribute reads as "". The loader answers that
  // with null, so no check is needed here.
  return loadShaderThumbnailByCommand(findShaderPresetCommand(caption).attribute("name").value());
}

Ogre::TexturePtr AssetLibraryPanel::loadShaderThumbnailByCommand(const std::string& presetName) {
  if (presetName.empty()) return nullptr;
  if (const auto known = shaderThumbnails.find(presetName); known != shaderThumbnails.end()) return known->second;
  // A failed load stays recorded as null: it is tried once per run.
  Ogre::TexturePtr& entry = shaderThumbnails[presetName];
  // The name becomes part of a file name below, so it is checked first. The null entry is already
  // recorded by then, and a refused name returns from the lookup above next time.
  if (!BlockDefaultsTemplate::isUsableName(presetName)) return nullptr;
  try {
    FileManager::registerMediaSubfolderGroup("shaders/thumbnails", kShaderThumbnailGroup, false);
    // A preset named "glow" loads "glow.png". OGRE throws when it cannot find or read the file,
    // and the catch below turns that into a null thumbnail instead of an error in the middle of a
    // frame.
    entry = Ogre::TextureManager::getSingleton().load(presetName + ".png", kShaderThumbnailGroup, Ogre::TEX_TYPE_2D,
                                                      Ogre::MIP_DEFAULT, 1.0f);
  } catch (const Ogre::Exception&) {
    entry.reset();
  }
  return entry;
}

// Worked out on the first call only: the flag is set before the schema is asked, and later calls
// return the stored colour whatever that first call found.
ImVec4 AssetLibraryPanel::getShaderCellColor() {
  if (shaderCellColorResolved) return shaderCellColor;
  shaderCellColorResolved = true;
  const std::shared_ptr<CodeSchema> schema = engineSchema();
  if (!schema) return shaderCellColor;
  const pugi::xml_node category = schema->getCategoryNode("Shader");
  std::string text = category.attribute("fillColor2").value();
  // A missing attribute and an empty one both read as "", so either leads to the second attribute.
  if (text.empty()) text = category.attribute("contextMenuColor").value();
  shaderCellColor = BlocksHelper::hexColorToImVec4(text, shaderCellColor);
  return shaderCellColor;
}

// Factor by which a cell may grow so that the columns fill the panel; it never shrinks a cell. At
// UI scale 1 on desktop, with 620 available, a scrollbar of 20, 4 columns and a frame padding of
// 4, the room is 600 / 4 - 2 * (5 + 2 + 4) = 128, and 128 / 96 gives about 1.33. With 6 columns
// the room is 78, less than 96, so the result is 1.
float AssetLibraryPanel::shaderFillWidthScale(int columns) const {
  if (columns <= 0) return 1.0f;
  const ImGuiStyle& style = ImGui::GetStyle();
  const float base = shaderScaled(isMobileMode() ? 62.4f : 96.0f);
  const float room = (ImGui::GetContentRegionAvail().x - style.ScrollbarSize) / static_cast<float>(columns) -
                     2 * (shaderScaled(5) + shaderScaled(2) + style.FramePadding.x);
  return room > base ? room / base : 1.0f;
}

bool AssetLibraryPanel::drawShaderMaterialCell(pugi::xml_node shader, float size) {
  // A shader of the project is looked up by its shaderType, which serves here as the preset's
  // command name; its own name plays no part.
  const Ogre::TexturePtr thumbnail = loadShaderThumbnailByCommand(shader.attribute("shaderType").value());
  if (!thumbnail) {
    ImGui::PushStyleColor(ImGuiCol_Button, getShaderCellColor());
    // ImGui does not draw the text after ##, it only uses it as the ID. That ID is the same for
    // each shader, so the ID stack around the call has to tell the cells apart.
    const bool clicked = RecordedWidgets::button("##ShaderCell", ImVec2(size, size));
    ImGui::PopStyleColor();
    return clicked;
  }
  return AssetGridUi::drawImageCell("ShaderCell", thumbnail, ImVec2(size, size));
}

void AssetLibraryPanel::prepareShaderDrag() {
  // Both fields are reset first, so a preset or file that cannot be read leaves empty XML behind
  // and not the shader of the previous drag.
  dragShaderXml.clear();
  dragShaderTarget = "Material";
  if (dragSource == Local) return prepareLocalShaderDrag();
  const std::string presetName = findShaderPresetCommand(dragLabel).attribute("name").value();
  const pugi::xml_node root = BlockDefaultsTemplate::getShaderPresetRoot(presetName);
  if (!root) return;
  dragShaderXml = BlockDefaultsTemplate::getShaderPresetXml(presetName);
  const pugi::xml_attribute target = root.attribute("target");
  // Only a missing attribute becomes "Material"; an empty one stays empty, which
  // dropShaderIntoScene treats like any target other than "Screen".
  dragShaderTarget = target ? target.value() : "Material";
}

void AssetLibraryPanel::prepareLocalShaderDrag() {
  std::vector<std::uint8_t> bytes;
  if (!LocalStorage::readLocalAsset(catalog(Shaders).config.assetKey, dragLabel, bytes,
                                    LocalStorage::kMaxDisplayBytes)) {
    return;
  }
  pugi::xml_document parsed;
  // The text is parsed before it is kept, so a malformed file leaves dragShaderXml empty. Whether
  // the root is a Shader is checked later, in insertDroppedShader.
  if (!parsed.load_buffer(bytes.data(), bytes.size(), pugi::parse_default)) return;
  dragShaderXml.assign(bytes.begin(), bytes.end());
  const pugi::xml_attribute target = parsed.first_child().attribute("target");
  dragShaderTarget = target ? target.value() : "Material";
}

void AssetLibraryPanel::dropShaderIntoScene() {
  // A screen shader belongs to no object: -1 drops the target even when the mouse is over one.
  const int targetId = dragShaderTarget == "Screen" ? -1 : dropTargetId;
  insertDroppedShader(dragShaderXml, targetId, applyToWholeModel);
}

void AssetLibraryPanel::insertDroppedShader(const std::string& xml, int targetId, bool wholeModel) {
  pugi::xml_document parsed;
  const pugi::xml_parse_result result = parsed.load_buffer(xml.data(), xml.size(), pugi::parse_default);
  const pugi::xml_node shader = parsed.first_child();
  // Empty XML, as a failed drag preparation leaves it, does not parse either and is reported here.
  if (!result || std::string_view(shader.name()) != "Shader") {
    reportError(BlocksHelper::shaderRefusal(result, xml));
    return;
  }
  const pugi::xml_attribute targetAttribute = shader.attribute("target");
  const std::string target = targetAttribute ? targetAttribute.value() : "Material";
  if (!insertShaderSubtreeCallback) return;
  // The callback's returned name, not the one in the XML, identifies the shader from here on. An
  // empty name means there is nothing to select or attach.
  const std::string name = insertShaderSubtreeCallback(xml);
  if (name.empty()) return;
  // Without an object to attach to, the new block is selected instead. The target is read from the
  // XML again, so a screen shader is not attached even if the caller passed an object.
  if (targetId == -1 || target == "Screen") {
    const pugi::xml_node inserted = findProjectShaderByName(name);
    if (selectBlockCallback && inserted) selectBlockCallback(inserted.attribute("id").as_int(-1));
    return;
  }
  applyShaderMaterialToTarget(targetId, wholeModel, name);
}

void AssetLibraryPanel::applyShaderMaterialToTarget(int id, bool wholeModel, const std::string& shaderName) {
  applyToTarget(
      id, wholeModel, [&](pugi::xml_node element) { applyShaderToObjectAndChildren(element, shaderName); },
      [&](int one) { applyShaderToObjectMaterial(one, shaderName); });
}

void AssetLibraryPanel::applyShaderToObjectAndChildren(pugi::xml_node element, const std::string& shaderName) {
  // The materials are looked up once for the whole model.
  std::unordered_map<std::string, pugi::xml_node> materials;
  for (const pugi::xml_node material : documentElements("//Material")) {
    // emplace keeps the first of several materials with the same name.
    materials.emplace(material.attribute("name").value(), material);
  }
  const auto materialNamed = [&materials](const std::string& name) {
    // A Material without a name is stored under "", so an element without a texture would match it
    // if empty names were looked up.
    const auto found = name.empty() ? materials.end() : materials.find(name);
    return found == materials.end() ? pugi::xml_node() : found->second;
  };
  forEachTexturableElement(element, [&](int id) { applyShaderToElementMaterial(id, shaderName, materialNamed); });
}

void AssetLibraryPanel::applyShaderToObjectMaterial(int id, const std::string& shaderName) {
  applyShaderToElementMaterial(id, shaderName, [this](const std::string& name) { return findMaterialByName(name); });
}

// If the element's texture names a Material, the shader is added to that Material, and other
// objects naming it share the change. Otherwise the shader's own name is applied to the object as
// its material. The lookup is passed in so that a whole model can use one prepared map and a
// single object a plain search.
void AssetLibraryPanel::applyShaderToElementMaterial(
    int id, const std::string& shaderName, const std::function<pugi::xml_node(const std::string&)>& materialNamed) {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  const pugi::xml_node element = engine ? engine->getXmlNodeById(id) : pugi::xml_node();
  if (!element) return;
  const pugi::xml_node material = materialNamed(element.attribute("texture").value());
  if (!material) {
    applyMaterialToObject(id, shaderName);
  } else {
    addShaderToMaterialPicker(material, shaderName);
  }
}

void AssetLibraryPanel::addShaderToMaterialPicker(pugi::xml_node material, const std::string& shaderName) {
  const std::string current = material.attribute("shaderPicker").value();
  const std::vector<std::string> listed = Zorvane3DUtils::splitStringTrimmed(current, ',');
  // Parts of a model often share a material: the first one adds the shader, and the others stop
  // here without another write or rebuild. Entries are compared trimmed, so "rim" is found in
  // "blur, rim", while adding "glow" gives "blur, rim,glow".
  if (std::find(listed.begin(), listed.end(), shaderName) != listed.end()) return;
  const std::string value = current.empty() ? shaderName : current + "," + shaderName;
  // The document is written first and keeps the change even without an engine. The Lua value
  // follows, and the rebuild comes last, once both hold the new list.
  ZrvSourceFiles::getInstance()->setAttribute(material, "shaderPicker", value);
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  if (!engine) return;
  const int id = material.attribute("id").as_int(-1);
  engine->updateLuaAttribute(id, "shaderPicker", value, "string");
  engine->rebuildMaterialObject(id, true);
}

pugi::xml_node AssetLibraryPanel::findProjectShaderByName(const std::string& name) {
  for (const pugi::xml_node shader : documentElements("//Shader")) {
    if (name == shader.attribute("name").value()) return shader;
  }
  return {};
}

}  // namespace Zorvane3D
