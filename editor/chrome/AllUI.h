#pragma once

#include "editor/blocks/BlockEditHost.h"
#include "engine/engineui/BaseUI.h"

#include <functional>
#include <memory>
#include <string>

namespace Zorvane3D {

class AIChatPanel;
class AISettingsDialog;
class AboutDialog;
class AddLevelDialog;
class AssetLibraryPanel;
class AttributesEditor;
class BlocksHelper;
class BlocksPalette;
class BottomBar;
class ClearCacheDialog;
class CodeEditorPopup;
class ConfirmDialog;
class ContextMenu;
class ErrorDialog;
class ExportDialog;
class GraphicsSettingsDialog;
class LoginDialog;
class Menu;
class McpSettingsDialog;
class MergeConflictDialog;
class MobileBottomBar;
class MobilePanel;
class MultiCopyDialog;
class OpenResourceDialog;
class PrerequisitesDialog;
class ProjectTemplateDialog;
class PublishDialog;
class RecoverFromCrashDialog;
class SaveProjectDialog;
class SourceEditor;
class Tabs;
class ToastNotification;
class TopBar;
class Workflow;

// The root of the editor's UI tree ("allUI"): creates every panel and
// dialog, initialises them once all exist (so each finds its siblings by
// key in its own `init`), links them, and draws them each frame in a fixed
// order. Members are named like their registry keys. It connects the
// sign-in flow to its sign-in dialog and, while it lives, is the flow's
// host. It owns the block edits (`blocksHelper`) and is their host: the
// edits reach the Workflow's block tree and the properties panel through
// it. Its owner releases it before OGRE's root goes: panels free OGRE
// textures as they go. Main thread only.
class AllUI : public BaseUI, public BlockEditHost {
 public:
  explicit AllUI(std::string name);
  ~AllUI() override;

  // Draws the tree under the editor's popup background and modal dimming,
  // and tells the engine how much of the top the chrome covers during play.
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  // The sign-in flow's host callback: `onSignedIn` becomes the sign-in
  // dialog's success (replacing an earlier one), its cancel tells the flow,
  // and the dialog opens.
  void showLoginDialog(std::function<void()> onSignedIn);

  void reloadBlockTree(pugi::xml_node& root) override;
  void addBlock(pugi::xml_node& node, pugi::xml_node& parent, pugi::xml_node after) override;
  pugi::xml_node getRootBlockNode() const override;
  void clearAttributesPanel() override;

  std::shared_ptr<Menu> menu;
  std::shared_ptr<ContextMenu> contextMenu;
  std::shared_ptr<TopBar> topBar;
  std::shared_ptr<Workflow> workflow;
  std::shared_ptr<BlocksPalette> blocksPalette;
  std::shared_ptr<BottomBar> bottomBar;
  std::shared_ptr<Tabs> tabs;
  std::shared_ptr<SourceEditor> sourceEditor;
  std::shared_ptr<ErrorDialog> errorDialog;
  std::shared_ptr<AttributesEditor> attributesEditor;
  std::shared_ptr<AddLevelDialog> addLevelDialog;
  std::shared_ptr<GraphicsSettingsDialog> graphicsSettingsDialog;
  std::shared_ptr<ProjectTemplateDialog> projectTemplateDialog;
  std::shared_ptr<LoginDialog> loginDialog;
  std::shared_ptr<OpenResourceDialog> openResourceDialog;
  std::shared_ptr<SaveProjectDialog> saveProjectDialog;
  std::shared_ptr<SaveProjectDialog> saveShaderDialog;
  std::shared_ptr<PublishDialog> publishDialog;
  std::shared_ptr<ExportDialog> exportDialog;
  std::shared_ptr<PrerequisitesDialog> prerequisitesDialog;
  std::shared_ptr<ToastNotification> toastNotification;
  std::shared_ptr<RecoverFromCrashDialog> recoverFromCrashDialog;
  std::shared_ptr<AboutDialog> aboutDialog;
  std::shared_ptr<ConfirmDialog> confirmDialog;
  // Asks about the Source tab's text when the document is replaced under
  // it, apart from the questions of the project actions.
  std::shared_ptr<ConfirmDialog> sourceQuestionDialog;
  std::shared_ptr<CodeEditorPopup> codeEditorPopup;
  std::shared_ptr<MergeConflictDialog> mergeConflictDialog;
  std::shared_ptr<ClearCacheDialog> clearCacheDialog;
  std::shared_ptr<MultiCopyDialog> multiCopyDialog;
  // Drawn every frame, open or not: it shows the agents' permission prompt.
  std::shared_ptr<McpSettingsDialog> mcpSettingsDialog;
  std::shared_ptr<MobileBottomBar> mobileBottomBar;
  std::shared_ptr<BlocksHelper> blocksHelper;
  std::shared_ptr<AssetLibraryPanel> assetLibraryPanel;
  std::shared_ptr<MobilePanel> mobilePanel;
  std::shared_ptr<AISettingsDialog> aiSettingsDialog;
  std::shared_ptr<AIChatPanel> aiChatPanel;

 private:
  // The touch layout's links: the mobile panel's tabs, its palette, and
  // the panels that ask it which tab shows.
  void linkMobilePanel();
};

}  // namespace Zorvane3D
