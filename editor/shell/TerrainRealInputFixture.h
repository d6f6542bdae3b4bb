// The editor under real X input with terrains: a hill picture for the
// library, the live terrain of an element, a palette entry rolled into
// sight and dragged into the view.
#pragma once

#include "editor/shell/EditorGlTestFixture.h"

#include "editor/blocks/BlockTemplate.h"
#include "editor/blocks/BlocksPalette.h"
#include "editor/shell/ScreenSizeParam.h"
#include "engine/environment/ZrvTerrain.h"
#include "utils/storage/LocalStorage.h"

#include <OgreLogManager.h>
#include <Terrain/OgreTerrain.h>
#include <Terrain/OgreTerrainGroup.h>
#include <imgui_internal.h>
#include <lodepng.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

class TerrainRealInputFixture : public EditorAgentRealInputGlTest, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  // A terrain "ground" in its schema defaults; the box the fixture waits
  // for lies under the ground, out of sight.
  static constexpr const char* kGameWithATerrain = R"(<Quillmoor3D name="start">
  <Level name="A">
    <Cube name="box" x="0" y="-400" z="0" width="100" height="100" depth="100"/>
    <Terrain name="ground"/>
  </Level>
</Quillmoor3D>)";

  int windowWidth() const override { return GetParam().width; }
  int windowHeight() const override { return GetParam().height; }
  void SetUp() override {
    EditorAgentRealInputGlTest::SetUp();
    if (HasFatalFailure()) return;
    // As the MCP controller attaches it: get_logs reads the engine's log.
    Ogre::LogManager::getSingleton().getDefaultLog()->addListener(&server->logs);
  }
  void TearDown() override {
    if (server) Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(&server->logs);
    EditorAgentRealInputGlTest::TearDown();
  }

  // A 129 x 129 grey picture, a white plateau in the middle sloping to
  // black a third of the way out, brought into the library's pictures as
  // the user's own.
  static std::string importHill() {
    constexpr unsigned kSide = 129;
    std::vector<unsigned char> grey(kSide * kSide);
    for (unsigned y = 0; y < kSide; ++y) {
      for (unsigned x = 0; x < kSide; ++x) {
        const float d = std::hypot(static_cast<float>(x) - 64.0f, static_cast<float>(y) - 64.0f);
        const float up = std::clamp((44.0f - d) / 24.0f, 0.0f, 1.0f);
        grey[y * kSide + x] = static_cast<unsigned char>(std::lround(255.0f * up));
      }
    }
    std::vector<unsigned char> png;
    EXPECT_EQ(lodepng::encode(png, grey, kSide, kSide, LCT_GREY, 8), 0u);
    const std::vector<std::uint8_t> bytes(png.begin(), png.end());
    return LocalStorage::importAsset("textures", "", "hill.png", &bytes, false);
  }

  ZrvTerrain* liveTerrain(const char* name) {
    const pugi::xml_node node = element(name);
    return node ? dynamic_cast<ZrvTerrain*>(editor->getObjByXmlId(node.attribute("id").as_int(-1))) : nullptr;
  }
  // The terrain of the document, built, its heights and light worked out,
  // and no reload on the way.
  bool terrainReady(const char* name) {
    ZrvTerrain* terrain = liveTerrain(name);
    return !editor->reloading() && terrain && terrain->isBuilt() &&
           !terrain->getTerrainGroup()->isDerivedDataUpdateInProgress();
  }

  // Whether a panel covers the point.
  static bool covered(const ImVec2& at) {
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (window->Active && window->WasActive && at.x >= window->Pos.x && at.y >= window->Pos.y &&
          at.x <= window->Pos.x + window->Size.x && at.y <= window->Pos.y + window->Size.y) {
        return true;
      }
    }
    return false;
  }
  // The palette's entry for `command`, once the user has rolled the list
  // to it with the wheel, a notch a frame, and it rests wholly in sight.
  std::shared_ptr<BlockTemplate> rolledTo(const std::string& command) {
    std::shared_ptr<BlockTemplate> entry;
    for (const auto& shown : editor->allUI->blocksPalette->getVisibleTemplates()) {
      if (shown->getCommandName() == command) entry = shown;
    }
    if (!entry || !entry->getPreviewBlock()) return nullptr;
    ImVec2 last(-1, -1);
    const bool inSight = framesUntil([&] {
      const ImGuiWindow* list = childRegion("BlocksPalette", "BlocksList");
      const Block& preview = *entry->getPreviewBlock();
      if (!list || !inputTaken()) return false;
      const ImRect& shown = list->InnerClipRect;
      const ImVec2 at = preview.getScreenPos();
      const bool whole = preview.wasDrawnThisFrame() && at.y >= shown.Min.y &&
                         at.y + preview.getScreenSize().y <= shown.Max.y;
      if (whole) {
        const bool rests = at.x == last.x && at.y == last.y;
        last = at;
        return rests;
      }
      x.moveTo(static_cast<int>(shown.GetCenter().x), static_cast<int>(shown.GetCenter().y));
      x.click(preview.wasDrawnThisFrame() && at.y < shown.Min.y ? 4 : 5);
      return false;
    });
    return inSight ? entry : nullptr;
  }
  // The entry dragged with the real mouse from the palette and let go at
  // `drop` in the view.
  void dragFromPalette(const std::shared_ptr<BlockTemplate>& entry, const ImVec2& drop) {
    const ImVec2 grab(entry->getPreviewBlock()->getScreenPos().x + 20, entry->getPreviewBlock()->getScreenPos().y + 12);
    x.moveTo(static_cast<int>(grab.x), static_cast<int>(grab.y));
    ASSERT_TRUE(framesUntil([this] { return inputTaken(); }));
    frames(1);
    x.press();
    ASSERT_TRUE(framesUntil([this] { return inputTaken(); }));
    frames(1);
    x.moveTo(static_cast<int>(grab.x) + 20, static_cast<int>(grab.y) + 4);
    ASSERT_TRUE(framesUntil([&] { return inputTaken() && BlockTemplate::draggedTemplate == entry.get(); }))
        << "the drag did not start";
    x.moveTo(static_cast<int>(drop.x), static_cast<int>(drop.y));
    ASSERT_TRUE(framesUntil([this] { return inputTaken(); }));
    frames(2);
    x.release();
    ASSERT_TRUE(framesUntil([&] { return inputTaken() && BlockTemplate::draggedTemplate == nullptr; }));
  }
};

}  // namespace Zorvane3D::Testing
