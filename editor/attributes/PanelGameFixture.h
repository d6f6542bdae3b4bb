#pragma once

// The properties panel over a game on the headless engine with the shipped
// schema: the game's own objects, made as when it plays or as the editor
// shows it, the panel in ImGui frames of the test's own (1000 x 720) with
// the UI item recorder armed, and the document's block tree; the panel
// drawn and clicked as the UI root draws it and a user clicks.

#include "editor/attributes/AttributesEditor.h"
#include "editor/blocks/Block.h"
#include "engine/core/DocumentPlayFixture.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "engine/ui2d/ImGuiFrames.h"
#include "testing/FramesUntil.h"

#include <OgreGpuProgramManager.h>
#include <OgreRenderTargetListener.h>
#include <imgui.h>

#include <chrono>
#include <memory>
#include <string>

namespace Zorvane3D::Testing {

class PanelGameTest : public DocumentPlayTest {
 protected:
  void SetUp() override {
    DocumentPlayTest::SetUp();
    // Water asks for its programs; without a render system they are not
    // found, which the object reports and outlives.
    if (!Ogre::GpuProgramManager::getSingletonPtr()) programs = std::make_unique<Ogre::GpuProgramManager>();
    imgui = std::make_unique<ImGuiContextScope>(ImVec2(1000, 720));
    Block::resetClassState();
    tracker.arm();
    panel = std::make_unique<AttributesEditor>("attributesEditor");
  }
  void TearDown() override {
    panel.reset();
    tree.reset();
    Block::resetClassState();
    tracker.armed = false;
    imgui.reset();
    DocumentPlayTest::TearDown();
    programs.reset();
  }

  // The block tree of the document in the store.
  void loadTree() {
    pugi::xml_node top = store->getMainSourceFile()->document_element();
    tree = std::make_shared<Block>("mainBlock", ImVec4(1, 1, 1, 1), top, nullptr, false);
    tree->init();
    tree->loadXml(top);
  }

  // Shows `body` in edit mode, as the editor shows a project: the game's
  // objects made, the game not running; and loads its block tree.
  void showForEditing(const std::string& body) {
    store->clear();
    ASSERT_TRUE(store->addSourceFile("<Quillmoor3D>" + body + "</Quillmoor3D>"));
    bool loaded = false;
    ::testing::internal::CaptureStdout();
    engine->updateScript(false, [&loaded] { loaded = true; }, false);
    const bool done = framesUntil([this] { frame(); }, [&] { return loaded && engine->scriptLoadsInFlight == 0; },
                                  std::chrono::seconds(60));
    printed = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(done) << "the game was not shown";
    ASSERT_FALSE(engine->isRunning());
    loadTree();
  }

  // One frame of the panel, as the UI root draws it.
  void panelFrame() {
    ImGui::NewFrame();
    panel->draw(Ogre::RenderTargetViewportEvent{nullptr});
    ImGui::EndFrame();
  }
  // A left click at `at`: the pointer there one frame, down the next, up
  // the one after.
  void clickAt(ImVec2 at) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = at;
    panelFrame();
    io.MouseDown[0] = true;
    panelFrame();
    io.MouseDown[0] = false;
    panelFrame();
  }

  std::unique_ptr<Ogre::GpuProgramManager> programs;
  std::unique_ptr<ImGuiContextScope> imgui;
  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
  std::unique_ptr<AttributesEditor> panel;
  Block::Ptr tree;
};

}  // namespace Zorvane3D::Testing
