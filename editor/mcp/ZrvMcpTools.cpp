/*
 * Turns a tool name and its JSON arguments into an MCP result. A call scans a fixed table for the
 * name, then runs the matching member function, either directly or inside a scope object built on
 * the editor. Handlers share the editor, engine, log buffer and UI tracker picked up at
 * construction. The result helpers at the end give text, errors and images the same outer
 * "content" array.
 */
#include "editor/mcp/ZrvMcpTools.h"

#include "editor/shell/Zorvane3DEditor.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "utils/net/Base64.h"

#include <algorithm>
#include <iterator>

namespace Zorvane3D {

using nlohmann::json;

namespace {

using Handler = json (ZrvMcpTools::*)(const json& arguments);

// Member pointers carry no object, so one constant table serves any instance. Default arguments
// don't apply through such a pointer, so `call` must pass `arguments` even to handlers that
// declare a default.
struct DispatchRow {
  const char* name;
  Handler handler;
};

// Tool name to handler. "get_screenshot_burst" never comes here: the
// server runs it itself, frame by frame.
const DispatchRow kDispatch[] = {
    {"get_documentation", &ZrvMcpTools::getDocumentation},
    {"get_game_xml", &ZrvMcpTools::getGameXml},
    {"apply_edits", &ZrvMcpTools::applyEdits},
    {"set_game_xml", &ZrvMcpTools::setGameXml},
    {"run_game", &ZrvMcpTools::runGame},
    {"stop_game", &ZrvMcpTools::stopGame},
    {"undo", &ZrvMcpTools::undoEdit},
    {"redo", &ZrvMcpTools::redoEdit},
    {"restart_editor", &ZrvMcpTools::restartEditor},
    {"get_status", &ZrvMcpTools::getStatus},
    {"get_logs", &ZrvMcpTools::getLogs},
    {"eval_lua", &ZrvMcpTools::evalLua},
    {"get_operation_status", &ZrvMcpTools::getOperationStatus},
    {"send_input", &ZrvMcpTools::sendInput},
    {"get_screenshot", &ZrvMcpTools::getScreenshot},
    {"get_scene_info", &ZrvMcpTools::getSceneInfo},
    {"get_render_state", &ZrvMcpTools::getRenderState},
    {"get_ui_info", &ZrvMcpTools::getUiInfo},
    {"get_editor_ui", &ZrvMcpTools::getEditorUi},
    {"click_element", &ZrvMcpTools::clickElement},
    {"type_text", &ZrvMcpTools::typeText},
    {"select_object", &ZrvMcpTools::selectObject},
    {"import_asset", &ZrvMcpTools::importAsset},
    {"list_local_assets", &ZrvMcpTools::listLocalAssets},
    {"save_project", &ZrvMcpTools::saveProject},
    {"save_project_as", &ZrvMcpTools::saveProjectAs},
    {"open_project", &ZrvMcpTools::openProject},
    {"new_project", &ZrvMcpTools::newProject},
    {"list_projects", &ZrvMcpTools::listProjects},
    {"list_user_assets", &ZrvMcpTools::listUserAssets},
    {"list_shaders", &ZrvMcpTools::listShaders},
    {"save_shader", &ZrvMcpTools::saveShader},
    {"load_shader", &ZrvMcpTools::loadShader},
    {"export_game", &ZrvMcpTools::exportGame},
};

}  // namespace

// The pointers and the log reference are borrowed, so what they refer to must outlive this object.
ZrvMcpTools::ZrvMcpTools(Zorvane3DEditor* editorObject, ZrvLogRingBuffer& logs)
    : editor(editorObject),
      engine(Zorvane3DEngine::getEngine()),
      logRingBuffer(logs),
      uiTracker(ZrvImguiUiTracker::instance()) {}

json ZrvMcpTools::call(const std::string& name, const json& arguments) {
  const auto row = std::find_if(std::begin(kDispatch), std::end(kDispatch),
                                [&](const DispatchRow& entry) { return name == entry.name; });
  if (row == std::end(kDispatch)) return errorResult("Unknown tool: " + name);
  // Tested before the scope is built, so a call on the server thread doesn't construct one on the
  // editor.
  if (isThreadSafe(name)) return (this->*(row->handler))(arguments);
  // Named so that it lives until the handler has returned; an unnamed temporary would end at this
  // semicolon.
  Zorvane3DEditor::ToolCallScope headless(editor);
  return (this->*(row->handler))(arguments);
}

// A name added here makes `call` skip the editor scope, so its handler must not rely on it.
bool ZrvMcpTools::isThreadSafe(const std::string& name) {
  return name == "get_logs" || name == "get_documentation";
}

void ZrvMcpTools::armUiCapture() {
  if (engine != nullptr && engine->getPlayStatus() == PlayStatus::Stopped) uiTracker->arm();
}

json ZrvMcpTools::textResult(const std::string& text) {
  // For "ok" this gives {"content":[{"text":"ok","type":"text"}]}; `json::array` keeps the single
  // item inside a list.
  return json{{"content", json::array({{{"text", text}, {"type", "text"}}})}};
}

json ZrvMcpTools::errorResult(const std::string& text) {
  json result = textResult(text);
  // Only errors carry this key; successful results leave it out.
  result["isError"] = true;
  return result;
}

// The bytes are not converted, so they must already be JPEG data.
json ZrvMcpTools::imageResult(const std::vector<unsigned char>& bytes) {
  const std::string data = base64_encode(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return json{{"content", json::array({{{"data", data}, {"mimeType", "image/jpeg"}, {"type", "image"}}})}};
}

}  // namespace Zorvane3D
