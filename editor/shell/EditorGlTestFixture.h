// The editor object in a window against a loopback service, shared by the
// editor's window tests: a test editor, its fixture and the chrome fixture
// that clicks through the UI item recorder.
#pragma once

#include "editor/shell/Zorvane3DEditor.h"

#include "editor/shell/EditorSettings.h"

#include "editor/mcp/ZrvMcpServer.h"

#include "editor/blocks/Block.h"
#include "editor/chrome/AllUI.h"
#include "editor/chrome/SourceEditor.h"
#include "editor/chrome/Tabs.h"
#include "editor/chrome/TopBar.h"
#include "editor/chrome/Workflow.h"
#include "editor/dialogs/AboutDialog.h"
#include "editor/dialogs/AddLevelDialog.h"
#include "editor/dialogs/ErrorDialog.h"
#include "engine/app/ZrvBlockSelectedEvent.h"
#include "engine/app/ZrvEvent.h"
#include "engine/app/ZrvGizmoVertexEvent.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/AuthenticationFlowManager.h"
#include "engine/engineui/BaseUI.h"
#include "engine/engineui/LoginDialog.h"
#include "engine/engineui/OpenResourceDialog.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "engine/sound/ZrvSoundManager.h"
#include "engine/app/ZrvAppContext.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/input/InputEvents.h"
#include "engine/input/ZrvInputQueue.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/scene/ZrvBase3D.h"
#include "testing/FramesUntil.h"
#include "testing/GlTestWindow.h"
#include "testing/LogRecorder.h"
#include "testing/ScopedEnv.h"
#include "testing/StubHttpServer.h"
#include "testing/TempDir.h"
#include "testing/XTestInput.h"
#include "utils/account/AccountTestFixture.h"
#include "utils/account/ApiConfig.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/storage/LocalStorage.h"
#include "utils/desktop/UserRuntimeFolder.h"
#include "utils/desktop/ZrvSingleInstance.h"

#include <OgreRoot.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <stdexcept>


namespace Zorvane3D::Testing {

inline constexpr int kKeyY = 'y';
inline constexpr int kKeyZ = 'z';
inline constexpr unsigned short kCtrl = 0x0040;
inline constexpr unsigned short kShift = 0x0001;

inline const char* const kStartupGame = R"(<Quillmoor3D name="start">
  <Level name="A">
    <Cube name="box" x="0" y="0" z="0" width="100" height="100" depth="100"/>
  </Level>
  <Level name="B">
    <Cube name="far" x="300" y="0" z="0"/>
  </Level>
</Quillmoor3D>)";

// Document 42 of the stand-in service: one large cube before the camera.
inline const char* const kCloudGame = R"(<Quillmoor3D name="cloud"><Level name="Main"><Cube name="wall" x="0" y="100" z="0" width="400" height="400" depth="10"/></Level></Quillmoor3D>)";

class TestEditor : public Zorvane3DEditor {
 public:
  explicit TestEditor(int width = 1280, int height = 720)
      : Zorvane3DEditor("Zorvane3D"), windowWidth(width), windowHeight(height) {}
  bool oneTimeConfig() override {
    if (!Zorvane3DEditor::oneTimeConfig()) return false;
    setupWindowSize(windowWidth, windowHeight);
    return true;
  }
  bool isMobile() const override { return mobile; }
  ZrvSourceFiles& store() { return *sourceFiles; }
  void setPlaying(bool value) { running = value; }
  bool reloading() const { return scriptLoadsInFlight > 0; }
  // How many reloads of the game were asked for so far.
  std::uint64_t reloadsAsked() const { return scriptReloadGeneration; }
  // The current level's name as is, even one no level has.
  void setCurrentLevelName(const std::string& name) { curLevel = name; }
  int relaunchCount() const { return relaunches; }
  // The Source tab's latest text has rested long enough for the autosave,
  // which took it or turned it down.
  bool sourceTextAutoSaveSettled() const {
    return sourceEditsSeen == allUI->sourceEditor->editCount() && sourceEditsAutoSaved;
  }

  // What the panels would draw; may throw.
  std::function<void()> panels;
  // On a touch platform while set.
  bool mobile = false;
  bool relaunchStarts = true;

 protected:
  void drawUI(const Ogre::RenderTargetViewportEvent& evt) override {
    Zorvane3DEditor::drawUI(evt);
    if (panels) panels();
  }
  bool startRelaunchedEditor(const std::vector<std::string>& args) override {
    ++relaunches;
    lastRelaunchArgs = args;
    // As the real start does before it spawns: the instance is let go.
    ZrvSingleInstance::shutdown();
    return relaunchStarts;
  }

 public:
  std::vector<std::string> lastRelaunchArgs;

 private:
  int windowWidth;
  int windowHeight;
  int relaunches = 0;
};

inline OgreBites::KeyboardEvent key(int sym, unsigned short mod, bool down) {
  OgreBites::KeyboardEvent evt{};
  evt.type = down ? OgreBites::KEYDOWN : OgreBites::KEYUP;
  evt.keysym.sym = sym;
  evt.keysym.mod = mod;
  return evt;
}

inline std::string cloudReply(const std::string& metadata, const std::string& xml) { return metadata + "\n" + xml; }


class EditorGlTest : public ::testing::Test {
 protected:
  static constexpr const char* kCatalogueLists[] = {"getTextures", "getModels", "getSounds"};

  void SetUp() override {
    ASSERT_NO_THROW(GlTestWindow::requireDisplay());
    // Settings are read once per process: each editor starts with those of
    // its own fresh home, as a user's first start does.
    EditorSettings::getInstance().dropCache();
    beforeStart();
    std::filesystem::create_directories(home / "startup");
    std::ofstream(home / "startup" / "src.xml") << startupGame();
    savedProd = ApiConfig::prodApiBaseUrl;
    savedDev = ApiConfig::devApiBaseUrl;
    ApiConfig::prodApiBaseUrl = service.baseUrl();
    ApiConfig::devApiBaseUrl = service.baseUrl();
    // The asset library asks for its lists at start and on every sign-in;
    // they get empty ones and leave the resource replies to the tests.
    for (const char* list : kCatalogueLists) {
      service.replyToBody("POST", "/api/resources.php", std::string("action=") + list, StubReply::text(200, "[]"));
    }
    editor = std::make_unique<TestEditor>(windowWidth(), windowHeight());
    editor->initApp();
    ASSERT_NE(editor->getWindow(), nullptr);
    frames(6);
  }
  void TearDown() override {
    if (editor) {
      if (!closed) editor->onClose();
      editor->closeApp();
    }
    editor.reset();
    AuthenticationManager::getInstance().dropSession();
    AuthenticationFlowManager::getInstance().notifyLoginCancelled();
    ZrvSingleInstance::shutdown();
    EditorSettings::getInstance().dropCache();
    ApiConfig::prodApiBaseUrl = savedProd;
    ApiConfig::devApiBaseUrl = savedDev;
  }
  // What the test prepares before the editor starts.
  virtual void beforeStart() {}
  // The game the editor starts with.
  virtual std::string startupGame() const { return kStartupGame; }
  // The editor window's size.
  virtual int windowWidth() const { return 1280; }
  virtual int windowHeight() const { return 720; }
  void frames(int count) {
    for (int i = 0; i < count; ++i) editor->getRoot()->renderOneFrame();
  }
  static void signIn() { signInThroughBrowser(AuthenticationManager::getInstance(), "tok", "bob"); }
  // Renders until `done` holds; false once `limit` (for a plain build,
  // scaled) has passed: frames take what the machine's load makes them.
  bool framesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    return Zorvane3D::Testing::framesUntil([this] { frames(1); }, done, limit, std::chrono::milliseconds(5));
  }
  pugi::xml_node element(const char* name) {
    return editor->getSourceXml()->find_node([name](pugi::xml_node node) {
      return std::string(node.attribute("name").value()) == name;
    });
  }
  std::string documentName() { return editor->getSourceXml()->first_child().attribute("name").value(); }
  void serveResource(StubReply reply) { service.reply("POST", "/api/resources.php", std::move(reply)); }
  // The project's requests to the resources endpoint, in order.
  std::vector<StubRequest> posts() const {
    std::vector<StubRequest> found;
    for (const StubRequest& request : projectRequests()) {
      if (request.path == "/api/resources.php") found.push_back(request);
    }
    return found;
  }
  // The service requests of the project's work: all but the asset library's
  // catalogue lists, which the editor asks for at start and on sign-in.
  std::vector<StubRequest> projectRequests() const {
    std::vector<StubRequest> found;
    for (const StubRequest& request : service.requests()) {
      bool catalogueList = false;
      for (const char* list : kCatalogueLists) {
        catalogueList = catalogueList || request.body.rfind(std::string("action=") + list, 0) == 0;
      }
      if (!catalogueList) found.push_back(request);
    }
    return found;
  }

  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  ScopedEnv configEnv{"XDG_CONFIG_HOME", (home / "config").string()};
  ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", (home / "run").string()};
  ScopedEnv startupEnv{"ZRV_EDITOR_STARTUP_DIR", (home / "startup").string()};
  TestLogManager log;
  StubHttpServer service;
  std::string savedProd;
  std::string savedDev;
  std::unique_ptr<TestEditor> editor;
  bool closed = false;
};

// The editor's chrome clicked through the UI item recorder, as users and
// agents click it: the bottom bar, the menu rows and the Scene and Source
// tabs.
class EditorChromeGlTest : public EditorGlTest {
 protected:
  // The text of the field that has the keyboard, empty when none has.
  static std::string fieldWithTheKeyboard() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    if (g.ActiveId == 0 || g.InputTextState.ID != g.ActiveId) return "";
    const ImGuiInputTextState& field = g.InputTextState;
    std::string text(static_cast<std::size_t>(field.CurLenA) + 1, '\0');
    ImTextStrToUtf8(text.data(), static_cast<int>(text.size()), field.TextW.Data, field.TextW.Data + field.CurLenW);
    text.resize(static_cast<std::size_t>(field.CurLenA));
    return text;
  }
  void SetUp() override {
    EditorGlTest::SetUp();
    if (HasFatalFailure()) return;
    tracker.arm();
    ASSERT_TRUE(framesUntil([this] { return editor->getModelByName("box") != nullptr; }));
  }
  void TearDown() override {
    tracker.arm();
    tracker.armed = false;
    EditorGlTest::TearDown();
  }
  // The centre of the item `label` drawn last frame: of several, the one
  // nearest the top (a menu row) or the bottom (a bottom bar button).
  bool findLabel(const std::string& label, bool nearestTop, ImVec2& centre) {
    frames(1);
    const ZrvImguiUiTracker::ItemRecord* chosen = nullptr;
    for (const auto& record : tracker.getRecords()) {
      if (record.label != label || record.lastSeenFrame != ImGui::GetFrameCount()) continue;
      if (!chosen || (nearestTop ? record.rectMin.y < chosen->rectMin.y : record.rectMin.y > chosen->rectMin.y)) {
        chosen = &record;
      }
    }
    if (!chosen) return false;
    centre = ImVec2((chosen->rectMin.x + chosen->rectMax.x) / 2, (chosen->rectMin.y + chosen->rectMax.y) / 2);
    return true;
  }
  // The scrolling region `part` (part of its name) of the window `parent`,
  // as ImGui drew it; null when it is not drawn.
  static ImGuiWindow* childRegion(const char* parent, const char* part) {
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if ((window->Flags & ImGuiWindowFlags_ChildWindow) && window->ParentWindow &&
          std::string(window->ParentWindow->Name) == parent && std::string(window->Name).find(part) != std::string::npos) {
        return window;
      }
    }
    return nullptr;
  }
  // Waits for the item `label` to be drawn at one place in two frames
  // running: a menu or a dialog opens, and finds its place, in the frames
  // after the click that asks for it.
  bool findSettledLabel(const std::string& label, bool nearestTop, ImVec2& centre) {
    ImVec2 last(-1, -1);
    return framesUntil([&] {
      const bool still = findLabel(label, nearestTop, centre) && centre.x == last.x && centre.y == last.y;
      last = centre;
      return still;
    });
  }
  // Where to click the caption of the block of element `id`, once the tree
  // has come to it and rests there.
  bool restingBlockCaption(int id, ImVec2& caption) {
    Workflow& tree = *editor->allUI->workflow;
    const std::shared_ptr<Block> block = tree.getBlockById(id);
    if (!block) return false;
    tree.scrollToBlock(block);
    ImVec2 last(-1, -1);
    const bool rests = framesUntil([&] {
      const ImVec2 now = block->getScreenPos();
      const bool resting = !tree.hasScrollRequest() && block->wasDrawnThisFrame() && now.x == last.x && now.y == last.y;
      last = now;
      return resting;
    });
    caption = ImVec2(last.x + 30, last.y + 10);
    return rests;
  }
  // Clicks the item `label` as an agent does, once it is drawn in its place.
  void clickLabel(const std::string& label, bool nearestTop = true) {
    ImVec2 centre;
    ASSERT_TRUE(findSettledLabel(label, nearestTop, centre)) << label;
    clickAt(centre);
  }
  // Clicks it with the user's own mouse: actions refused to agents go ahead.
  void userClickLabel(const std::string& label, bool nearestTop = true) {
    ImVec2 centre;
    ASSERT_TRUE(findSettledLabel(label, nearestTop, centre)) << label;
    userClickAt(centre);
  }
  void userClickBar(const std::string& label) { userClickLabel(label, false); }
  // A left click an agent makes at `at`, played to its end.
  void clickAt(ImVec2 at) {
    std::string error;
    ASSERT_TRUE(editor->queueSyntheticClick(static_cast<int>(at.x), static_cast<int>(at.y), OgreBites::BUTTON_LEFT,
                                            0.05f, error))
        << error;
    ASSERT_TRUE(framesUntil([this] { return !editor->isSyntheticInputActive(); }));
    frames(2);
  }
  // A left click of the user's at `at`, through the input handlers as the
  // window hands them over, once no agent input is in its last frames.
  void userClickAt(ImVec2 at) {
    ASSERT_TRUE(framesUntil([this] { return editor->syntheticInputFrames == 0; }));
    const int x = static_cast<int>(at.x);
    const int y = static_cast<int>(at.y);
    editor->mouseMoved(motion(x, y));
    frames(1);
    editor->mousePressed(button(x, y, true));
    frames(1);
    editor->mouseReleased(button(x, y, false));
    frames(2);
  }
  void clickBar(const std::string& label) { clickLabel(label, false); }
  // The window's events so far are polled and handed out: real X input that
  // was sent has reached ImGui and the editor.
  bool inputTaken() {
    editor->pollEvents();
    return editor->getInputQueue().empty();
  }
  // A row or button once it is drawn (a dialog opens a frame later),
  // clicked as a user clicks it.
  void clickWhenDrawn(const std::string& label) {
    ASSERT_TRUE(framesUntil([&] {
      const auto& records = tracker.getRecords();
      return std::any_of(records.begin(), records.end(), [&](const auto& record) {
        return record.label == label && record.lastSeenFrame == ImGui::GetFrameCount();
      });
    })) << label;
    clickLabel(label);
  }
  bool reloaded() { return editor->getModelByName("box") != nullptr && editor->getPlayStatus() == Stopped; }
  std::size_t logged(const std::string& fragment) {
    const auto lines = log.recorder().lines();
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(fragment) != std::string::npos;
    }));
  }
  std::string persisted() { return editor->getSourceXmlString(false, true); }
  Tabs& tabs() { return *editor->allUI->tabs; }
  bool redAt(const ImVec2& at) {
    const Ogre::ColourValue c =
        GlTestWindow::pixelOf(*editor->getWindow(), static_cast<unsigned>(at.x), static_cast<unsigned>(at.y));
    return c.r > 0.8f && c.g < 0.35f && c.b < 0.35f;
  }
  // Whether the block of the element `xmlId` shows the red mark of a
  // script fault on its left side, as the last frame drew it.
  bool blockMarked(int xmlId) {
    const std::shared_ptr<Block> block = editor->allUI->workflow->getBlockById(xmlId);
    if (!block || !block->wasDrawnThisFrame()) return false;
    const ImVec2 at = block->getScreenPos();
    const float middle = at.y + block->getScreenSize().y / 2;
    if (at.x < 0 || middle < 0 || middle >= static_cast<float>(editor->getWindow()->getHeight())) {
      ADD_FAILURE() << "the block lies off the window";
      return false;
    }
    for (int dx = 0; dx < 12; ++dx) {
      if (redAt(ImVec2(at.x + static_cast<float>(dx), middle))) return true;
    }
    return false;
  }

  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
};

// The chrome fixture with the editor's MCP server, whose tools the test
// calls as an agent's client does.
// A tool call on the server's thread while `frame` draws the editor's
// frames, the server's main-thread jobs run between them.
inline nlohmann::json callToolDrawing(ZrvMcpServer& server, const std::string& name, const nlohmann::json& arguments,
                                      const std::function<void()>& frame) {
  std::future<nlohmann::json> answer =
      std::async(std::launch::async, [&] { return server.executeTool(name, arguments); });
  while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
    server.dispatcher.pump();
    frame();
  }
  return answer.get();
}

class EditorAgentGlTest : public EditorChromeGlTest {
 protected:
  void SetUp() override {
    EditorChromeGlTest::SetUp();
    if (HasFatalFailure()) return;
    server = std::make_unique<ZrvMcpServer>(editor.get(), nullptr);
  }
  void TearDown() override {
    server.reset();
    EditorChromeGlTest::TearDown();
  }
  nlohmann::json agentCall(const std::string& name, const nlohmann::json& arguments) {
    return callToolDrawing(*server, name, arguments, [this] { frames(1); });
  }
  static std::string textOf(const nlohmann::json& result) { return result["content"][0].value("text", ""); }

  std::unique_ptr<ZrvMcpServer> server;
};

// The agent fixture driven by the real mouse and keyboard (XTest) too, the
// pointer starting in the window, over the scene.
class EditorAgentRealInputGlTest : public EditorAgentGlTest {
 protected:
  void SetUp() override {
    EditorAgentGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(x.open()) << "no XTest on the display";
    ASSERT_TRUE(x.target(editor->getPrimaryNativeWindow())) << "no X window";
    x.moveTo(windowWidth() / 2, windowHeight() * 5 / 12);
    ASSERT_TRUE(framesUntil([this] { return inputTaken(); }));
  }

  XTestInput x;
};

}  // namespace Zorvane3D::Testing
