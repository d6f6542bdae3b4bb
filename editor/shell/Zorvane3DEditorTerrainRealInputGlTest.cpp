// A terrain as a new user meets it, under real X input at 1280 x 720 and
// 1920 x 1080: dragged from the palette it is drawn at once in the media
// folder's ground; a height picture of the library raises it and it holds
// a ball in Play; one that lacks its base picture marks its block and says
// so once, and the mark goes when an undo or an agent's edit mends it.
#include "editor/shell/EditorGlTestFixture.h"

#include "editor/blocks/BlockTemplate.h"
#include "editor/blocks/BlocksPalette.h"
#include "editor/blocks/ScriptFaults.h"
#include "editor/shell/ScreenSizeParam.h"
#include "engine/core/ScreenMapping.h"
#include "engine/environment/ZrvTerrain.h"
#include "utils/storage/LocalStorage.h"
#include "utils/storage/ShippedPictures.h"

#include <OgreCamera.h>
#include <OgreLogManager.h>
#include <OgreRenderWindow.h>
#include <Terrain/OgreTerrain.h>
#include <Terrain/OgreTerrainGroup.h>
#include <lodepng.h>

#include <algorithm>
#include <cmath>
#include <sstream>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using nlohmann::json;

namespace {

// The box the fixture waits for lies under the ground, out of sight.
constexpr const char* kEmptyGround = R"(<Quillmoor3D name="start">
  <Level name="A">
    <Cube name="box" x="0" y="-400" z="0" width="100" height="100" depth="100"/>
  </Level>
</Quillmoor3D>)";
constexpr const char* kGameWithATerrain = R"(<Quillmoor3D name="start">
  <Level name="A">
    <Cube name="box" x="0" y="-400" z="0" width="100" height="100" depth="100"/>
    <Terrain name="ground"/>
  </Level>
</Quillmoor3D>)";

class TerrainRealInputGlTest : public EditorAgentRealInputGlTest, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  int windowWidth() const override { return GetParam().width; }
  int windowHeight() const override { return GetParam().height; }
  std::string startupGame() const override { return kEmptyGround; }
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

  static bool covered(const ImVec2& at) {
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (window->Active && window->WasActive && at.x >= window->Pos.x && at.y >= window->Pos.y &&
          at.x <= window->Pos.x + window->Size.x && at.y <= window->Pos.y + window->Size.y) {
        return true;
      }
    }
    return false;
  }
  // Points of the 3D view that no panel covers, low in it, where the
  // pointer meets the ground within `reach` of (x, z) and the gizmo of a
  // selection there is not drawn.
  std::vector<ImVec2> groundPoints(float x0, float z0, float reach) {
    Ogre::Vector2 centre(-1e9f, -1e9f);
    ScreenMapping::projectToWindow(*editor->getCamera(), Ogre::Vector3(x0, 0, z0), centre);
    std::vector<ImVec2> points;
    const auto w = static_cast<float>(windowWidth());
    const auto h = static_cast<float>(windowHeight());
    for (float fy : {0.62f, 0.72f, 0.82f}) {
      for (float fx = 0.05f; fx < 0.95f; fx += 0.05f) {
        const ImVec2 at(w * fx, h * fy);
        Ogre::Ray ray;
        if (std::hypot(at.x - centre.x, at.y - centre.y) < 160.0f) continue;
        if (covered(at) || !ScreenMapping::windowRay(*editor->getCamera(), at.x, at.y, ray)) continue;
        const std::pair<bool, Ogre::Real> hit = ray.intersects(Ogre::Plane(Ogre::Vector3::UNIT_Y, 0));
        if (!hit.first) continue;
        const Ogre::Vector3 ground = ray.getPoint(hit.second);
        if (std::fabs(ground.x - x0) < reach && std::fabs(ground.z - z0) < reach) points.push_back(at);
      }
    }
    return points;
  }
  Ogre::ColourValue pixel(const ImVec2& at) {
    return GlTestWindow::pixelOf(*editor->getWindow(), static_cast<unsigned>(at.x), static_cast<unsigned>(at.y));
  }
  // The media folder's earthy ground, lit or not: more red than blue, no
  // stand-in white.
  static bool looksLikeTheGround(const Ogre::ColourValue& c) {
    return c.r > c.b + 0.05f && c.g > c.b && std::min({c.r, c.g, c.b}) < 0.8f;
  }
  int groundPixels(const std::vector<ImVec2>& points) {
    int seen = 0;
    for (const ImVec2& at : points) seen += looksLikeTheGround(pixel(at)) ? 1 : 0;
    return seen;
  }

  json update(const char* name, const json& attrs) {
    return agentCall("apply_edits",
                     {{"ops", json::array({{{"op", "update"}, {"id", element(name).attribute("id").value()},
                                            {"attrs", attrs}}})}});
  }
  // The lines get_logs gives at critical level that hold `fragment`.
  int criticalLines(const std::string& fragment) {
    std::istringstream text(textOf(agentCall("get_logs", {{"minLevel", "critical"}, {"maxLines", 0}})));
    int count = 0;
    for (std::string line; std::getline(text, line);) count += line.find(fragment) != std::string::npos ? 1 : 0;
    return count;
  }
  bool marked(const char* name) {
    const int id = element(name).attribute("id").as_int(-1);
    return editor->getScriptFaults().find(element(name)) != nullptr && blockMarked(id);
  }
  bool unmarked(const char* name) {
    const int id = element(name).attribute("id").as_int(-1);
    const std::shared_ptr<Block> block = editor->allUI->workflow->getBlockById(id);
    return editor->getScriptFaults().find(element(name)) == nullptr && block && block->wasDrawnThisFrame() &&
           !blockMarked(id);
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
};

class TerrainFaultRealInputGlTest : public TerrainRealInputGlTest {
 protected:
  std::string startupGame() const override { return kGameWithATerrain; }
};

TEST_P(TerrainRealInputGlTest, aTerrainDraggedFromThePaletteIsDrawnAtOnceRisesWithALibraryPictureAndHoldsABall) {
  const std::string hill = importHill();
  ASSERT_EQ(hill, "hill.png");
  const std::shared_ptr<BlockTemplate> entry = rolledTo("Terrain");
  ASSERT_TRUE(entry) << "the palette's Terrain was never in sight";

  // Dragged with the real mouse to the middle of the view's ground.
  std::vector<ImVec2> before = groundPoints(0, 0, 1e9f);
  ASSERT_FALSE(before.empty()) << "the view shows no ground";
  const ImVec2 drop = before[before.size() / 2];
  Ogre::Vector3 dropPoint;
  ASSERT_TRUE(editor->surfacePointUnder(drop, dropPoint));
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
  pugi::xml_node terrain;
  ASSERT_TRUE(framesUntil([&] { return bool(terrain = editor->getSourceXml()->find_node([](pugi::xml_node node) {
                                  return std::string_view(node.name()) == "Terrain";
                                })); }))
      << "no Terrain dropped";
  const std::string name = terrain.attribute("name").value();
  EXPECT_EQ(terrain.attribute("texturePicture").value(), ShippedPictures::kTerrainBase);
  EXPECT_EQ(terrain.attribute("grassPicture").value(), ShippedPictures::kTerrainGrass);
  EXPECT_EQ(terrain.attribute("rockPicture").value(), ShippedPictures::kTerrainRock);
  ASSERT_TRUE(framesUntil([&] { return terrainReady(name.c_str()); }, std::chrono::seconds(60)))
      << "the terrain was not built";
  // Where the view met the bare ground it now shows the terrain's.
  const float tx = terrain.attribute("x").as_float();
  const float tz = terrain.attribute("z").as_float();
  EXPECT_NEAR(tx, dropPoint.x, 5.0f);
  EXPECT_NEAR(tz, dropPoint.z, 5.0f);
  const std::vector<ImVec2> onIt = groundPoints(tx, tz, 2000.0f);
  ASSERT_GE(onIt.size(), 3u) << "the view shows too little of the terrain";
  EXPECT_TRUE(framesUntil([&] { return groundPixels(onIt) == static_cast<int>(onIt.size()); }))
      << groundPixels(onIt) << " of " << onIt.size() << " points show the ground" << [&] {
           std::ostringstream out;
           for (const ImVec2& at : onIt) {
             if (!looksLikeTheGround(pixel(at))) out << "; at " << at.x << "," << at.y << ": " << pixel(at);
           }
           return out.str();
         }();
  for (const StubRequest& request : service.requests()) {
    EXPECT_EQ(request.path.find("zrv_terrain"), std::string::npos) << "the media folder's pictures are not fetched";
  }

  // The library's hill raises it; a ball dropped on it rests on it in Play.
  const json applied =
      agentCall("apply_edits", {{"ops", json::array({{{"op", "update"},
                                                      {"id", element(name.c_str()).attribute("id").value()},
                                                      {"attrs", {{"heightMap", "local:hill.png"}, {"collision", "1"}}}},
                                                     {{"op", "insert"},
                                                      {"parentId", element(name.c_str()).parent().attribute("id").value()},
                                                      {"xml", "<Sphere name=\"ball\" x=\"" + std::to_string(tx) +
                                                                  "\" y=\"700\" z=\"" + std::to_string(tz) +
                                                                  "\" collision=\"1\" mass=\"1\"/>"}}})}});
  ASSERT_NE(textOf(applied).find("Applied."), std::string::npos) << textOf(applied);
  ASSERT_TRUE(framesUntil([&] { return terrainReady(name.c_str()) && editor->getModelByName("ball"); },
                          std::chrono::seconds(60)));
  Ogre::Terrain* raised = liveTerrain(name.c_str())->getTerrain();
  EXPECT_NEAR(raised->getHeightAtWorldPosition(tx, 0, tz), 255.0f, 1.0f) << "the middle rises";
  EXPECT_NEAR(raised->getHeightAtWorldPosition(tx + 1500, 0, tz + 1500), 0.0f, 1.0f) << "the edge stays low";
  ImVec2 play;
  ASSERT_TRUE(findSettledLabel("Play", false, play));
  x.clickAt(static_cast<int>(play.x), static_cast<int>(play.y));
  ASSERT_TRUE(framesUntil([this] { return inputTaken() && editor->getPlayStatus() == Playing && !editor->reloading(); },
                          std::chrono::seconds(60)))
      << "Play did not start the game";
  // The ball falls from 700 and comes to rest on the hill's top, its
  // radius above it, however slowly the machine draws.
  float last = 1e9f;
  int still = 0;
  ASSERT_TRUE(framesUntil(
      [&] {
        ZrvBase3D* ball = editor->getModelByName("ball");
        if (!ball) return false;
        const float y = ball->getY();
        still = std::fabs(y - last) < 0.05f && y < 650.0f ? still + 1 : 0;
        last = y;
        return still >= 20 || y < -100.0f;
      },
      std::chrono::seconds(60)))
      << "the ball never came to rest";
  EXPECT_NEAR(last, 255.0f + 50.0f, 5.0f) << "the ball rests on the top of the hill";
  ImVec2 stop;
  ASSERT_TRUE(findSettledLabel("Stop", false, stop));
  x.clickAt(static_cast<int>(stop.x), static_cast<int>(stop.y));
  EXPECT_TRUE(framesUntil([this] { return inputTaken() && reloaded(); }, std::chrono::seconds(60)));
}

TEST_P(TerrainFaultRealInputGlTest, aTerrainWithoutItsBasePictureIsMarkedAndSaysSoOnceAndAnUndoOrAnAgentMendsIt) {
  const char* const said =
      "the terrain is not built: it has no base picture (texturePicture is empty): a terrain is drawn with a base, a "
      "grass and a rock picture";
  ASSERT_TRUE(framesUntil([this] { return terrainReady("ground") && unmarked("ground"); }))
      << "the terrain in its schema defaults is built and unmarked";
  const std::vector<ImVec2> onIt = groundPoints(0, 0, 2000.0f);
  ASSERT_FALSE(onIt.empty());
  EXPECT_TRUE(framesUntil([&] { return groundPixels(onIt) == static_cast<int>(onIt.size()); }));

  ASSERT_NE(textOf(update("ground", {{"texturePicture", ""}})).find("Applied."), std::string::npos);
  ASSERT_TRUE(framesUntil([this] { return !editor->reloading() && marked("ground"); }))
      << "the block is not marked";
  EXPECT_FALSE(liveTerrain("ground")->isBuilt());
  EXPECT_EQ(editor->getScriptFaults().find(element("ground"))->message, said);
  EXPECT_EQ(criticalLines(said), 1) << "get_logs holds the reason once";
  EXPECT_TRUE(framesUntil([&] { return groundPixels(onIt) == 0; })) << "nothing of it is drawn";

  // Ctrl+Z, pressed and let go at once, brings the base picture back.
  x.chord({"Control_L", "z"});
  ASSERT_TRUE(framesUntil([this] { return inputTaken() && terrainReady("ground") && unmarked("ground"); }))
      << "the undo did not mend the terrain";
  EXPECT_TRUE(framesUntil([&] { return groundPixels(onIt) == static_cast<int>(onIt.size()); }));
  // Redone, it is marked again and says so again; an agent's edit mends it.
  x.chord({"Control_L", "y"});
  ASSERT_TRUE(framesUntil([this] { return inputTaken() && !editor->reloading() && marked("ground"); }))
      << "the redo did not break the terrain again";
  EXPECT_EQ(criticalLines(said), 2);
  ASSERT_NE(textOf(update("ground", {{"texturePicture", std::string(ShippedPictures::kTerrainBase)}})).find("Applied."),
            std::string::npos);
  ASSERT_TRUE(framesUntil([this] { return terrainReady("ground") && unmarked("ground"); }))
      << "the agent's edit did not mend the terrain";
  EXPECT_TRUE(framesUntil([&] { return groundPixels(onIt) == static_cast<int>(onIt.size()); }));
  EXPECT_EQ(criticalLines(said), 2);
}

INSTANTIATE_TEST_SUITE_P(Screens, TerrainRealInputGlTest,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}), screenSizeName);
INSTANTIATE_TEST_SUITE_P(Screens, TerrainFaultRealInputGlTest,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}), screenSizeName);

}  // namespace
