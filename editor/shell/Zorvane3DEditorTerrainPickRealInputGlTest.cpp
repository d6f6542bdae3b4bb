// A raised terrain is an object of the view like any other, under real X
// input at 1280 x 720 and 1920 x 1080: a sphere dragged from the palette
// onto the hill rests on its slope or top, drawn above it, and a click on
// the terrain opens its properties and gives it the gizmo.
#include "editor/shell/TerrainRealInputFixture.h"

#include "editor/attributes/AttributesEditor.h"
#include "editor/shell/WindowPixels.h"
#include "engine/core/ScreenMapping.h"
#include "engine/gizmo/ZrvGizmo.h"

#include <OgreCamera.h>
#include <OgreImage.h>

#include <sstream>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using nlohmann::json;

namespace {

constexpr float kHillTop = 255.0f;

class TerrainPickRealInputGlTest : public TerrainRealInputFixture {
 protected:
  std::string startupGame() const override { return kGameWithATerrain; }

  // The element the properties panel shows, empty when it is closed.
  pugi::xml_node shownInPanel() {
    AttributesEditor& panel = *editor->allUI->attributesEditor;
    return panel.isVisible() ? panel.getShownNode() : pugi::xml_node();
  }
  // The labels the properties panel's fields drew last frame.
  std::vector<std::string> panelLabels() {
    std::vector<std::string> labels;
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (std::string(window->Name).find("AttributesScroll") == std::string::npos || !window->WasActive) continue;
      for (const auto& record : tracker.getRecords()) {
        if (record.windowId == window->ID && record.lastSeenFrame == ImGui::GetFrameCount()) {
          labels.push_back(record.label);
        }
      }
    }
    return labels;
  }
  bool panelHasLabel(const std::string& label) {
    const std::vector<std::string> labels = panelLabels();
    return std::find(labels.begin(), labels.end(), label) != labels.end();
  }
  // The window point where (x, z) of the hill shows, when the view shows it
  // uncovered.
  bool onScreen(float wx, float wz, ImVec2& at) {
    const float height = liveTerrain("ground")->getTerrain()->getHeightAtWorldPosition(wx, 0, wz);
    Ogre::Vector2 pixel;
    if (!ScreenMapping::projectToWindow(*editor->getCamera(), Ogre::Vector3(wx, height, wz), pixel)) return false;
    at = ImVec2(pixel.x, pixel.y);
    return at.x > 10 && at.y > 10 && at.x < static_cast<float>(windowWidth()) - 10 &&
           at.y < static_cast<float>(windowHeight()) - 10 && !covered(at);
  }
  // The saved document's Sphere.
  pugi::xml_node savedSphere(pugi::xml_document& document) {
    EXPECT_TRUE(document.load_string(persisted().c_str()));
    return document.find_node([](pugi::xml_node node) { return std::string_view(node.name()) == "Sphere"; });
  }
};

TEST_P(TerrainPickRealInputGlTest, aSphereDroppedOnTheHillRestsOnItAndAClickOnTheHillSelectsIt) {
  ASSERT_EQ(importHill(), "hill.png");
  // A hill 1500 wide, 1500 ahead of the camera, in the middle of the view.
  const Ogre::Camera& camera = *editor->getCamera();
  Ogre::Vector3 ahead = camera.getDerivedDirection() * Ogre::Vector3(1, 0, 1);
  ASSERT_GT(ahead.normalise(), 0.1f) << "the camera looks straight down";
  const Ogre::Vector3 hill = camera.getDerivedPosition() * Ogre::Vector3(1, 0, 1) + ahead * 1500.0f;
  const json raised = agentCall(
      "apply_edits", {{"ops", json::array({{{"op", "update"},
                                            {"id", element("ground").attribute("id").value()},
                                            {"attrs",
                                             {{"heightMap", "local:hill.png"},
                                              {"x", std::to_string(hill.x)},
                                              {"z", std::to_string(hill.z)},
                                              {"terrainWidth", "1500"},
                                              {"terrainDepth", "1500"}}}}})}});
  ASSERT_NE(textOf(raised).find("Applied."), std::string::npos) << textOf(raised);
  ASSERT_TRUE(framesUntil(
      [&] {
        return terrainReady("ground") &&
               std::fabs(liveTerrain("ground")->getTerrain()->getHeightAtWorldPosition(hill.x, 0, hill.z) -
                         kHillTop) < 1.0f;
      },
      std::chrono::seconds(60)))
      << "the hill did not rise";
  const std::shared_ptr<BlockTemplate> entry = rolledTo("Sphere");
  ASSERT_TRUE(entry) << "the palette's Sphere was never in sight";

  // Let go over the hill's top, where the view shows it.
  ImVec2 drop;
  ASSERT_TRUE(onScreen(hill.x, hill.z, drop)) << "the view does not show the hill's top";
  const Ogre::Image bare = windowShot(*editor);
  ASSERT_NO_FATAL_FAILURE(dragFromPalette(entry, drop));
  ZrvBase3D* sphere = nullptr;
  ASSERT_TRUE(framesUntil([&] {
    const pugi::xml_node dropped = editor->getSourceXml()->find_node(
        [](pugi::xml_node node) { return std::string_view(node.name()) == "Sphere"; });
    sphere = dropped ? editor->getObjByXmlId(dropped.attribute("id").as_int(-1)) : nullptr;
    return sphere && !editor->reloading();
  })) << "no Sphere dropped";
  pugi::xml_document document;
  const pugi::xml_node saved = savedSphere(document);
  ASSERT_TRUE(saved);
  const float sx = saved.attribute("x").as_float();
  const float sy = saved.attribute("y").as_float();
  const float sz = saved.attribute("z").as_float();
  const float radius = saved.attribute("radius").as_float(50.0f);
  const float ground = liveTerrain("ground")->getTerrain()->getHeightAtWorldPosition(sx, 0, sz);
  EXPECT_GT(ground, 100.0f) << "dropped on the hill, at " << sx << ", " << sz;
  EXPECT_GT(sy, ground) << "the sphere's middle is in the hill";
  EXPECT_GE(sy - radius, ground - 2.0f) << "the sphere is buried in the hill (y " << sy << ", ground " << ground << ")";
  EXPECT_LE(sy - radius, ground + 60.0f) << "the sphere floats above the hill";
  // The view shows the sphere where it was let go, not the ground it would
  // be buried in: on its disc, beside the gizmo's handles.
  Ogre::Vector2 middle;
  Ogre::Vector2 rim;
  const Ogre::Vector3 centre(sx, sy, sz);
  ASSERT_TRUE(ScreenMapping::projectToWindow(*editor->getCamera(), centre, middle));
  ASSERT_TRUE(ScreenMapping::projectToWindow(
      *editor->getCamera(), centre + editor->getCamera()->getDerivedUp() * radius, rim));
  const float discRadius = middle.distance(rim);
  std::vector<ImVec2> onDisc;
  for (int step = 0; step < 16; ++step) {
    const float angle = Ogre::Math::TWO_PI * static_cast<float>(step) / 16.0f;
    const ImVec2 at(middle.x + 0.6f * discRadius * std::cos(angle), middle.y + 0.6f * discRadius * std::sin(angle));
    bool nearHandle = false;
    for (int dx = -3; dx <= 3 && !nearHandle; dx += 3) {
      for (int dy = -3; dy <= 3 && !nearHandle; dy += 3) {
        nearHandle = editor->getGizmo()->isAnyGizmoUnderScreenPoint(static_cast<int>(at.x) + dx,
                                                                    static_cast<int>(at.y) + dy);
      }
    }
    if (!nearHandle && !covered(at)) onDisc.push_back(at);
  }
  ASSERT_GE(onDisc.size(), 4u) << "the gizmo covers the sphere";
  // Where the bare hill showed before, the sphere shows now.
  const auto changed = [&] {
    const Ogre::Image now = windowShot(*editor);
    return std::count_if(onDisc.begin(), onDisc.end(), [&](const ImVec2& at) {
      const auto px = static_cast<std::uint32_t>(at.x);
      const auto py = static_cast<std::uint32_t>(at.y);
      const Ogre::ColourValue was = bare.getColourAt(px, py, 0);
      const Ogre::ColourValue is = now.getColourAt(px, py, 0);
      return std::fabs(was.r - is.r) + std::fabs(was.g - is.g) + std::fabs(was.b - is.b) > 0.15f;
    });
  };
  // Once the terrain, rebuilt with the scene, is drawn again.
  ASSERT_TRUE(framesUntil([&] { return terrainReady("ground"); }, std::chrono::seconds(60)));
  frames(2);
  long seen = 0;
  EXPECT_TRUE(framesUntil([&] { return (seen = changed()) * 4 >= static_cast<long>(onDisc.size()) * 3; }))
      << "the sphere is drawn at " << seen << " of " << onDisc.size() << " points of its disc";

  // A real click on the hill, away from the sphere and its gizmo.
  ImVec2 click;
  bool found = false;
  for (float wx = -450; wx <= 450 && !found; wx += 75) {
    for (float wz = -450; wz <= 450 && !found; wz += 75) {
      found = onScreen(hill.x + wx, hill.z + wz, click) && std::hypot(click.x - middle.x, click.y - middle.y) > 200.0f;
    }
  }
  ASSERT_TRUE(found) << "the view shows no free point of the hill";
  ASSERT_NE(shownInPanel(), element("ground"));
  x.clickAt(static_cast<int>(click.x), static_cast<int>(click.y));
  EXPECT_TRUE(framesUntil([&] { return inputTaken() && shownInPanel() == element("ground"); }))
      << "the click did not open the terrain's properties";
  EXPECT_TRUE(framesUntil([&] { return panelHasLabel("heightMap"); })) << [&] {
    std::ostringstream out;
    for (const std::string& label : panelLabels()) out << label << "; ";
    return out.str();
  }();
  EXPECT_EQ(editor->getGizmo()->getAttachedObj(), liveTerrain("ground")) << "the gizmo does not hold the terrain";
}

INSTANTIATE_TEST_SUITE_P(Screens, TerrainPickRealInputGlTest,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}), screenSizeName);

}  // namespace
