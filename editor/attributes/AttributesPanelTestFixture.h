#pragma once

// The properties panel drawn in ImGui frames of the test's own (1000 x 720)
// on a headless engine that reads the shipped code schema, or one the test
// gives, with the game document in the process's store, its block tree
// loaded, and the panel's open and close events recorded.

#include "editor/attributes/AttributeTestFixture.h"
#include "editor/attributes/AttributesEditor.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "editor/blocks/Block.h"
#include "engine/app/ZrvAttributeEditorCloseEvent.h"
#include "engine/app/ZrvAttributeEditorOpenEvent.h"
#include "engine/app/ZrvListenerMode.h"

#include <OgreRenderTargetListener.h>
#include <OgreResourceGroupManager.h>

#include <filesystem>
#include <fstream>
#include <utility>

namespace Zorvane3D::Testing {

class AttributesPanelTest : public AttributeRendererTest {
 protected:
  // `schemaText` empty: the shipped schema.
  explicit AttributesPanelTest(std::string schemaText = {}) : schemaText(std::move(schemaText)) {}

  void SetUp() override {
    std::filesystem::path folder = ZRV_TEST_MEDIA_DIR;
    if (!schemaText.empty()) {
      std::ofstream(media / "codeSchema.xml", std::ios::binary | std::ios::trunc) << schemaText;
      folder = media.path();
    }
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(folder.string(), "FileSystem", Ogre::RGN_DEFAULT);
    groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
    AttributeRendererTest::SetUp();
    imgui.reset();
    imgui = std::make_unique<ImGuiContextScope>(ImVec2(1000, 720));
    Block::resetClassState();
    for (const ZrvEventEnum type : {ZrvEventEnum::AttributeEditorOpened, ZrvEventEnum::AttributeEditorClosed}) {
      listeners.emplace_back(type, engine->addEventListener(
                                       type,
                                       [this, type](std::shared_ptr<ZrvEvent> event) {
                                         const int id =
                                             type == ZrvEventEnum::AttributeEditorOpened
                                                 ? std::static_pointer_cast<ZrvAttributeEditorOpenEvent>(event)
                                                       ->getXmlId()
                                                 : std::static_pointer_cast<ZrvAttributeEditorCloseEvent>(event)
                                                       ->getXmlId();
                                         events.push_back((type == ZrvEventEnum::AttributeEditorOpened ? "open "
                                                                                                       : "close ") +
                                                          std::to_string(id));
                                       },
                                       ZrvListenerMode::Always));
    }
    panel = std::make_unique<AttributesEditor>("attributesEditor");
    panel->getPendingUpdates().setClock([this] { return now; });
  }
  void TearDown() override {
    panel.reset();
    tree.reset();
    Block::resetClassState();
    for (const auto& [type, id] : listeners) engine->removeEventListener(type, id);
    AttributeRendererTest::TearDown();
  }

  // Loads `body` as the document's content and its block tree; the block
  // of the element named `name`.
  Block::Ptr show(const std::string& body, const std::string& name) {
    load(body);
    loadTree();
    return blockNamed(name);
  }
  void loadTree() {
    pugi::xml_node top = root();
    if (!tree) {
      tree = std::make_shared<Block>("mainBlock", ImVec4(1, 1, 1, 1), top, nullptr, false);
      tree->init();
    }
    tree->loadXml(top);
  }
  Block::Ptr blockNamed(const std::string& name) {
    return Block::getBlockById(idOf(byName(name)));
  }

  // The panel's draw, as the UI tree calls it each frame.
  std::function<void()> panelDraw() {
    return [this] { panel->draw(Ogre::RenderTargetViewportEvent{nullptr}); };
  }
  void panelFrames(int count) {
    for (int i = 0; i < count; ++i) frame(panelDraw());
  }
  // The text one panel frame draws in the window `title` (the command's
  // name) and its child windows, line by line from the top.
  std::vector<std::string> drawnLines(const char* title) {
    frame(panelDraw());
    return linesOf(title);
  }
  // The same for the window `title` as the last frame drew it.
  static std::vector<std::string> linesOf(const char* title) { return Testing::drawnLines(title); }
  // Whether the collapsing header `group` was drawn in the last frame.
  bool headerDrawn(const std::string& group) {
    for (const auto& record : tracker.getRecords()) {
      if (record.label == group && (record.statusFlags & ZrvImguiUiTracker::kStatusOpenable) &&
          record.lastSeenFrame == ImGui::GetFrameCount()) {
        return true;
      }
    }
    return false;
  }
  // A display tall enough for every group of a Cube.
  void tallDisplay() {
    imgui.reset();
    imgui = std::make_unique<ImGuiContextScope>(ImVec2(1000, 1600));
  }
  // The centre of the first text field drawn in the last frame: the search
  // field.
  ImVec2 firstField() {
    for (const auto& record : tracker.getRecords()) {
      if ((record.statusFlags & ZrvImguiUiTracker::kStatusInputable) &&
          record.lastSeenFrame == ImGui::GetFrameCount()) {
        return ImVec2((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2);
      }
    }
    ADD_FAILURE() << "no field drawn";
    return ImVec2(-100, -100);
  }
  // Types `text` into the panel's search field.
  void typeSearch(const std::string& text) {
    const auto body = panelDraw();
    frame(body);
    clickAt(firstField(), body);
    typeText(text, body);
  }
  // The centre of the lowest text field drawn in the last frame.
  ImVec2 lowestField() {
    ImVec2 centre(-100, -100);
    float lowest = -1;
    for (const auto& record : tracker.getRecords()) {
      if (!(record.statusFlags & ZrvImguiUiTracker::kStatusInputable) ||
          record.lastSeenFrame != ImGui::GetFrameCount() || record.rectMin.y <= lowest) {
        continue;
      }
      lowest = record.rectMin.y;
      centre = ImVec2((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2);
    }
    EXPECT_GE(lowest, 0) << "no field drawn";
    return centre;
  }
  std::vector<std::string> takeEvents() { return std::exchange(events, {}); }

  std::string schemaText;
  TempDir media;
  std::unique_ptr<AttributesEditor> panel;
  Block::Ptr tree;
  std::vector<std::pair<ZrvEventEnum, int>> listeners;
  std::vector<std::string> events;
};

}  // namespace Zorvane3D::Testing
