// A terrain as a new user meets it, under real X input at 1280 x 720 and
// 1920 x 1080: dragged from the palette it is drawn at once in the media
// folder's ground; a height picture of the library raises it and it holds
// a ball in Play; one that lacks its base picture marks its block and says
// so once, and the mark goes when an undo or an agent's edit mends it.
#include "editor/shell/TerrainRealInputFixture.h"

#include "editor/blocks/ScriptFaults.h"
#include "engine/core/ScreenMapping.h"
#include "utils/storage/ShippedPictures.h"

#include <OgreCamera.h>
#include <OgreRenderWindow.h>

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

class TerrainRealInputGlTest : public TerrainRealInputFixture {
 protected:
  std::string startupGame() const override { return kEmptyGround; }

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
  ASSERT_NO_FATAL_FAILURE(dragFromPalette(entry, drop));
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
