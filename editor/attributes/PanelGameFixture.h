#pragma once

// The properties panel over a game on the headless engine with the shipped
// schema: the game's own objects, made as when it plays or as the editor
// shows it, the panel in ImGui frames of the test's own (1000 x 720) with
// the UI item recorder armed, and the document's block tree.

#include "editor/attributes/AttributesEditor.h"
#include "editor/blocks/Block.h"
#include "engine/core/DocumentPlayFixture.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "engine/ui2d/ImGuiFrames.h"

#include <OgreGpuProgramManager.h>
#include <imgui.h>

#include <memory>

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

  std::unique_ptr<Ogre::GpuProgramManager> programs;
  std::unique_ptr<ImGuiContextScope> imgui;
  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
  std::unique_ptr<AttributesEditor> panel;
  Block::Ptr tree;
};

}  // namespace Zorvane3D::Testing
