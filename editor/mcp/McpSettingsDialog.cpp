/*
 * Draws two modal popups from one per-frame draw: the agents' permission prompt first, then the
 * settings window, which gives way while a prompt waits. Each popup keeps a flag for whether it
 * should be up (`open`, `promptOpen`), apart from ImGui's own popup state, and a request flag that
 * ModalQueue::openWhenDue is given until the popup can open. Changes reach the server through
 * controller(), which may be null, and permission choices go to the controller's permissions
 * object. The dialog's own `port` is the last number accepted, while `portText` is what is being
 * typed.
 */
#include "editor/mcp/McpSettingsDialog.h"

#include "editor/dialogs/DialogFrame.h"
#include "editor/mcp/McpClientTexts.h"
#include "editor/mcp/ZrvMcpController.h"
#include "editor/shell/EditorSettings.h"
#include "editor/shell/Zorvane3DEditor.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/WrappedText.h"
#include "utils/desktop/ClipboardUtils.h"
#include "utils/desktop/DefaultClip.h"
#include "engine/engineui/ItemTooltip.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace Zorvane3D {

namespace {

// The title doubles as the popup's ImGui identity, so ModalQueue::openWhenDue and beginPopupModal
// must be given the same string. The same holds for kPromptTitle.
constexpr const char* kTitle = "Zorvane3D \xe2\x80\x94 MCP Server (AI Agents)";
constexpr const char* kPromptTitle = "AI agent permission";
const ImVec4 kDimmed(0.6f, 0.6f, 0.6f, 1.0f);

// Null while there is no editor instance. Callers look it up on each use and test it, so no
// pointer is held from frame to frame.
ZrvMcpController* controller() {
  return Zorvane3DEditor::editorInstance ? &Zorvane3DEditor::editorInstance->getMcpController() : nullptr;
}

// Clicks that an agent's synthetic input made are refused (with the
// editor's toast): agents have their own tools, and these answers are the
// user's.
bool agentDriven(const char* action) {
  Zorvane3DEditor* editor = Zorvane3DEditor::editorInstance;
  return editor && editor->isAgentDrivenAction(action);
}

void copyText(const std::string& text) {
  DefaultClip clip;
  ClipboardUtils(&clip).setClipboard(text);
}

// Passing the text through "%s" prints a percent sign in it as it stands.
void dimmedText(const char* text) { ImGui::TextColored(kDimmed, "%s", text); }

void gap() {
  ImGui::Spacing();
  ImGui::Separator();
  ImGui::Spacing();
}

}  // namespace

McpSettingsDialog::McpSettingsDialog(std::string name) : BaseUI(std::move(name)) {}

// Reloads both values from the settings, so changes made elsewhere show up and a number typed
// earlier but never applied is dropped. The popup itself is not opened here: draw() does that on a
// later pass.
void McpSettingsDialog::show() {
  EditorSettings& settings = EditorSettings::getInstance();
  enabled = settings.getBool("mcpEnabled", false);
  port = settings.getInt("mcpPort", ZrvMcpController::kDefaultPort);
  std::snprintf(portText, sizeof portText, "%d", port);
  open = true;
  openRequested = true;
  portFocus.request();
}

// `enabled` records what the user asked for, not whether the server runs. If the start fails the
// box stays ticked, and drawContent() can then show the error.
void McpSettingsDialog::applyToggle(bool on) {
  enabled = on;
  if (ZrvMcpController* mcp = controller()) mcp->applyCommand(on ? "on" : "off");
}

// Both Enter in the field and the button end up here. Text without a number reads as 0 and is
// turned down like any number outside 1024-65535: with 5000 in force, typing 80 puts "5000" back
// and leaves the server alone. The buffer holds at most seven characters, so the conversion cannot
// overflow.
void McpSettingsDialog::applyPort() {
  const int number = std::atoi(portText);
  if (number < 1024 || number > 65535) {
    std::snprintf(portText, sizeof portText, "%d", port);
    return;
  }
  port = number;
  if (ZrvMcpController* mcp = controller()) mcp->applyPort(std::to_string(number));
}

void McpSettingsDialog::draw(const Ogre::RenderTargetViewportEvent&) {
  DialogFrame::guarded("McpSettingsDialog::draw", [this] {
    // Comes before the test of `open`, since an agent can need an answer while the settings are
    // closed.
    drawPermissionPrompt();
    if (!open) return;
    // ImGui closes a top-level popup when another opens at its level: the
    // settings wait while a prompt is up, so the prompt stays until answered,
    // and come back once it is.
    McpPermission group{};
    ZrvMcpController* mcp = controller();
    if (mcp && mcp->getPermissions().pendingPrompt(group)) return;
    if (ModalQueue::openWhenDue(kTitle, openRequested)) {
      // Asked for again because the popup may open well after show() made its own request.
      portFocus.request();
      ImGui::SetNextWindowSize(ImVec2(DialogFrame::scaled(760.0f), DialogFrame::scaled(720.0f)));
      ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    }
    bool keepOpen = true;
    if (beginPopupModal(kTitle, &keepOpen, ImGuiWindowFlags_NoCollapse)) {
      DialogFrame::guarded("McpSettingsDialog::draw", [this] { drawContent(); });
      if (!keepOpen || !open) ImGui::CloseCurrentPopup();
      ImGui::EndPopup();
    }
    // The title bar's cross clears `keepOpen`, whereas the Close button clears `open` directly.
    // This carries the cross over to `open`; otherwise the next frame would ask for the popup
    // again. It stands outside the block so that a close also counts when beginPopupModal returns
    // false.
    if (!keepOpen) open = false;
  });
}

void McpSettingsDialog::drawContent() {
  ZrvMcpController* mcp = controller();
  ImGui::TextWrapped(
      "Let an AI agent on this computer (Claude Code, Claude Desktop, Codex, ...) build and edit your game through "
      "the Model Context Protocol. The server listens on localhost only.");
  gap();
  // The checkbox writes into a copy, leaving applyToggle() to change `enabled` and tell the
  // controller together.
  bool checked = enabled;
  if (RecordedWidgets::checkbox("Enable MCP server", &checked)) applyToggle(checked);
  ImGui::TextUnformatted("Port");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(DialogFrame::scaled(120.0f));
  bool entered = false;
  portFocus.around([&] {
    entered = RecordedWidgets::inputText("##port", portText, sizeof portText,
                                         ImGuiInputTextFlags_CharsDecimal | ImGuiInputTextFlags_EnterReturnsTrue);
  });
  if (entered) applyPort();
  ImGui::SameLine();
  if (RecordedWidgets::button("Apply port")) applyPort();
  ImGui::SameLine();
  dimmedText("(avoid 49200/49201)");
  ImGui::Spacing();
  // A running server wins over any stored error, and the error shows only while the server is
  // meant to be on. The status line gives the port the server reports; the URL copied below uses
  // the last port accepted here.
  if (mcp && mcp->isRunning()) {
    ImGui::TextColored(ImVec4(0.3f, 0.85f, 0.3f, 1.0f), "Running on http://127.0.0.1:%d/mcp", mcp->port());
  } else if (enabled && mcp && !mcp->lastError().empty()) {
    wrappedText(ImVec4(0.9f, 0.4f, 0.4f, 1.0f), "Failed: " + mcp->lastError());
  } else {
    dimmedText("Stopped");
  }
  ImGui::SameLine();
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/mcp";
  if (RecordedWidgets::button("Copy URL")) copyText(url);
  gap();
  ImGui::TextUnformatted("Permissions:");
  dimmedText("Off by default; a blocked call returns an error to the agent.");
  ImGui::Spacing();
  drawPermissions();
  gap();
  ImGui::TextUnformatted("Connect a client (expand one for its steps, then copy):");
  ImGui::Spacing();
  // The texts are made anew each frame from `port`, so an accepted port appears in them at once
  // and a half-typed one does not.
  for (const McpClientTexts::Client& client : McpClientTexts::clients(McpClientTexts::editorFolder(), port)) {
    drawClient(client.name, client.description, client.snippet);
  }
  gap();
  if (RecordedWidgets::button("Close", ImVec2(DialogFrame::scaled(120.0f), 0.0f))) open = false;
}

void McpSettingsDialog::drawPermissions() {
  ZrvMcpController* mcp = controller();
  if (!mcp) return;
  ImGui::TextWrapped(
      "For each action: Ask prompts you the first time the agent tries it; Approve always allows it; Deny always "
      "blocks it.");
  ImGui::Spacing();
  ZrvMcpPermissions& permissions = mcp->getPermissions();
  drawPermissionRow(permissions, McpPermission::Run, "Running / stopping games", nullptr);
  drawPermissionRow(permissions, McpPermission::Projects, "Saving / loading projects", nullptr);
  drawPermissionRow(permissions, McpPermission::Export, "Exporting games",
                    "Lets the agent build distributable apps (Windows / Android / Web / Mac).\n"
                    "Deliverables are written under Documents/Zorvane3D/Exports; missing\n"
                    "build tools are downloaded automatically.");
  drawPermissionRow(permissions, McpPermission::Input, "Controlling keyboard & mouse",
                    "Lets the agent press keys and move/click/drag the mouse to operate the\n"
                    "editor and any running game \xe2\x80\x94 it can drive most of the UI, not just\n"
                    "gameplay. Privileged actions (run, save, export) still need their own\n"
                    "permission above.");
}

void McpSettingsDialog::drawPermissionRow(ZrvMcpPermissions& permissions, McpPermission group, const char* label,
                                          const char* tooltip) {
  ImGui::TextUnformatted(label);
  // The hover test refers to the last item drawn, so it must directly follow the label.
  if (tooltip && ImGui::IsItemHovered()) showTooltip(tooltip);
  // Read afresh each frame, so a choice remembered from the permission prompt shows here too.
  const McpPermissionState current = permissions.state(group);
  // The rows repeat the same three button labels; the row's label in the ID stack keeps them
  // apart.
  ImGui::PushID(label);
  ImGui::Indent();
  const std::pair<const char*, McpPermissionState> choices[] = {
      {"Ask", McpPermissionState::Ask}, {"Approve", McpPermissionState::Approve}, {"Deny", McpPermissionState::Deny}};
  bool first = true;
  for (const auto& [text, value] : choices) {
    if (!first) ImGui::SameLine();
    first = false;
    // The click is tested first, so agentDriven() is asked only about a real press. After a
    // refusal the stored state is unchanged and the old choice stays marked.
    if (RecordedWidgets::radioButton(text, current == value) && !agentDriven("change MCP permission")) permissions.setState(group, value);
  }
  ImGui::Unindent();
  ImGui::PopID();
}

// Keeps at most one section open by remembering its name. If A is open and the user clicks B, B's
// name replaces A's, and A is forced shut the next time it is drawn. Clicking the open header
// clears the name, leaving all closed.
void McpSettingsDialog::drawClient(const std::string& name, const std::string& description,
                                   const std::string& snippet) {
  const bool wasExpanded = name == expandedClient;
  ImGui::SetNextItemOpen(wasExpanded, ImGuiCond_Always);
  const bool expanded = RecordedWidgets::collapsingHeader(name.c_str());
  if (expanded && !wasExpanded) expandedClient = name;
  if (!expanded && wasExpanded) expandedClient.clear();
  if (!expanded) return;
  // When a lower header is clicked, the old section and the new one are both drawn in that frame,
  // so their equal widget labels need separate IDs.
  ImGui::PushID(name.c_str());
  ImGui::TextWrapped("%s", description.c_str());
  ImGui::Spacing();
  if (RecordedWidgets::button("Copy")) copyText(snippet);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0.12f, 0.12f, 0.12f, 1.0f));
  // ImGui edits the buffer it is given; read-only, it never writes it.
  std::string shown = snippet;
  // The size counts the terminating null. A width of -FLT_MIN stretches the box to the right edge.
  RecordedWidgets::inputTextMultiline(
      "##snip", shown.data(), shown.size() + 1,
      ImVec2(-FLT_MIN, McpClientTexts::boxLines(snippet) * ImGui::GetTextLineHeight()),
      ImGuiInputTextFlags_ReadOnly);
  ImGui::PopStyleColor();
  ImGui::Spacing();
  ImGui::PopID();
}

void McpSettingsDialog::drawPermissionPrompt() {
  ZrvMcpController* mcp = controller();
  if (!mcp) return;
  ZrvMcpPermissions& permissions = mcp->getPermissions();
  McpPermission group{};
  std::string toolName;
  const bool waiting = permissions.pendingPrompt(group, toolName);
  // Raises the request once per prompt, as `promptOpen` stays set until the prompt is answered or
  // stops waiting.
  if (waiting && !promptOpen) {
    promptOpen = true;
    promptRequested = true;
  }
  if (!promptOpen) return;
  // A prompt that another modal displaced comes back once that one closes:
  // it stays until it is answered or stops waiting.
  if (waiting && ModalQueue::openWhenDue(kPromptTitle, promptRequested)) {
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(DialogFrame::scaled(460.0f), 0.0f));
  }
  if (!beginPopupModal(kPromptTitle, nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize)) {
    // The prompt ended while its popup was not showing. Without this reset, the next prompt would
    // find `promptOpen` set and never request its popup.
    if (!waiting) promptOpen = false;
    return;
  }
  DialogFrame::dimBackground();
  if (waiting) {
    const std::string grant = ZrvMcpPermissions::toolGrant(toolName);
    if (grant.empty()) {
      ImGui::TextWrapped("The AI agent wants to %s.", ZrvMcpPermissions::actionDescription(group).c_str());
    } else {
      ImGui::TextWrapped("The AI agent wants to %s (%s).", grant.c_str(), toolName.c_str());
    }
    ImGui::Spacing();
    const std::string remembered = "'Approve always' allows this and every other action to " +
                                   ZrvMcpPermissions::actionDescription(group) +
                                   " from now on, and 'Deny' blocks them all (both are remembered in MCP settings); "
                                   "'Approve once' allows just this action.";
    ImGui::PushStyleColor(ImGuiCol_Text, kDimmed);
    ImGui::TextWrapped("%s", remembered.c_str());
    ImGui::PopStyleColor();
    ImGui::Spacing();
    const ImVec2 size(DialogFrame::scaled(150.0f), 0.0f);
    const std::pair<const char*, McpPromptDecision> answers[] = {{"Approve once", McpPromptDecision::ApproveOnce},
                                                                 {"Approve always", McpPromptDecision::ApproveAlways},
                                                                 {"Deny", McpPromptDecision::Deny}};
    bool first = true;
    for (const auto& [text, answer] : answers) {
      if (!first) ImGui::SameLine();
      first = false;
      // Refusing synthetic clicks keeps an agent from approving its own request; the prompt then
      // stays up for the user.
      if (RecordedWidgets::button(text, size) && !agentDriven("answer MCP permission prompt")) {
        permissions.resolvePrompt(answer);
        ImGui::CloseCurrentPopup();
        promptOpen = false;
      }
    }
  } else {
    // The request stopped waiting without a click here, for example because the server was
    // stopped.
    ImGui::CloseCurrentPopup();
    promptOpen = false;
  }
  ImGui::EndPopup();
}

}  // namespace Zorvane3D
