#pragma once

#include "editor/blocks/Block.h"
#include "editor/blocks/BlockWorkflowHost.h"
#include "engine/core/HostEngineFixture.h"
#include "engine/document/ZrvSourceFiles.h"
#include "testing/GlTestWindow.h"

#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {


// A Workflow as far as blocks see it: its scale.
class ScaledWorkflow : public BlockWorkflowHost {
 public:
  explicit ScaledWorkflow(float scale) : scale(scale) {}
  float getCurrentDpiScale() const override { return scale; }
  bool isWorkflowTabActive() const override { return false; }
  float scale;
};

// The block tree of the store's main document drawn in a black, full-window
// "Workflow" window, as the Workflow panel draws it.
class BlockGlTest : public HostEngineTestOf<Host720Engine> {
 protected:
  void SetUp() override {
    HostEngineTestOf::SetUp();
    if (HasFatalFailure()) return;
    Block::resetClassState();
    // Away from the blocks, so none is hovered unless a test points at it.
    frames(1);
    engine->dispatchSyntheticMouseMove(1275, 715, 0, 0);
  }
  void TearDown() override {
    if (engine) engine->hostUi = nullptr;
    root.reset();
    Block::resetClassState();
    HostEngineTestOf::TearDown();
  }
  // Loads `xml` into the store and the tree; the store renumbers ids.
  void loadDocument(const std::string& xml) {
    ASSERT_TRUE(store->updateSourceFile(xml));
    loadTree();
  }
  void loadTree() {
    pugi::xml_node top = store->getMainSourceFile()->document_element();
    if (!root) {
      root = std::make_shared<Block>("mainBlock", ImVec4(1, 1, 1, 1), top, nullptr, false);
      root->init();
    }
    root->loadXml(top);
  }
  void show() {
    engine->hostUi = [this] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(1280, 720));
      ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 1));
      ImGui::Begin("Workflow", nullptr, ImGuiWindowFlags_NoDecoration);
      if (holdScroll) ImGui::SetScrollY(scrollY);
      if (root) root->draw(ImVec2(0, 0));
      ImGui::End();
      ImGui::PopStyleColor();
    };
  }
  // The first block named `name`, parents before children.
  Block::Ptr find(const std::string& name) const {
    std::vector<Block::Ptr> work{root};
    while (!work.empty()) {
      Block::Ptr block = work.back();
      work.pop_back();
      if (block->getName() == name && !block->isMain()) return block;
      for (auto it = block->getChilds().rbegin(); it != block->getChilds().rend(); ++it) work.push_back(*it);
    }
    return nullptr;
  }
  Ogre::ColourValue pixel(float x, float y) {
    return GlTestWindow::pixelOf(*engine->getWindow(), static_cast<unsigned>(x), static_cast<unsigned>(y));
  }
  std::string attribute(const Block::Ptr& block, const char* name) {
    return block->getXmlNode().attribute(name).value();
  }

  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
  Block::Ptr root;
  float scrollY = 0;
  // The tree's scroll position is set to `scrollY` every frame.
  bool holdScroll = true;
};

}  // namespace Zorvane3D::Testing
