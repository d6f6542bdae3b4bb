#pragma once

#include "editor/mcp/ZrvMcpProtocol.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace Zorvane3D {

class Zorvane3DEditor;
class Zorvane3DEngine;
class ZrvImguiUiTracker;
class ZrvLogRingBuffer;

// The editor-side object behind the MCP tools: the tool catalogue and the
// documentation resources, dispatch of a tool call by name to its handler,
// which tools may run on the server thread, and the three shapes of tool
// result every handler returns.
class ZrvMcpTools {
 public:
  // The engine must exist already; it is taken once, here.
  ZrvMcpTools(Zorvane3DEditor* editor, ZrvLogRingBuffer& logRingBuffer);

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

 private:
  Zorvane3DEditor* editor;
  Zorvane3DEngine* engine;
  ZrvLogRingBuffer& logRingBuffer;
  ZrvImguiUiTracker* uiTracker;
};

}  // namespace Zorvane3D
