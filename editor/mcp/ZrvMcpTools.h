#pragma once

#include "editor/mcp/OperationSlot.h"
#include "editor/mcp/ZrvMcpProtocol.h"
#include "utils/export/ExportService.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zorvane3D {

class OperationTicket;
class Zorvane3DEditor;
class Zorvane3DEngine;
class ZrvImguiUiTracker;
class ZrvLogRingBuffer;
struct ZrvInputStep;

// The editor-side object behind the MCP tools: the tool catalogue and the
// documentation resources, dispatch of a tool call by name to its handler,
// which tools may run on the server thread, and the three shapes of tool
// result every handler returns.
class ZrvMcpTools {
 public:
  // The engine must exist already; it is taken once, here.
  ZrvMcpTools(Zorvane3DEditor* editor, ZrvLogRingBuffer& logRingBuffer);
  ZrvMcpTools(const ZrvMcpTools&) = delete;
  ZrvMcpTools& operator=(const ZrvMcpTools&) = delete;

  // Runs the named tool's handler and returns its result unchanged; a name
  // without a handler gives the error result "Unknown tool: " + name.
  nlohmann::json call(const std::string& name, const nlohmann::json& arguments);

  // The read-only tools that may run on the HTTP server thread.
  static bool isThreadSafe(const std::string& name);

  // Main thread, between frames: in edit mode, makes the UI item recorder
  // record the next frame afresh; in any other play status does nothing.
  void armUiCapture();

  static nlohmann::json textResult(const std::string& text);
  static nlohmann::json errorResult(const std::string& text);
  // Base64 of the bytes as a JPEG image item.
  static nlohmann::json imageResult(const std::vector<unsigned char>& bytes);

  // The 35 tools offered to agents, in catalogue order, built afresh.
  static std::vector<ZrvMcpProtocol::ToolDefinition> definitions();

  // The five documentation resources, and the text of one (empty when none).
  static std::vector<ZrvMcpProtocol::ResourceDefinition> resourceDefinitions();
  static std::string readResource(const std::string& uri);

  // The "get_documentation" tool: a knowledge-base section by name, and for
  // "examples" a listing or one example by title.
  nlohmann::json getDocumentation(const nlohmann::json& arguments);
  static nlohmann::json getExamples(const std::string& examplesText, const std::string& name);

  // The game document as agents read it: element ids kept, GUIDs left out.
  std::string currentXmlWithIds() const;
  // 16 lower-case hex digits of the text's 64-bit FNV-1a hash.
  static std::string revisionOf(const std::string& text);

  // Game XML tools. Every edit is checked against the schema before
  // anything changes and lands as one undo step.
  nlohmann::json getGameXml(const nlohmann::json& arguments = {});
  nlohmann::json applyEdits(const nlohmann::json& arguments);
  nlohmann::json setGameXml(const nlohmann::json& arguments);
  // `baseXml` empty validates `newXml` in full, else only what it brings in.
  nlohmann::json applyFullXml(const std::string& baseXml, const std::string& newXml, const std::string& prefix,
                              bool skipValidation);
  // The project tools' guard: an error result for a changed project unless
  // `force` is true.
  std::optional<nlohmann::json> checkUnsavedChanges(const nlohmann::json& arguments);

  // Play, undo/redo and restart: each starts the work and tells how to wait.
  nlohmann::json runGame(const nlohmann::json& arguments = {});
  nlohmann::json stopGame(const nlohmann::json& arguments = {});
  nlohmann::json undoEdit(const nlohmann::json& arguments = {});
  nlohmann::json redoEdit(const nlohmann::json& arguments = {});
  nlohmann::json restartEditor(const nlohmann::json& arguments = {});
  // What restart_editor hands the new process.
  std::vector<std::string> relaunchArguments() const;

  // Status (main thread) and log lines (any thread: the ring buffer only).
  nlohmann::json getStatus(const nlohmann::json& arguments = {});
  nlohmann::json getLogs(const nlohmann::json& arguments);

  // Runs a Lua chunk in the engine's state; stopped once it runs longer
  // than `luaTimeLimit`.
  nlohmann::json evalLua(const nlohmann::json& arguments);
  std::chrono::milliseconds luaTimeLimit{5000};

  // The operation slot and its one pending job, run by the controller's
  // pump after the queued tool calls.
  bool beginOperation(const std::string& name, nlohmann::json& refusal);
  // What beginOperation answers while `operation` runs.
  static nlohmann::json operationRunningRefusal(const std::string& operation);
  void updateOperationProgress(float fraction, const std::string& text);
  void finishOperation(bool success, const std::string& text);
  nlohmann::json getOperationStatus(const nlohmann::json& arguments = {});
  void startPendingExport();
  const OperationSlot& operationSlot() const { return slot; }
  std::function<void()> pendingExport;
  // Counts the operations begun; the ticket of the one begun last, which
  // its work's callbacks hold (see OperationTicket).
  std::uint64_t operationNumber() const { return operationsBegun; }
  std::shared_ptr<OperationTicket> operationTicket();

  // Project tools: the editor's headless save, save as, open and new, and
  // the local and cloud project lists.
  nlohmann::json saveProject(const nlohmann::json& arguments = {});
  nlohmann::json saveProjectAs(const nlohmann::json& arguments);
  nlohmann::json openProject(const nlohmann::json& arguments);
  nlohmann::json newProject(const nlohmann::json& arguments);
  nlohmann::json listProjects(const nlohmann::json& arguments = {});
  // A project load's work: it reports once through `done`, with the texts
  // the tool answers, whether it runs at once or after the recovery answer.
  using ProjectLoadDone = std::function<void(bool, const std::string&)>;
  using ProjectLoad = std::function<void(ZrvMcpTools&, ProjectLoadDone)>;
  // A project load asked while the user is asked whether to recover an
  // autosave: an operation that runs `load` after the answer, with the
  // unsaved-changes guard checked again then.
  nlohmann::json waitForRecoveryAnswer(const std::string& operation, const nlohmann::json& arguments,
                                       ProjectLoad load);

  // Asset tools: imports into the local asset store, its listing, and the
  // signed-in user's cloud asset lists.
  nlohmann::json importAsset(const nlohmann::json& arguments);
  nlohmann::json listLocalAssets(const nlohmann::json& arguments);
  nlohmann::json listUserAssets(const nlohmann::json& arguments);
  // How long the cloud asset list may take.
  std::chrono::milliseconds userAssetsTimeout{30000};

  // Shader tools: the presets, local and cloud shaders, saving a Shader
  // block and inserting a stored shader.
  nlohmann::json listShaders(const nlohmann::json& arguments = {});
  nlohmann::json saveShader(const nlohmann::json& arguments);
  nlohmann::json loadShader(const nlohmann::json& arguments);
  static nlohmann::json shaderInsertResult(const std::string& insertedName);

  // "export_game": local Windows, Android and Web exports as the slot's
  // pending job, Mac and Android bundles through the cloud.
  nlohmann::json exportGame(const nlohmann::json& arguments);
  nlohmann::json startWindowsExport(const nlohmann::json& arguments, const std::string& appName,
                                    const std::string& xml, const ExportService::Options& options);
  nlohmann::json startAndroidExport(const nlohmann::json& arguments, const std::string& appName,
                                    const std::string& xml, const ExportService::Options& options);
  nlohmann::json startWebExport(const std::string& appName, const std::string& xml,
                                const ExportService::Options& options);
  nlohmann::json startCloudExport(ExportService::Platform platform, const std::string& appName,
                                  const std::string& xml, const ExportService::Options& options);
  // While any export runs (the Export dialog's or an agent's), the refusal
  // of export_game; from the process-wide record alone, so the server
  // thread answers with it before posting a job, while the main thread may
  // be held by that export's outside tools. Any thread.
  static std::optional<nlohmann::json> exportRunningRefusal();
  // Claims the editor's running export for the agent's export of `appName`
  // and then the slot; on either refusal, false with its result. The
  // ticket holds the claim until the export has reported.
  bool beginExport(ExportService::Platform platform, const std::string& appName, nlohmann::json& refusal,
                   std::shared_ptr<OperationTicket>& ticket);
  // Installs the tools from `index` on, one after another, then runs
  // `continuation`; a failed download fails the ticket's operation.
  void ensureExportTools(std::vector<std::string> tools, std::size_t index, std::shared_ptr<OperationTicket> ticket,
                         std::function<void()> continuation);
  // What agents queued is only played after the call returns: every
  // accepted input answers with this.
  static constexpr const char* kQueuedText =
      "Queued. Poll get_status for inputActive:false before the next action or a screenshot.";
  static constexpr float kDefaultHoldSeconds = 0.1f;

  // "send_input": keys, clicks, drags, wheel and sequences in window pixels,
  // handed whole to the engine's synthetic input queue or refused whole.
  nlohmann::json sendInput(const nlohmann::json& arguments);
  nlohmann::json sendInputKeys(const nlohmann::json& arguments);
  nlohmann::json sendInputClick(const nlohmann::json& arguments);
  nlohmann::json sendInputDrag(const nlohmann::json& arguments);
  nlohmann::json sendInputScroll(const nlohmann::json& arguments);
  nlohmann::json sendInputSequence(const nlohmann::json& arguments);
  // False with the refusal text for an unknown op.
  bool parseSequenceStep(const nlohmann::json& step, ZrvInputStep& out, std::string& error) const;
  void clampToWindow(int& x, int& y) const;

  // "get_screenshot": the live camera, a chosen viewpoint or the window.
  nlohmann::json getScreenshot(const nlohmann::json& arguments);

  // "get_scene_info" and "get_render_state": the live 3D objects.
  nlohmann::json getSceneInfo(const nlohmann::json& arguments);
  nlohmann::json getRenderState(const nlohmann::json& arguments);

  // "get_ui_info" (the game's 2D elements) and "get_editor_ui" (the widgets
  // the armed recorder saw in the last frame).
  nlohmann::json getUiInfo(const nlohmann::json& arguments);
  nlohmann::json getEditorUi(const nlohmann::json& arguments);

  // "click_element", "type_text" and "select_object": acting by name or id.
  nlohmann::json clickElement(const nlohmann::json& arguments);
  nlohmann::json typeText(const nlohmann::json& arguments);
  nlohmann::json selectObject(const nlohmann::json& arguments);

 private:
  bool loadInFlight() const;
  // "stopped", "playing", "paused", "loading" or "unknown".
  std::string playStatusText() const;
  nlohmann::json loadInFlightRefusal() const;

  Zorvane3DEditor* editor;
  Zorvane3DEngine* engine;
  ZrvLogRingBuffer& logRingBuffer;
  ZrvImguiUiTracker* uiTracker;
  OperationSlot slot;
  std::uint64_t operationsBegun = 0;
  // Last, so it goes first: tickets left in callbacks outliving this object
  // see it gone.
  std::shared_ptr<ZrvMcpTools*> lifetime = std::make_shared<ZrvMcpTools*>(this);
};

}  // namespace Zorvane3D
