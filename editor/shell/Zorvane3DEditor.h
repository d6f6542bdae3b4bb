#pragma once

#include "editor/mcp/ZrvMcpController.h"
#include "editor/shell/KeptWork.h"
#include "editor/shell/ProjectSession.h"
#include "editor/shell/ZrvStandbyController.h"
#include "engine/document/ZrvSourceFiles.h"
#include "runtime/ZrvRuntime.h"
#include "utils/storage/XmlParseFailure.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Zorvane3D {

class AllUI;
class Block;
class ScriptFaults;
class SourceEditor;
class ZrvBase3D;
class ZrvEvent;
struct ProjectTemplate;

// The editor's application object: the engine of the editor program, with
// the open project, the start-up sequence, the editor's frame hooks and
// shortcuts, its handlers of engine events and the session relaunch. One per
// process, reachable through editorInstance.
class Zorvane3DEditor : public ZrvRuntime {
 public:
  using ProjectIdentity = ::Zorvane3D::ProjectIdentity;

  // Throws std::runtime_error("Only one instance of Zorvane3DEditor is
  // allowed") while another editor exists.
  explicit Zorvane3DEditor(const std::string& name);
  ~Zorvane3DEditor() override;

  static Zorvane3DEditor* editorInstance;

  // Start-up: the runtime's set-up, the editor core, the initial project,
  // the second-launch listener and the agents' synthetic input.
  void setup() override;
  // Adds the start-up folder to the default resource group: the folder
  // named by ZRV_EDITOR_STARTUP_DIR, else "startup" beside the programs.
  // Its "src.xml" is the game the editor opens with.
  void locateResources() override;
  void setupEditorCore();
  // The root of the editor's UI tree, "allUI".
  void setupEditorUI();
  // The account and cloud resource services, on the engine's HTTP client.
  void setupAuthentication();
  // A project picked in the open-project dialog is opened.
  void setupDialogCallbacks();
  // Plugs the editor's actions and queries into the menu and the bottom
  // bar, once, at start-up.
  void setupMenuCallbacks();
  // Shows the open-resource dialog for projects, after the unsaved-changes
  // question.
  void onMenuOpenProject();
  // After the add-level dialog: the tree is rebuilt and the level it added
  // (empty: none) selected and brought into view.
  void onLevelAdded(const std::string& name);
  // Opens the graphics settings dialog of the UI tree, when there is one.
  void showGraphicsSettings();
  void loadInitialProject();
  // At start-up: an autosave left by an earlier run is offered back; without
  // one (or when it is declined) and when `showTemplatesIfNoBackup`, the
  // template dialog opens.
  void offerCrashRecoveryIfNeeded(bool showTemplatesIfNoBackup);

  // Session of this launch, kept for a relaunch.
  void setLaunchSessionFlags(bool multiSession, bool powerSave, bool minimized, const std::string& powerSaveText,
                             int displayIndex);
  std::vector<std::string> launchSessionArgs() const;
  // Starts a new editor process with `args` on the third frame hook from
  // now, then ends this one.
  void scheduleProcessRelaunch(const std::vector<std::string>& args);
  // Writes the document as the autosave, autosave on or off, for a
  // relaunch to offer back.
  SaveOutcome keepUnsavedWorkInAutoSave();
  bool isMultiSession() const { return multiSession; }
  // The single-instance key this editor holds, taken back when a relaunch
  // fails to start.
  void setInstanceKey(const std::string& key) { instanceKey = key; }
  ZrvStandbyController& getStandbyController() { return standby; }

  // Cloud project opened by the initial project load (from the launch link).
  void setPendingResourceId(const std::string& id) { pendingResourceId = id; }
  // Texts of the MCP options, kept for the MCP controller's set-up.
  void setPendingMcp(const std::string& command, const std::string& port);
  ZrvMcpController& getMcpController() { return mcp; }
  // Opens the MCP settings dialog of the UI tree, when there is one.
  void showMcpSettings();
  // Opens the AI settings dialog of the UI tree, when there is one.
  void showAISettings();
  // The assistant's chat starts over for another project.
  void startNewAiConversation();

  // The editor's handlers of engine events: a picked object (15) selects
  // its block, a detach (16) ends the smart-copy session, gizmo copies (17)
  // and vertex drags (18) become document edits, a selected block (19)
  // takes the gizmo to its object, the attribute editor (20, 21) hides and
  // shows the joystick.
  void initEvents();
  // A second launch's payload (event 26), each at the end of the frame:
  // "resId" opens that cloud project, "mcpPort" moves the MCP server, then
  // "mcp" switches it.
  void onInstanceReactivated(const std::shared_ptr<ZrvEvent>& event);
  // Event 19: the block's element is selected (selectElement).
  void onBlockSelected(int xmlId);
  // Event 15: the picked object's element is selected, its block brought
  // into view when the mouse is off the tree.
  void onGizmoAttached(const std::shared_ptr<ZrvEvent>& event);
  // Where every selection ends, however it was made (a pick in the scene,
  // a block in the tree, the panels' and the agents' requests): the
  // element's block is the selected block and the properties panel shows
  // it (bringing its mobile tab forward with `switchToProperties`); the
  // gizmo, and with it the outline, holds the element's object, or the 2D
  // gizmo its 2D object, or neither holds anything when the element has no
  // object. `pickedInScene`: a gizmo already holds the object the user
  // picked, which stays held.
  void selectElement(int xmlId, bool switchToProperties, bool pickedInScene);
  // The user's Escape: nothing stays selected, in the scene or in the tree,
  // so the next pick is the one selection shown.
  void deselectAll();
  // Event 17: the object's block copied along the arrow, once or as often
  // as the user asks.
  void onGizmoCopy(const std::shared_ptr<ZrvEvent>& event);

  // The block editor, the properties panel and the asset library reach the
  // editor through the callbacks installed here, once, at start-up.
  void setupBlocksHelper();

  // Editing. A scene copy keeps its own copy of the element, so later edits
  // of the object do not change what is pasted, and one copy pastes any
  // number of times; each paste is one undo step with fresh ids and GUIDs.
  // Without the scene flag they copy the Source tab's text to the clipboard
  // and paste the clipboard over it.
  void editorCopy(bool fromScene);
  void editorPaste(bool fromScene, bool intoSelected, ImVec2 screenPos);
  bool hasCopiedNode() const { return !copiedNode.empty(); }
  // One context-menu command; the menu's mode says whether it was opened
  // on a block (1) or in the scene. Unknown commands do nothing.
  void onContextMenuClick(const std::string& command, ImVec2 screenPos, pugi::xml_node target);
  // Which scene-menu items the current selection and copy allow.
  void updateSceneContextMenuFlags();
  // The 3D object that the outline and the properties panel show (the
  // gizmo's): the one the scene menu's Copy, Add Child, Paste Child,
  // Duplicate and Delete act on.
  ZrvBase3D* shownObject() const;
  // The scene menu opened at `point`: the object under it becomes the one
  // shown, then the menu's items follow.
  void onSceneMenuOpened(ImVec2 point);
  void showObjectAt(ImVec2 point);
  // Appends `command` with `attributes` (set in name order, then `id`) to
  // the current level, or the root; the new id as text, empty without a
  // document.
  std::string createBlock(const std::string& command, const std::map<std::string, std::string>& attributes);
  // The element of `xmlId`, when the tree has its block, is selected
  // (selectElement).
  void selectBlockByXmlId(int xmlId, bool switchToProperties);
  // Selects as above without the properties tab, shows the tree and
  // scrolls the block into view.
  void gotoBlock(int xmlId);
  // Whether a pickable object hangs, at any depth, under the object's node.
  bool hasSelectableChildObjects(ZrvBase3D* object);
  // New ids for the element and its descendants, never one the document
  // holds.
  void assignFreshIdsRecursive(pugi::xml_node node);
  void onBlockAdd(const std::shared_ptr<Block>& block, pugi::xml_node command);
  void onBlockDuplicate(const std::shared_ptr<Block>& block, const std::string& direction);
  void onBlockDelete(const std::shared_ptr<Block>& block);
  // The selected block of the document tree, or null; the Edit menu's Cut
  // copies it for the scene menu's Paste and deletes it.
  std::shared_ptr<Block> selectedTreeBlock() const;
  void cutSelectedBlock();
  pugi::xml_node getParentNodeForAddObject(bool intoSelected);
  void addObject(pugi::xml_node command, ImVec2 screenPos, bool asChild);
  void deleteObject(pugi::xml_node node);
  Ogre::Vector3 getPositionOffset(const std::string& direction, bool is3D, const Ogre::Vector3& size);
  bool isFreeBlockPosition(pugi::xml_node node);

  // A Plugin block takes the content of the user's cloud plugin
  // `pluginName`, fetched after a sign-in when needed; the project reloads
  // in place. The block is found again by its GUID when the reply comes: a
  // block gone by then is left alone.
  void inlinePluginIntoBlock(pugi::xml_node plugin, const std::string& pluginName);
  // `target` loses its children and takes copies of `source`'s, with fresh
  // ids and GUIDs; directly on the tree, for a reload to pick up.
  void replacePluginBlockChildren(pugi::xml_node target, pugi::xml_node source);

  // Loads an AI or agent edit of the game in place, as one undo step; the
  // elements it kept keep their GUIDs. False when it did not load.
  bool applyAiEditedXml(const std::string& xml);
  // True, after logging and showing the refusal, while the current UI action
  // comes from an agent's synthetic input: agents use their own tools.
  bool isAgentDrivenAction(const std::string& action);
  // The same for running, stopping and rewinding the game, which an agent's
  // input may do once the user approved the MCP permission to run the game.
  bool isAgentDrivenRunAction(const std::string& action);
  // An MCP tool's own call on the main thread: the guards above are for
  // the agent's clicks and keys in the UI, never for a tool's headless work
  // (the agent's input of a few frames ago may still count as current).
  class ToolCallScope {
   public:
    explicit ToolCallScope(Zorvane3DEditor* owner) : editor(owner) {
      if (editor) ++editor->toolCallDepth;
    }
    ~ToolCallScope() {
      if (editor) --editor->toolCallDepth;
    }
    ToolCallScope(const ToolCallScope&) = delete;
    ToolCallScope& operator=(const ToolCallScope&) = delete;

   private:
    Zorvane3DEditor* editor;
  };

  // Makes `xml` the current document and rebuilds the scene. In place (an
  // undo or redo) keeps the camera where it is and the undo history.
  // False, with "Invalid XML" shown, when the text does not parse.
  bool loadScript(const std::string& xml, bool inPlace);

  // Frame hooks and input: the engine's own, with the relaunch countdown
  // and the editor's shortcuts (undo and redo, Escape clears the selection).
  // A failure is logged and the frame or the input goes on. Closing stops
  // the game and releases the UI tree, whose panels hold OGRE textures,
  // while OGRE's root is still there.
  bool frameRenderingQueued(const Ogre::FrameEvent& evt) override;
  void preViewportUpdate(const Ogre::RenderTargetViewportEvent& evt) override;
  void onClose() override;
  bool keyPressed(const OgreBites::KeyboardEvent& evt) override;
  bool keyReleased(const OgreBites::KeyboardEvent& evt) override;
  // A right-button release over the scene in edit mode refreshes the scene
  // menu's items.
  bool mouseReleased(const OgreBites::MouseButtonEvent& evt) override;

  // Project open: the project's identity and metadata are adopted only when
  // its document loads; false when it does not (the open project stays).
  bool onProjectOpened(const std::string& xml, const std::string& id, const std::string& name,
                       const std::string& metadataJson);
  // Opens a cloud project once the user is signed in; a request refused
  // for lack of a session is tried once more after a fresh sign-in.
  void loadResourceById(const std::string& id, bool isRetry);
  // For agents: no dialogs; `done` runs once with the outcome.
  void openCloudProjectHeadless(const std::string& id, std::function<void(bool, const std::string&)> done);
  bool openLocalProjectHeadless(const std::string& folder, std::string& error);

  // Edit mode and game mode. Engine code and agent tools reach these
  // through the engine, so they get the editor's behaviour too: play leaves
  // edit mode; stop returns to it and, once the scene is rebuilt, to the
  // level that was current, with the whole document's block tree.
  void play() override;
  void stop(std::function<void()> onStopped) override;
  // Closes the properties panel before the scene goes, but for the
  // reload of a loadScript in place that keeps the panel's element.
  void clear() override;
  // Rebuilds the block tree from the document's root element.
  void refresh();

  // The Scene and Source tabs' switch; false keeps the tab in front. Scene
  // loads the Source tab's text as the project (refused, with "Invalid
  // XML", when it does not parse); Source fills the view with the document.
  bool onTabChange(const std::string& tab);
  void setSourceText(const std::string& text);

  // The Source tab's text is part of the project: while Source is in front
  // and its text differs from the document, the project counts as
  // changed. applySourceText loads such a text as the document (as the
  // switch to Scene does; false, with "Invalid XML" shown and the text
  // kept, when it does not load); the saves, exits and closes call it
  // first. A document replaced while Source is in front is shown there,
  // after a question when the view holds unapplied text. The autosave
  // keeps the latest typed text that parses.
  bool isSourceInFront() const;
  bool hasUnappliedSourceText() const;
  bool applySourceText();
  // Where and why the Source tab's typed text does not parse; none when it
  // parses or nothing is typed there.
  std::optional<XmlParseFailure> unparsedSourceText();
  // Throws the Source tab's typed text away: the tab shows the document.
  void discardSourceText();
  void keepSourceTextInAutoSave();
  // Undo and redo of the document, never while the game runs; whether
  // something changed.
  bool doUndo();
  bool doRedo();
  // Edit > Undo and Redo and their keys: a paste into the Source tab in
  // front first, the document's history otherwise.
  bool undoShown();
  bool redoShown();
  bool canUndoShown() const;
  bool canRedoShown() const;
  void onMenuSetGizmoType(int type);

  // Saving. Every save and dirtiness test works on the persisted text:
  // no ids, GUIDs kept. A save marks the project clean with the hash of
  // the text it wrote or sent, so edits made while an upload runs stay
  // unsaved.
  enum class SaveDialogMode : std::int32_t { SaveAs = 0, SaveAsPlugin = 1, SavePluginAsProject = 2, Rename = 3 };
  std::string persistedText();
  static std::uint64_t hashPersisted(const std::string& text);
  void onMenuSaveProject();
  void performSave(const std::string& resourceId, const std::string& xml, const std::string& resourceType,
                   const std::string& newName, bool isRetry);
  // Written nothing without a reason when the write was not tried (an
  // agent's input, no local store).
  SaveOutcome performSaveLocal(const std::string& folder, const std::string& xml);
  // For agents: no dialogs, no sign-in prompt; `done` runs exactly once.
  void saveProjectHeadless(std::function<void(bool, const std::string&)> done);
  void onMenuSaveProjectAs();
  void onMenuSaveProjectAsPlugin();
  void onMenuSavePluginAsProject();
  void onMenuRenameProject();
  void onSaveDialogConfirmed(const std::string& name, bool local);
  void markXmlPersisted();
  void markXmlPersisted(const std::string& text);
  bool isProjectDirty();
  void fireAfterSuccessfulSave();
  // The top bar's title: the name and " [Local]", " [Cloud]" or
  // " [Local+Cloud]".
  void updateWindowTitle();
  bool projectHasLocalAssets();
  void refreshHasDismissedSnapshot();

  // Creating, templates and closing.
  void performCreate(const std::string& name, const std::string& xml, const std::string& resourceType, bool isRetry);
  SaveOutcome performCreateLocal(const std::string& folder, const std::string& xml);
  // False, changing nothing, when the reply names no created resource.
  bool applyCloudCreateSuccess(const std::string& name, const std::string& payload, const std::string& xml,
                               std::uint64_t autoSaveWrites);
  void createProjectHeadless(const std::string& name, bool local, std::function<void(bool, const std::string&)> done);
  // False, with the refusal in `error`, when the empty document is refused.
  bool newProjectHeadless(std::string& error);
  void onMenuNewProject();
  void onTemplateSelected(const ProjectTemplate& chosen);
  void returnToOpeningScreen();
  void onMenuCloseProject();
  // The one decision of every way out of the project (New, Open, Close,
  // Recover Last Auto Save, a second launch's project, Exit): Unparsed when
  // the Source tab holds text that does not parse (`unparsed` says where
  // and why); Asks while anything else is unsaved, typed Source text
  // included; else Free. Taken before the Source tab's text is loaded, so
  // what the parser would drop of it (a comment) still asks, and Cancel
  // keeps the text as typed.
  enum class Leaving { Unparsed, Free, Asks };
  Leaving leavingProject(std::optional<XmlParseFailure>& unparsed);
  // Runs `action` at once when leaving is Free; otherwise asks "Save",
  // "Don't Save" or "Cancel" first. "Save" runs it after a successful save,
  // "Don't Save" takes the Source tab's text in and runs it, "Cancel"
  // drops it and changes nothing. Text that does not parse asks too
  // (askToLeaveUnparsedText).
  void askBeforeLeavingProject(std::function<void()> action);
  // The question of every way out while the Source tab holds text that
  // does not parse, titled `title`, its message opened by `opening`: it
  // names the parse error and brings its place into view behind it.
  // "Don't Save" throws the text away and runs `leave`; "Save" does what
  // Save does with such text (nothing is written, the error is shown);
  // "Cancel" keeps everything.
  void askToLeaveUnparsedText(const std::string& title, const std::string& opening, const XmlParseFailure& failure,
                              std::function<void()> leave);
  // A local Save As may not write into another project's folder.
  bool refusesLocalName(const std::string& folder, std::string& message) const;

  // Clearing the cache, exiting and signing in.
  void confirmAndClearCache(bool clearAssets, bool clearData);
  void clearCache(bool clearAssets, bool clearData);
  // Quits at once and answers true, or asks and answers false.
  bool confirmAndExit();
  // The exit question, saying what `kept` says of the autosave of the
  // work (none while autosave is off).
  void askToExit(const std::optional<KeptWork>& kept);
  // Quits without saving: with autosave on the work stays for the next
  // start's recovery, with it off the autosave is set aside. When the
  // question `promised` that and the work cannot be kept now, it asks again.
  void quitUnsaved(bool autoSave, bool promised);
  // A stop signal: leaves as File > Exit does when the user confirms, the
  // autosave of unsaved work kept for recovery at the next start.
  void exitOnStopSignal();
  // Before the editor ends: unsaved work, the Source tab's typed text
  // (unloaded) included, goes to the autosave when autosave is on. What
  // the write came to; none when nothing was written.
  std::optional<KeptWork> keepWorkInAutoSave();
  // A project left with "Don't Save": its unsaved work becomes the
  // autosave set aside, which Recover Last Auto Save brings back (the
  // project's older one when the newest cannot be written). None when
  // there is nothing to set aside or autosave is off.
  std::optional<KeptWork> setDeclinedWorkAside();
  // What a write of the autosave of `attempted` kept: when it failed, the
  // open project's older autosave that still stands.
  KeptWork keptWork(SaveOutcome newest, const std::string& attempted) const;
  bool onQuitRequested();
  void onMenuLogin();
  void onLoginSuccess();
  void onMenuLogout();
  void onToggleAutoSave(bool enabled);
  void onRecoverLastAutoSave();
  // Opens an autosave as the project it was made for when that still
  // exists (its local folder, its cloud id), else as a new untitled
  // project; unsaved either way. False when the load is refused.
  bool recoverAutoSave(const ZrvSourceFiles::AutoSaveSnapshot& snapshot);
  static ProjectIdentity recoveredIdentity(const ZrvSourceFiles::AutoSaveSnapshot& snapshot);
  // While the start-up's recovery question is open, project loads from
  // elsewhere (a launch link, a second launch, an agent) wait for its
  // answer; otherwise `load` runs at once.
  bool isRecoveryQuestionOpen() const { return recoveryQuestionOpen; }
  void afterRecoveryQuestion(std::function<void()> load);
  // The start-up offers the autosave even in a multi-session editor (set
  // by a relaunch that kept unsaved work).
  void setOfferAutoSaveAtStart(bool offer) { offerAutoSaveAtStart = offer; }
  // A save started when `writes` autosaves were written removes the
  // autosave only when it covers it: this project's, none written since.
  void clearAutoSaveCoveredBy(std::uint64_t writes);
  std::uint64_t autoSaveWritesNow() const { return sourceFiles ? sourceFiles->autoSaveWrites() : 0; }

  // Publishing the cloud project as a game, and withdrawing it. A request
  // refused for lack of a session is sent once more after a fresh sign-in.
  void onMenuPublish();
  void performPublish(const std::string& description, const std::string& categoryId, bool viewSource, bool isPublic,
                      bool isRetry);
  void onPublishDialogConfirmed(const std::string& description, const std::string& categoryId, bool viewSource,
                                bool isPublic);
  void onMenuUnpublish();
  void performUnpublish(bool isRetry);

  // Shader blocks saved as reusable shaders: to the cloud, one resource per
  // name matched without case, or as "<name>.xml" in the local "shaders"
  // folder. The saved text is a copy of the element without ids or GUIDs.
  static std::string serializeShaderForSave(pugi::xml_node shaderNode, const std::string& name);
  // `done` runs once, from a later reply.
  void saveShaderToCloud(const std::string& xml, const std::string& name,
                         std::function<void(bool, const std::string&)> done);
  void createOrUpdateCloudShader(bool listOk, const std::string& listData, const std::string& listError,
                                 const std::string& xml, const std::string& name,
                                 std::function<void(bool, const std::string&)> done);
  // Replaces a file of that name only once the new text is written.
  SaveOutcome saveShaderToLocalFile(const std::string& xml, const std::string& name);
  // The shader's name in the document, or empty for text that is no shader.
  std::string insertShaderSubtree(const std::string& xml);
  // The save dialog remembers only the block's id: Save finds the block
  // again, so edits made meanwhile are saved and a deleted block is reported.
  void showSaveShaderDialogForNode(pugi::xml_node shaderNode);
  void showSaveShaderDialog(const std::shared_ptr<Block>& block);
  void saveShaderFromDialog(const std::string& xmlId, const std::string& name, bool local);

  // The generator's faults of the open document: each generation's report
  // replaces those of the elements it covered, and an element the
  // properties panel edits is checked again once the edit is made (the
  // field left), while no generation runs. The block tree and the panel
  // mark them; a new one is said once in a toast ("box: malformed number
  // near '20.00x'").
  void setupScriptFaults();
  const ScriptFaults& getScriptFaults() const { return *scriptFaults; }

  // Results and progress the user should see, for `seconds`.
  void showToast(const std::string& message, float seconds);
  // A toast for work under way, shown until `endWorkToast` with its ticket
  // (call it first thing where the work ends, success or failure).
  std::uint64_t showWorkToast(const std::string& message);
  void endWorkToast(std::uint64_t ticket);
  // Refusals and failures the user must see.
  void showErrorMessage(const std::string& message);

  // The open project's one owner. Every path that opens, starts, closes or
  // recovers a project, or replaces its whole document, goes through
  // replaceProject or replaceDocument; its listeners hear of each.
  ProjectSession session;
  // The open project's identity, owned by the session.
  ProjectIdentity& project = session.identity();
  // Moves on whenever another project, or none, is open: work that
  // finishes later checks it to act on the project it was meant for.
  std::uint64_t projectSerial() const { return session.serial(); }
  // False, telling the user in a toast, when another project was opened
  // since `serial`: the late reply must change nothing.
  bool isStillOpen(std::uint64_t serial);
  // Another project, or none, takes the open project's place: `xml` loads,
  // then identity, saved state (the loaded text when `saved`, otherwise
  // never saved) and the autosave's owner change together. False, with
  // nothing changed and `loadRefusal` saying why, when the load is refused.
  bool replaceProject(ProjectIdentity identity, const std::string& xml, bool saved);
  // The open project's whole document is replaced; false as loadScript.
  bool replaceDocument(const std::string& xml, bool inPlace);
  // The autosave names the open project as it is now.
  void updateAutoSaveOwner();
  // Why the last loadScript refused its text, and where, when it did not
  // parse.
  std::string loadRefusal;
  std::optional<XmlParseFailure> loadParseFailure;
  // Every panel and dialog of the editor; empty before the set-up and
  // after closing.
  std::shared_ptr<AllUI> allUI;
  bool sceneEditable = true;
  bool hasDismissedSnapshot = false;
  SaveDialogMode saveDialogMode = SaveDialogMode::SaveAs;
  // One-shot action of the unsaved-changes question, run by the next
  // successful save of the project's own targets.
  std::function<void()> afterSuccessfulSave;

 protected:
  // Runs the project loads that waited for the recovery question's answer.
  void finishRecoveryQuestion();
  // Loads the Source tab's text as the document, always.
  bool loadSourceText();
  // Why `xml` did not load: where and why it does not parse.
  void noteUnparsable(const std::string& xml);
  void showDocumentInSource();
  void onDocumentReplacedUnderSource(ProjectSession::Replacement replacement);
  // What an in-place load keeps of what the user looks at: the selected
  // block, found again by its element's GUID once the scene is back.
  void reselectAfterReload(const std::string& guid);
  // The gizmos' part of selectElement.
  void holdObjectOf(int xmlId);
  // The Source tab's view while Source is in front; null otherwise.
  SourceEditor* sourceInFront() const;

  // The editor's panels, drawn between the engine's 2D pass and its own UI,
  // on viewports that show overlays. A failure here leaves ImGui's stacks
  // balanced for the frame's end.
  virtual void drawUI(const Ogre::RenderTargetViewportEvent& evt);
  // Starts the new editor of a relaunch, handing it the instance; false
  // when it could not start.
  virtual bool startRelaunchedEditor(const std::vector<std::string>& args);

  // Registers an editor handler on the process-wide event bus, which
  // outlives the editor: the destructor takes it off again.
  void listen(ZrvEventEnum type, std::function<void(std::shared_ptr<ZrvEvent>)> handler);
  // Runs `action` once an account is signed in, prompting when needed,
  // unless another project was opened meanwhile (the toast says so).
  // After the service refused a session, the user signs in afresh.
  void withSignIn(std::function<void()> action, bool afterRefusal);
  // The same without the project check (withSignIn's own steps).
  void signInThen(std::function<void()> action, bool afterRefusal);

  std::vector<std::pair<ZrvEventEnum, int>> editorEventListeners;
  // The scene copy: its own document, apart from the game's.
  pugi::xml_document copyBuffer;
  pugi::xml_node copiedNode;
  std::string instanceKey;
  std::string pendingResourceId;
  // The project open when the open-project dialog was shown.
  std::uint64_t openDialogSerial = 0;
  bool recoveryQuestionOpen = false;
  bool offerAutoSaveAtStart = false;
  std::vector<std::function<void()>> loadsAfterRecovery;
  // The autosave written as this process's write number N is the open
  // project's from N on: the ones written before it opened are not, unless
  // it is the crash copy the start-up reopened.
  std::uint64_t firstOwnAutoSave = 1;
  ZrvStandbyController standby;
  ZrvMcpController mcp;
  bool multiSession = false;
  bool powerSaveEnabled = false;
  bool launchMinimized = false;
  std::string powerSaveArg;
  double idleTimeoutMinutes = 0;
  int displayIndex = 0;
  int relaunchCountdown = -1;
  // selectElement is at work: the selection events it causes itself are
  // not selections of their own.
  bool selectingElement = false;
  // The next clear (the reload's) leaves the properties panel open.
  bool panelKeptThroughReload = false;
  // The Escape being held was the panels' when pressed (a text field's, or
  // the one that cancelled a dialog): its release is theirs too.
  bool escapeTaken = false;
  // The Source tab's text is being loaded as the document.
  bool loadingSourceText = false;
  // The Source tab's edits as last seen, when they last changed, and
  // whether the autosave has them.
  std::uint64_t sourceEditsSeen = 0;
  double sourceEditTime = 0;
  bool sourceEditsAutoSaved = true;
  std::vector<std::string> relaunchArgs;
  // MCP tool calls running now on the main thread (ToolCallScope).
  int toolCallDepth = 0;

  // The faults' per-frame work, while no field is being typed in: the
  // edited elements' checks, then the toast of the faults not said yet.
  void updateScriptFaults();
  void checkEditedElements();
  // After a Function was edited: the blocks naming functions whose mark
  // that changes are checked again.
  void checkFunctionCallers();
  // The document's element of a reported block id; none for -1 or an id
  // the document does not hold.
  pugi::xml_node elementOfBlock(std::int64_t blockId) const;
  std::shared_ptr<ScriptFaults> scriptFaults;
  // GUIDs of the elements the panel edited since their last check.
  std::unordered_set<std::string> elementsToCheck;
};

}  // namespace Zorvane3D
