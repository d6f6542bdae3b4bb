/*
 * Builds the editor's panels and dialogs, ties them to each other and draws them every frame.
 * Construction creates the objects first and initialises them afterwards, with links set once the
 * objects they name exist. Callbacks handed to panels hold weak pointers, so they turn into no-ops
 * when their target is gone; the sign-in callback holds the root itself and is removed in the
 * destructor. Block edits come in through small forwarding methods that pass them to the workflow
 * or the properties panel. In a frame, visibility is settled before the bars draw, and the
 * engine's insets follow from the sizes of the bars.
 */
#include "editor/chrome/AllUI.h"

#include "editor/aichat/AIChatPanel.h"
#include "editor/aichat/AISettingsDialog.h"
#include "editor/assetlibrary/AssetLibraryPanel.h"
#include "editor/attributes/AttributesEditor.h"
#include "editor/blocks/Block.h"
#include "editor/blocks/BlocksHelper.h"
#include "editor/blocks/BlocksPalette.h"
#include "editor/blocks/ContextMenu.h"
#include "editor/chrome/BottomBar.h"
#include "editor/chrome/Menu.h"
#include "editor/chrome/PanelVisibility.h"
#include "editor/chrome/SourceEditor.h"
#include "editor/chrome/Tabs.h"
#include "editor/chrome/ToastNotification.h"
#include "editor/chrome/TopBar.h"
#include "editor/chrome/Workflow.h"
#include "editor/dialogs/AboutDialog.h"
#include "editor/dialogs/AddLevelDialog.h"
#include "editor/dialogs/ClearCacheDialog.h"
#include "editor/dialogs/CodeEditorPopup.h"
#include "editor/dialogs/ConfirmDialog.h"
#include "editor/dialogs/ErrorDialog.h"
#include "editor/dialogs/ExportDialog.h"
#include "editor/dialogs/GraphicsSettingsDialog.h"
#include "editor/dialogs/MergeConflictDialog.h"
#include "editor/dialogs/MobileBottomBar.h"
#include "editor/dialogs/MobilePanel.h"
#include "editor/dialogs/MultiCopyDialog.h"
#include "editor/dialogs/PrerequisitesDialog.h"
#include "editor/dialogs/ProjectTemplateDialog.h"
#include "editor/dialogs/PublishDialog.h"
#include "editor/dialogs/RecoverFromCrashDialog.h"
#include "editor/dialogs/SaveProjectDialog.h"
#include "editor/mcp/McpSettingsDialog.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/engineui/AuthenticationFlowManager.h"
#include "engine/engineui/LoginDialog.h"
#include "engine/engineui/OpenResourceDialog.h"

#include <utility>

namespace Zorvane3D {

AllUI::AllUI(std::string name) : BaseUI(std::move(name)) {
  // Created in the tree's order; initialised only once all exist, so each
  // child's init finds every sibling by its key.
  addLevelDialog = std::make_shared<AddLevelDialog>("addLevelDialog");
  graphicsSettingsDialog = std::make_shared<GraphicsSettingsDialog>("graphicsSettingsDialog");
  menu = std::make_shared<Menu>("menu");
  contextMenu = std::make_shared<ContextMenu>("contextMenu");
  topBar = std::make_shared<TopBar>("topBar");
  workflow = std::make_shared<Workflow>("workflow");
  blocksPalette = std::make_shared<BlocksPalette>("blocksPalette");
  bottomBar = std::make_shared<BottomBar>("bottomBar");
  tabs = std::make_shared<Tabs>("tabs");
  sourceEditor = std::make_shared<SourceEditor>("sourceEditor");
  errorDialog = std::make_shared<ErrorDialog>("errorDialog");
  attributesEditor = std::make_shared<AttributesEditor>("attributesEditor");
  mobilePanel = std::make_shared<MobilePanel>("mobilePanel");
  projectTemplateDialog = std::make_shared<ProjectTemplateDialog>("projectTemplateDialog");
  loginDialog = std::make_shared<LoginDialog>("loginDialog");
  openResourceDialog = std::make_shared<OpenResourceDialog>("openResourceDialog");
  saveProjectDialog = std::make_shared<SaveProjectDialog>("saveProjectDialog");
  // A second instance of the project's save dialog, with its own key, so both can be looked up
  // separately.
  saveShaderDialog = std::make_shared<SaveProjectDialog>("saveShaderDialog");
  publishDialog = std::make_shared<PublishDialog>("publishDialog");
  exportDialog = std::make_shared<ExportDialog>("exportDialog");
  prerequisitesDialog = std::make_shared<PrerequisitesDialog>("prerequisitesDialog");
  toastNotification = std::make_shared<ToastNotification>("toastNotification");
  recoverFromCrashDialog = std::make_shared<RecoverFromCrashDialog>("recoverFromCrashDialog");
  aboutDialog = std::make_shared<AboutDialog>("aboutDialog");
  confirmDialog = std::make_shared<ConfirmDialog>("confirmDialog");
  // Separate from `confirmDialog` too, so a question about the source text does not replace one
  // that is already open there.
  sourceQuestionDialog = std::make_shared<ConfirmDialog>("sourceQuestionDialog");
  codeEditorPopup = std::make_shared<CodeEditorPopup>("codeEditorPopup");
  mergeConflictDialog = std::make_shared<MergeConflictDialog>("mergeConflictDialog");
  clearCacheDialog = std::make_shared<ClearCacheDialog>("clearCacheDialog");
  multiCopyDialog = std::make_shared<MultiCopyDialog>("multiCopyDialog");
  mcpSettingsDialog = std::make_shared<McpSettingsDialog>("mcpSettingsDialog");
  mobileBottomBar = std::make_shared<MobileBottomBar>("mobileBottomBar");
  blocksHelper = std::make_shared<BlocksHelper>();
  // The host is set before any `init` runs. The helper gets a plain pointer, which the destructor
  // takes back because the helper is shared and may live longer.
  blocksHelper->setUI(this);
  assetLibraryPanel = std::make_shared<AssetLibraryPanel>("assetLibraryPanel");
  aiSettingsDialog = std::make_shared<AISettingsDialog>("aiSettingsDialog");
  aiChatPanel = std::make_shared<AIChatPanel>("aiChatPanel");

  addLevelDialog->init();
  graphicsSettingsDialog->init();
  menu->init();
  contextMenu->init();
  // This static slot shares ownership of the menu, so the menu would outlive the root if the
  // destructor did not release it.
  Block::setContextMenu(contextMenu);
  topBar->init();
  workflow->init();
  workflow->setWorkflowReference();
  blocksPalette->init();
  // Palette and workflow are handed to each other as plain pointers: the link adds no ownership,
  // so the two do not keep each other alive.
  blocksPalette->setWorkflow(workflow.get());
  workflow->setBlocksPalette(blocksPalette.get());
  bottomBar->init();
  sourceEditor->init();
  tabs->init();
  errorDialog->init();
  attributesEditor->init();
  mobilePanel->init();
  projectTemplateDialog->init();
  loginDialog->init();
  openResourceDialog->init();
  saveProjectDialog->init();
  saveShaderDialog->init();
  publishDialog->init();
  exportDialog->init();
  prerequisitesDialog->init();
  // Passed without ownership; this root keeps both dialogs.
  exportDialog->prerequisitesDialog = prerequisitesDialog.get();
  toastNotification->init();
  recoverFromCrashDialog->init();
  aboutDialog->init();
  confirmDialog->init();
  sourceQuestionDialog->init();
  codeEditorPopup->init();
  mergeConflictDialog->init();
  clearCacheDialog->init();
  multiCopyDialog->init();
  mcpSettingsDialog->init();
  mobileBottomBar->init();
  assetLibraryPanel->init();
  aiSettingsDialog->init();
  aiChatPanel->init();

  assetLibraryPanel->attributesEditor = attributesEditor.get();
  // Never drawn by this root: its buttons share the desktop bar's callbacks.
  mobileBottomBar->setBottomBar(bottomBar);
  // The workflow may outlive this root (the block tree holds it too).
  workflow->setDrawAssetLibraryContent([weak = std::weak_ptr<AssetLibraryPanel>(assetLibraryPanel)] {
    // The lock fails once the panel is destroyed, and the area then simply stays empty.
    if (const auto panel = weak.lock()) panel->drawContent();
  });
  // Replies may reach the panel while another holder keeps it past this root.
  assetLibraryPanel->errorCallback = [weak = std::weak_ptr<ErrorDialog>(errorDialog)](const std::string& text) {
    // The text is dropped when the dialog no longer exists.
    if (const auto dialog = weak.lock()) dialog->show(text);
  };
  assetLibraryPanel->noticeCallback = [weak = std::weak_ptr<ToastNotification>(toastNotification)](
                                          const std::string& text) {
    if (const auto toast = weak.lock()) toast->show(text, 3.0f);
  };
  // Comes after every creation, since it takes weak pointers from the members: one taken from an
  // empty member could never be locked later.
  linkMobilePanel();

  // The flow manager is a singleton that lives beyond this root, and the callback captures `this`
  // directly. The destructor therefore has to remove it.
  AuthenticationFlowManager::getInstance().setShowLoginDialogCallback(
      [this](std::function<void()> onSignedIn) { showLoginDialog(std::move(onSignedIn)); });
}

// The body runs while all members still exist, so the panels can be told here to forget the root.
// The shared pointers are released only after it.
AllUI::~AllUI() {
  // The flow must not call into a root that is gone, and the block tree
  // lets go of the panel this root made.
  AuthenticationFlowManager::getInstance().setShowLoginDialogCallback(nullptr);
  // Compared first because a newer root may have filled the static slots already. If root B is
  // built before root A is released, A finds B's menu in the slot and must leave it there.
  if (Block::workflow == workflow) Block::workflow.reset();
  if (Block::contextMenu == contextMenu) Block::contextMenu.reset();
  // Panels held past this root must not ask the mobile panel, which goes
  // with it.
  workflow->setMobilePanel(nullptr);
  blocksPalette->setMobilePanel(nullptr);
  attributesEditor->setMobilePanel(nullptr);
  // A reload still running may hold the helper: it must not reach back.
  blocksHelper->setUI(nullptr);
}

// Links run both ways: the mobile panel draws the others through weak callbacks, while they hold a
// plain pointer to it. A panel given that pointer here must also get the null in the destructor.
void AllUI::linkMobilePanel() {
  blocksPalette->setMobilePanel(mobilePanel.get());
  // The panel's library is below those of the panels it hosts: it draws
  // them through these, which may outlive this root.
  mobilePanel->setTabContent(MobilePanel::MobileTab::Workflow, [weak = std::weak_ptr<Workflow>(workflow)] {
    if (const auto panel = weak.lock()) panel->drawMobileContent();
  });
  workflow->setMobilePanel(mobilePanel.get());
  mobilePanel->setTabContent(MobilePanel::MobileTab::Properties,
                             [weak = std::weak_ptr<AttributesEditor>(attributesEditor)] {
                               if (const auto panel = weak.lock()) panel->renderMobileContent();
                             });
  mobilePanel->setBlocksPalette(blocksPalette);
  mobilePanel->setTabContent(MobilePanel::MobileTab::Assets,
                             [weak = std::weak_ptr<AssetLibraryPanel>(assetLibraryPanel)] {
                               // The same content also fills the workflow's asset library area, so
                               // a change to it shows in both layouts.
                               if (const auto panel = weak.lock()) panel->drawContent();
                             });
  attributesEditor->setMobilePanel(mobilePanel.get());
  mobilePanel->setTabContent(MobilePanel::MobileTab::AI, [weak = std::weak_ptr<AIChatPanel>(aiChatPanel)] {
    if (const auto panel = weak.lock()) panel->renderMobileContent();
  });
}

void AllUI::reloadBlockTree(pugi::xml_node& root) {
  // Without a workflow the request is dropped silently.
  if (workflow) workflow->loadXml(root);
}

void AllUI::addBlock(pugi::xml_node& node, pugi::xml_node& parent, pugi::xml_node after) {
  if (workflow) workflow->addBlock(node, parent, after);
}

// The empty node stands for both a missing workflow and a missing root block, so callers test the
// result before using it. A pugixml node is only a handle into its document and must not be kept
// beyond it.
pugi::xml_node AllUI::getRootBlockNode() const {
  if (!workflow || !workflow->getRootBlock()) return {};
  return workflow->getRootBlock()->getXmlNode();
}

void AllUI::clearAttributesPanel() {
  if (attributesEditor) attributesEditor->setBlock(nullptr, true);
}

// Both callbacks are set before the dialog opens, so each showing reports to the caller that asked
// for it. A cancel goes to the flow manager, not to `onSignedIn`.
void AllUI::showLoginDialog(std::function<void()> onSignedIn) {
  loginDialog->setOnLoginSuccess(std::move(onSignedIn));
  loginDialog->setOnLoginCancelled([] { AuthenticationFlowManager::getInstance().notifyLoginCancelled(); });
  loginDialog->show();
}

void AllUI::draw(const Ogre::RenderTargetViewportEvent& event) {
  // Opaque: no text behind a menu, a popup or a panel shows through it.
  ImGui::PushStyleColor(ImGuiCol_PopupBg, ImVec4(0.1f, 0.1f, 0.1f, 1.0f));
  // A copy of the theme's colour, so only its alpha changes and the hue follows the style.
  ImVec4 windowBackground = ImGui::GetStyleColorVec4(ImGuiCol_WindowBg);
  windowBackground.w = 1.0f;
  ImGui::PushStyleColor(ImGuiCol_WindowBg, windowBackground);
  // The third pushed colour. The pop at the end takes off exactly three, so a further push must
  // raise that count, and a return in between would leave ImGui's style stack unbalanced.
  ImGui::PushStyleColor(ImGuiCol_ModalWindowDimBg, ImVec4(0.0f, 0.0f, 0.0f, 0.35f));
  loginDialog->draw(event);
  openResourceDialog->draw(event);
  projectTemplateDialog->draw(event);
  saveProjectDialog->draw(event);
  saveShaderDialog->draw(event);
  publishDialog->draw(event);
  exportDialog->draw(event);
  prerequisitesDialog->draw(event);
  // The View menu's sides belong to the desktop layout; each panel handles
  // being hidden in its own draw, so the others read its size and state.
  using PanelVisibility::Side;
  // On a touch platform this is false, and every side below counts as shown whatever the View menu
  // says.
  const bool desktop = !isMobileMode();
  topBar->setHidden(desktop && !PanelVisibility::shown(Side::Top));
  bottomBar->setHidden(desktop && !PanelVisibility::shown(Side::Bottom));
  // Workflow and palette share the left side: switching it off hides both at once.
  workflow->setHidden(desktop && !PanelVisibility::shown(Side::Left));
  blocksPalette->setHidden(desktop && !PanelVisibility::shown(Side::Left));
  attributesEditor->setHidden(desktop && !PanelVisibility::shown(Side::Right));
  topBar->draw(event);
  tabs->draw(event);
  // Without an engine only the insets are skipped; the widgets still draw.
  if (Zorvane3DEngine* engine = Zorvane3DEngine::getEngine()) {
    // While a game runs its 2D objects sit below the bars that stay.
    Zorvane3DEngine::ViewInsets insets = engine->getViewInsets();
    // Cleared every frame before the panels further down draw, so that no width from an earlier
    // frame carries over.
    insets.right = 0.0f;
    // Read after both bars have drawn, so a change of their size counts in the same frame. A top
    // bar 40 high with tabs 30 high gives 70.
    insets.playTop = topBar->getSize().y + tabs->getSize().y;
    engine->setViewInsets(insets);
  }
  errorDialog->draw(event);
  addLevelDialog->draw(event);
  multiCopyDialog->draw(event);
  graphicsSettingsDialog->draw(event);
  mcpSettingsDialog->draw(event);
  contextMenu->draw(event);
  blocksPalette->draw(event);
  // On a touch platform the mobile panel shows the properties instead.
  if (isMobileMode()) {
    mobilePanel->draw(event);
    // Belongs to the touch layout only, and comes after the mobile panel has drawn.
    blocksPalette->drawMobileFabOverlay();
  } else {
    attributesEditor->draw(event);
  }
  // After the properties panel: the chat takes its width off.
  aiChatPanel->draw(event);
  recoverFromCrashDialog->draw(event);
  aboutDialog->draw(event);
  clearCacheDialog->draw(event);
  confirmDialog->draw(event);
  sourceQuestionDialog->draw(event);
  codeEditorPopup->draw(event);
  mergeConflictDialog->draw(event);
  aiSettingsDialog->draw(event);
  assetLibraryPanel->draw(event);
  toastNotification->draw(event);
  // Takes off the popup, window and dimming colours, so that whatever ImGui draws after this tree
  // has its former style again.
  ImGui::PopStyleColor(3);
}

}  // namespace Zorvane3D
