// The callbacks through which the block editor, the properties panel and
// the asset library reach the editor. Each captures only the editor, which
// outlives every panel.
#include "editor/shell/Zorvane3DEditor.h"

#include "editor/assetlibrary/AssetLibraryPanel.h"
#include "editor/attributes/AttributesEditor.h"
#include "editor/blocks/BlocksHelper.h"
#include "editor/blocks/ContextMenu.h"
#include "editor/chrome/AllUI.h"
#include "editor/dialogs/CodeEditorPopup.h"
#include "engine/engineui/OpenResourceDialog.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/scene/ZrvBase3D.h"
#include "engine/ui2d/ZrvGizmo2D.h"

namespace Zorvane3D {

// Connects the three panels to the editor by handing each a set of lambdas that forward to the
// editor's own methods. Without the UI there is nothing to connect and it returns at once, so the
// UI has to be built before this runs. Most lambdas look up the editor's state when called, so a
// panel sees the document, level or project of that moment.
void Zorvane3DEditor::setupBlocksHelper() {
  if (!allUI) return;
  BlocksHelper& helper = *allUI->blocksHelper;
  helper.setSourceFiles(sourceFiles);
  // Evaluated once, while this runs, unlike the document and the current level below, which are
  // asked for on each call.
  helper.setScriptParser(getScriptParser());
  helper.setShowErrorCallback([this](const std::string& message) { showErrorMessage(message); });
  helper.setRegisterXmlNodeCallback([this](pugi::xml_node& node) { registerXmlNode(node); });
  helper.setRunPartialSourceCallback(
      [this](pugi::xml_node& node, pugi::xml_node& parent) { runPartialSource(node, parent); });
  helper.setConvert2DTo3DCallback([this](ImVec2 point) { return convert2DTo3D(point); });
  helper.setGetSourceXmlCallback([this] { return getSourceXml(); });
  helper.setGetCurLevelCallback([this] { return getCurLevel(); });
  // After a rebuild: a level deleted meanwhile is not asked for.
  helper.setSetLevelCallback([this](const std::string& level) { enterLevelIfKnown(level); });
  // Both functions arrive by value and are moved on, so this lambda keeps neither. The third
  // argument is true for every reload asked for through here.
  helper.setUpdateScriptCallback([this](bool play, std::function<void()> loaded, std::function<void()> dropped) {
    updateScript(play, std::move(loaded), true, std::move(dropped));
  });
  helper.setDeselectAllCallback([this] { deselectAll(); });
  helper.setSetXmlSourceStringCallback([this](const std::string& xml) { setXmlSourceString(xml); });
  // While set, the frame step skips its base work and no editor UI draws.
  helper.setStopRenderingCallback([this](bool stopped) { isStopping = stopped; });
  // The pointer loses its type here: code that casts it back has to use the type shownObject()
  // returns.
  helper.setGetSelectedObjectCallback([this]() -> void* { return shownObject(); });
  helper.setGetSceneCenterScreenPosCallback([this] { return getSceneCenterScreenPos(); });

  // Shared by the properties panel and the asset library. Each gets a copy holding just the editor
  // pointer, so it stays valid after this local is gone.
  const auto create = [this](const std::string& command, const std::map<std::string, std::string>& attributes) {
    return createBlock(command, attributes);
  };
  AttributesEditor& properties = *allUI->attributesEditor;
  properties.setCreateBlockCallback(create);
  properties.setSelectBlockCallback([this](int xmlId) { selectBlockByXmlId(xmlId, true); });
  properties.setGotoBlockCallback([this](int xmlId) { gotoBlock(xmlId); });
  properties.setSelectResourceNameCallback(
      [this](const std::string& type, std::function<void(const std::string&)> chosen) {
        // Checked again because the callback runs later than this setup. With no UI the request is
        // dropped and the chosen function is never called.
        if (allUI) allUI->openResourceDialog->showForSelection(type, std::move(chosen));
      });
  properties.setUpdatePluginFromServerCallback(
      [this](pugi::xml_node& plugin, const std::string& pluginName) { inlinePluginIntoBlock(plugin, pluginName); });
  properties.setSaveShaderDialogCallback([this](pugi::xml_node& shader) { showSaveShaderDialogForNode(shader); });
  properties.setEditCodeCallback(
      [this](const std::string& label, const std::string& code, std::function<void(const std::string&)> saved) {
        if (allUI) allUI->codeEditorPopup->show(label, code, std::move(saved));
      });

  AssetLibraryPanel& library = *allUI->assetLibraryPanel;
  library.createBlockCallback = create;
  // Passes false where the properties panel passes true to the same method, so the two selections
  // are not interchangeable.
  library.selectBlockCallback = [this](int xmlId) { selectBlockByXmlId(xmlId, false); };
  library.gotoBlockCallback = [this](int xmlId) { gotoBlock(xmlId); };
  library.insertShaderSubtreeCallback = [this](const std::string& shaderXml) { return insertShaderSubtree(shaderXml); };
  // Reads the name at each call, so a project renamed or switched later is followed without wiring
  // the library again.
  library.projectNameCallback = [this] { return project.projectName; };
}

}  // namespace Zorvane3D
