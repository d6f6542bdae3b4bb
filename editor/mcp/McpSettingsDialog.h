#pragma once

#include "engine/engineui/BaseUI.h"
#include "engine/engineui/FieldFocus.h"

#include <string>

namespace Zorvane3D {

class ZrvMcpPermissions;
enum class McpPermission : std::int32_t;

// The user's panel for the local MCP server: on/off, port, status, the four
// agent permission groups and set-up texts for six outside clients. Drawn
// every frame, open or not, because it also shows the agents' permission
// prompt. Reaches the server through the editor's MCP controller. It opens
// with the keyboard in the port, selected; Enter there applies it. Main
// thread only.
class McpSettingsDialog : public BaseUI {
 public:
  explicit McpSettingsDialog(std::string name);

  void draw(const Ogre::RenderTargetViewportEvent& event) override;
  void show();
  void applyToggle(bool on);
  void applyPort();

  bool isShowing() const { return open; }

 private:
  void drawContent();
  void drawPermissions();
  void drawPermissionRow(ZrvMcpPermissions& permissions, McpPermission group, const char* label,
                         const char* tooltip);
  void drawClient(const std::string& name, const std::string& description, const std::string& snippet);
  void drawPermissionPrompt();

  bool open = false;
  bool enabled = false;
  bool promptOpen = false;
  int port = 0;
  char portText[8] = {};
  FieldFocus portFocus;
  std::string expandedClient;
  bool openRequested = false;
  bool promptRequested = false;
};

}  // namespace Zorvane3D
