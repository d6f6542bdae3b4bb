// The asset library panel as a user meets it: drawn in a stand-in of the
// workflow's "Asset Library" tab on a whole engine under Xvfb, clicked
// through the UI item recorder, with the asset service a loopback stand-in,
// the desktop's file dialogs scripted and a home of the test's own.
#pragma once

#include "editor/assetlibrary/AssetCatalog.h"
#include "editor/assetlibrary/AssetLibraryPanel.h"
#include "engine/core/HostEngineFixture.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "testing/FakeFileDialogs.h"
#include "testing/StubHttpServer.h"
#include "testing/TexturedModels.h"
#include "utils/account/AccountTestFixture.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/desktop/FileDialogUtils.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/ImageResampler.h"
#include "utils/storage/LocalStorage.h"

#include <OgreRenderTargetListener.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

class AssetLibraryPanelGlTest : public HostEngineTestOf<FullHdHostEngine> {
 protected:
  using Panel = AssetLibraryPanel;

  void SetUp() override {
    HostEngineTestOf::SetUp();
    if (HasFatalFailure()) return;
    AuthenticationManager::getInstance().init(engine->getHttpClient());
    AuthenticationManager::getInstance().dropSession();
    FileDialogUtils::setBackend(dialogs);
    server.setHandler([this](const StubRequest& request) { return answer(request); });
    remakePanel();
    engine->hostUi = [this] { drawHost(); };
  }
  void remakePanel() {
    panel.reset();
    panel = std::make_shared<Panel>("assetLibraryPanel");
    panel->init();
    panel->errorCallback = [this](const std::string& text) { errors.push_back(text); };
    panel->noticeCallback = [this](const std::string& text) { notices.push_back(text); };
  }
  void TearDown() override {
    // Late requests get no handler: it reads members that go before the server.
    server.setHandler(nullptr);
    if (engine) engine->hostUi = nullptr;
    // Its textures go before OGRE's root.
    panel.reset();
    FileDialogUtils::setBackend(nullptr);
    AuthenticationManager::getInstance().dropSession();
    AuthenticationManager::getInstance().init(nullptr);
    HostEngineTestOf::TearDown();
  }

  // The root's frame: the workflow's tab (while shown) draws the body, then
  // the panel's per-frame hook runs.
  void drawHost() {
    if (!panel) return;
    if (tabShown) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(900, 700));
      ImGui::Begin("Library", nullptr, ImGuiWindowFlags_NoDecoration);
      panel->drawContent();
      ImGui::End();
    }
    panel->draw(Ogre::RenderTargetViewportEvent(nullptr));
  }

  StubReply answer(const StubRequest& request) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (request.method == "POST") {
      // Lists and deletes are forms, uploads multipart.
      for (const auto& [action, body] : posts) {
        if (request.body.rfind("action=" + action, 0) == 0 ||
            request.body.find("\r\n\r\n" + action + "\r\n") != std::string::npos) {
          return StubReply::text(200, body);
        }
      }
      return StubReply::text(200, "{}");
    }
    if (const auto found = files.find(request.path); found != files.end()) return StubReply::text(200, found->second);
    return StubReply::text(404, "");
  }
  void replyTo(const std::string& action, const std::string& body) {
    const std::lock_guard<std::mutex> lock(mutex);
    posts[action] = body;
  }
  void serve(const std::string& path, const std::string& body) {
    const std::lock_guard<std::mutex> lock(mutex);
    files[path] = body;
  }
  std::size_t listPosts() const {
    std::size_t count = 0;
    for (const StubRequest& request : server.requests()) {
      count += request.method == "POST" && request.body.rfind("action=get", 0) == 0;
    }
    return count;
  }
  // Frames until `done`, at most about ten seconds of them.
  bool framesUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 600 && !done(); ++i) frames(1);
    return done();
  }
  // Frames until every list has been answered, then a few more so that a
  // request that should not be sent would have been.
  void settleLists() {
    ASSERT_TRUE(framesUntil([this] {
      return std::none_of(panel->catalogs.begin(), panel->catalogs.end(),
                          [](const auto& each) { return each->requestInFlight; });
    }));
    frames(10);
  }
  void signIn() {
    signInThroughBrowser(AuthenticationManager::getInstance(), "tok", "u1");
    frames(1);
    settleLists();
  }

  ZrvImguiUiTracker::UiTarget target(const std::string& label) { return tracker.findTarget(label, 0, false, false); }
  bool shown(const std::string& label) {
    const auto found = target(label);
    return found.found && found.visible;
  }
  // Once drawn in its place: a list, a menu or a dialog comes in the frames
  // after what asks for it.
  void clickLabel(const std::string& label, OgreBites::ButtonType button = OgreBites::BUTTON_LEFT) {
    ImVec2 centre;
    ASSERT_TRUE(settledAt(label, centre)) << label;
    clickAt(centre, button);
  }
  void clickAt(ImVec2 at, OgreBites::ButtonType button = OgreBites::BUTTON_LEFT) {
    std::string error;
    ASSERT_TRUE(engine->queueSyntheticClick(static_cast<int>(at.x), static_cast<int>(at.y), button, 0.05f, error))
        << error;
    playQueued();
  }
  // A control drawn in the last frame inside the named window, once it is
  // drawn there at one place in two frames running.
  void clickIn(const char* windowName, const std::string& label) {
    frames(1);
    ImVec2 last(-1, -1);
    ASSERT_TRUE(framesUntil([&] {
      const ImGuiWindow* window = ImGui::FindWindowByName(windowName);
      for (const auto& record : tracker.getRecords()) {
        if (window && record.label == label && record.windowId == window->ID &&
            record.lastSeenFrame == ImGui::GetFrameCount()) {
          const ImVec2 now((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2);
          const bool still = now.x == last.x && now.y == last.y;
          last = now;
          return still;
        }
      }
      return false;
    })) << label << " in " << windowName;
    clickAt(last);
  }
  // Labels of the controls drawn in `window` last frame, top to bottom.
  std::vector<std::string> labelsIn(ImGuiWindow* window) {
    std::vector<std::pair<float, std::string>> found;
    for (const auto& record : tracker.getRecords()) {
      if (record.windowId == window->ID && record.lastSeenFrame == ImGui::GetFrameCount()) {
        found.emplace_back(record.rectMin.y, record.label);
      }
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> labels;
    for (const auto& entry : found) labels.push_back(entry.second);
    return labels;
  }
  // The search box: the library's one text field.
  ImVec2 searchBox() {
    frames(1);
    for (const auto& record : tracker.getRecords()) {
      if ((record.statusFlags & ZrvImguiUiTracker::kStatusInputable) && record.lastSeenFrame == ImGui::GetFrameCount()) {
        return ImVec2((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2);
      }
    }
    ADD_FAILURE() << "no search box";
    return ImVec2(0, 0);
  }
  // The text the library window and its grid drew last frame, without
  // spaces.
  static std::string libraryText() {
    std::string text;
    for (ImGuiWindow* window : GImGui->Windows) {
      if (window->Active && std::string(window->Name).rfind("Library", 0) == 0) text += drawnText(window);
    }
    return text;
  }
  static std::string squeezed(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
  }
  static bool drew(const std::string& text) { return libraryText().find(squeezed(text)) != std::string::npos; }

  static std::vector<std::uint8_t> png(int side) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4, 200);
    std::vector<std::uint8_t> encoded;
    EXPECT_TRUE(ImageResampler::encodePng(rgba, side, side, encoded));
    return encoded;
  }
  std::string put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = (home / "files" / name).string();
    EXPECT_TRUE(FileManager::writeBinaryFile(path, bytes));
    return path;
  }
  static void putLocal(const std::string& key, const std::string& name) {
    ASSERT_TRUE(FileManager::writeBinaryFile(LocalStorage::getAssetFilePath(key, name), png(4)));
  }
  // The dialog's next open returns `path` (nothing when empty).
  void nextOpen(const std::string& path) {
    EXPECT_CALL(*dialogs, openFile(::testing::_, ::testing::_, ::testing::_, ::testing::_))
        .WillOnce(::testing::Return(path.empty() ? std::nullopt : std::optional<std::string>(path)));
  }

  // The editor shell's side of the panel, as far as drops need it: a new
  // element goes last under the document's root, numbered, with a GUID, and
  // runs in the scene; made commands and selections are recorded.
  void standInShell() {
    panel->createBlockCallback = [this](const std::string& command,
                                        const std::map<std::string, std::string>& attributes) {
      created.push_back(command);
      const std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
      pugi::xml_node top = store->getMainSourceFile()->document_element();
      pugi::xml_node made = store->appendChild(top, command.c_str());
      for (const auto& [name, value] : attributes) store->setAttribute(made, name.c_str(), value);
      store->assignNewIds(made);
      store->updateNodeGuid(made, false);
      engine->registerXmlNode(made);
      engine->runPartialSource(made, pugi::xml_node());
      return std::string(made.attribute("id").value());
    };
    panel->selectBlockCallback = [this](int id) { selected.push_back(id); };
  }

  StubHttpServer server;
  ServiceAt service{server.baseUrl()};
  std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
  std::shared_ptr<Panel> panel;
  bool tabShown = true;
  std::vector<std::string> created;
  std::vector<int> selected;
  std::vector<std::string> errors;
  std::vector<std::string> notices;
  std::mutex mutex;
  std::map<std::string, std::string> posts;
  std::map<std::string, std::string> files;
};

}  // namespace Zorvane3D::Testing
