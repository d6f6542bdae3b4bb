// What the edit view shows is what the document says, as the editor starts
// and as a user edits, with real X input at 1280 x 720 and 1920 x 1080: a
// hidden group's members are not drawn, in the edit view and in play, and
// a copy made with the Copy gizmo builds its objects without running the
// game's logic.
#include "editor/blocks/PickupGame.h"
#include "editor/shell/SampleGameRealInputFixture.h"

#include "engine/core/ScreenMapping.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/scene/ZrvPointLine3D.h"
#include "engine/ui2d/ZrvBase2D.h"

#include <OgreCamera.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cfloat>
#include <cmath>
#include <optional>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using nlohmann::json;

namespace {

// The sample game with its group of toys hidden.
std::string hiddenToys() {
  std::string game = readFileText(std::filesystem::path(ZRV_SAMPLES_DIR) / "FirstGame.xml");
  const std::string group = R"(<Group name="toys" y="50">)";
  const std::size_t at = game.find(group);
  if (at == std::string::npos) return {};
  return game.replace(at, group.size(), R"(<Group name="toys" y="50" visible="0">)");
}

// Pixels of the box's red and the ball's blue where the two stand in the
// scene, outside the panels drawn over it.
struct ToyPixels {
  int red = 0;
  int blue = 0;
};

class HiddenGroupGlTest : public SampleGameRealInputGlTest {
 protected:
  std::string startupGame() const override { return hiddenToys(); }
  // The window's rectangle over the object's bounds.
  ImRect onScreen(const char* name) {
    ZrvBase3D* object = editor->getModelByName(name);
    EXPECT_NE(object, nullptr) << name;
    return object ? objectOnScreen(*editor, *object) : ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
  }
  ToyPixels toyPixels() {
    const Ogre::Image image = shot();
    const std::vector<ImRect> over = panels();
    ToyPixels seen;
    seen.red = pixelsIn(image, onScreen("box"), over, litRed);
    seen.blue = pixelsIn(image, onScreen("ball"), over, litBlue);
    return seen;
  }
  // The toys as drawn once the scene of the current document is in place.
  ToyPixels settledToys(int playStatus) {
    EXPECT_TRUE(framesUntil([&] {
      return !editor->reloading() && editor->getPlayStatus() == playStatus && editor->getModelByName("ball");
    }));
    // The frame after: the settled scene's own picture.
    frames(1);
    return toyPixels();
  }
};

}  // namespace

TEST_P(HiddenGroupGlTest, aHiddenGroupsMembersAreNotDrawnInTheEditViewOrInPlay) {
  ASSERT_FALSE(hiddenToys().empty());
  ToyPixels seen = settledToys(Stopped);
  EXPECT_EQ(seen.red, 0) << "the box is drawn as the editor starts";
  EXPECT_EQ(seen.blue, 0) << "the ball is drawn as the editor starts";

  // The same document from an agent, after the group shown: the probe sees
  // the toys, and then no longer does.
  agentCall("set_game_xml", {{"xml", sampleGame()}});
  EXPECT_TRUE(framesUntil([&] {
    if (editor->reloading() || !editor->getModelByName("ball")) return false;
    seen = toyPixels();
    return seen.red > 100 && seen.blue > 100;
  })) << "shown, the toys are not seen: " << seen.red << " red, " << seen.blue << " blue";
  agentCall("set_game_xml", {{"xml", hiddenToys()}});
  EXPECT_TRUE(framesUntil([&] {
    return !editor->reloading() && std::string(element("toys").attribute("visible").value()) == "0";
  }));
  seen = settledToys(Stopped);
  EXPECT_EQ(seen.red + seen.blue, 0) << "after the agent's load";

  ImVec2 play;
  ASSERT_TRUE(findSettledLabel("Play", false, play));
  clickAt(play);
  seen = settledToys(Playing);
  EXPECT_EQ(seen.red, 0) << "the box is drawn in play";
  EXPECT_EQ(seen.blue, 0) << "the ball is drawn in play";
}

INSTANTIATE_TEST_SUITE_P(Screens, HiddenGroupGlTest, ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}),
                         screenSizeName);

namespace {

class LiveCopyGlTest : public RealInputEditorGlTest {
 protected:
  std::string startupGame() const override { return pickupGame(); }
  bool gameShown() override { return !editor->reloading() && editor->getModelByName("gem"); }
  std::size_t spheres() { return editor->getSourceXml()->select_nodes("//Sphere").size(); }
  std::string luaText(const std::string& expression) {
    return textOf(agentCall("eval_lua", {{"code", "return tostring(" + expression + ")"}}));
  }
  Ogre::Vector2 onScreen(const Ogre::Vector3& world) {
    Ogre::Vector2 pixel;
    EXPECT_TRUE(ScreenMapping::projectToWindow(*editor->getCamera(), world, pixel));
    return pixel;
  }
  // The label's pixels as last drawn.
  std::vector<Ogre::ColourValue> labelPixels() {
    std::vector<Ogre::ColourValue> pixels;
    ZrvBase2D* label = nullptr;
    for (const auto& object : editor->getObjectList2D()) {
      if (object && object->getName() == "scoreLabel") label = object.get();
    }
    EXPECT_NE(label, nullptr);
    if (!label) return pixels;
    float left = 0, top = 0, right = 0, bottom = 0;
    label->getCachedBounds(left, top, right, bottom);
    EXPECT_GT(right - left, 20.0f) << "the label is drawn";
    const Ogre::Image image = shot();
    for (float y = std::max(top, 0.0f); y < std::min<float>(bottom, image.getHeight()); ++y) {
      for (float x = std::max(left, 0.0f); x < std::min<float>(right, image.getWidth()); ++x) {
        pixels.push_back(image.getColourAt(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 0));
      }
    }
    return pixels;
  }
};

}  // namespace

TEST_P(LiveCopyGlTest, aCopyDraggedFromTheCopyGizmoBuildsThePickupAndRunsNoneOfItsLogic) {
  ZrvGizmo& gizmo = *editor->getGizmo();
  ZrvBase3D* gem = editor->getModelByName("gem");
  // Where the scene picks the gem, once the view has found its place.
  Ogre::Vector2 gemAt(-1, -1);
  ASSERT_TRUE(framesUntil([&] {
    const Ogre::Vector2 now = onScreen(gem->getNode()->_getDerivedPosition());
    const bool still = now == gemAt;
    gemAt = now;
    return still && editor->isEntityUnderScreenPoint(static_cast<int>(now.x), static_cast<int>(now.y), gem,
                                                     SceneObject, true, 1, true);
  })) << "the gem is not where the scene picks";
  x.clickAt(static_cast<int>(gemAt.x), static_cast<int>(gemAt.y));
  ASSERT_TRUE(framesUntil([&] { return inputTaken() && gizmo.getAttachedObj() == gem; }))
      << "the click did not pick the gem";
  ImVec2 copyButton;
  ASSERT_TRUE(findSettledLabel("Copy", false, copyButton));
  x.clickAt(static_cast<int>(copyButton.x), static_cast<int>(copyButton.y));
  ASSERT_TRUE(framesUntil([&] { return inputTaken() && gizmo.getGizmoType() == GizmoType::Copy; }));

  const std::string scoreAtLoad = luaText("score");
  const std::vector<Ogre::ColourValue> labelAtLoad = labelPixels();
  ASSERT_FALSE(labelAtLoad.empty());

  // A point on a copy arrow that no panel covers and that picks the arrow
  // (the arrows find their places once the mode has changed), dragged a
  // little and let go.
  std::optional<Ogre::Vector2> arrow;
  const auto findArrow = [&] {
    const std::vector<ImRect> over = panelsDrawn();
    for (int index = 0; index < 6; ++index) {
      for (const float along : {60.0f, 40.0f, 80.0f}) {
        const Ogre::Vector2 at = gizmo.projectWorldPositionToScreen(
            gizmo.getCopyArrow(index)->getNode()->_getFullTransform() * Ogre::Vector3(along, 0, 0));
        const ImVec2 point(std::round(at.x), std::round(at.y));
        const bool covered =
            std::any_of(over.begin(), over.end(), [&](const ImRect& panel) { return panel.Contains(point); });
        if (!covered && gizmo.isCopyArrowUnderScreenPoint(static_cast<int>(point.x), static_cast<int>(point.y))) {
          arrow = Ogre::Vector2(point.x, point.y);
          return true;
        }
      }
    }
    return false;
  };
  ASSERT_TRUE(framesUntil(findArrow)) << "no copy arrow is in view";
  const std::size_t before = spheres();
  x.moveTo(static_cast<int>(std::lround(arrow->x)), static_cast<int>(std::lround(arrow->y)));
  ASSERT_TRUE(framesUntil([&] { return inputTaken(); }));
  x.press();
  for (int step = 1; step <= 5; ++step) x.moveTo(static_cast<int>(std::lround(arrow->x)) + 4 * step,
                                               static_cast<int>(std::lround(arrow->y)));
  x.release();
  ASSERT_TRUE(framesUntil([&] { return inputTaken() && spheres() == before + 1; })) << "the drag made no copy";
  const pugi::xml_node copy = editor->getSourceXml()->select_nodes("//Sphere")[before].node();
  EXPECT_STREQ(copy.child("Loop").child("IfCollision").child("Remove").name(), "Remove") << "copied whole";
  ASSERT_TRUE(framesUntil([&] { return editor->getObjByXmlId(copy.attribute("id").as_int()) != nullptr; }))
      << "the copy is not in the scene";
  frames(1);

  EXPECT_EQ(spheres(), before + 1) << "one copy";
  EXPECT_EQ(luaText("score"), scoreAtLoad) << "the copy's logic ran in the edit view";
  EXPECT_EQ(luaText("main.globalVars.scoreLabel.text"), "Score: 0");
  EXPECT_NE(editor->getModelByName("gem"), nullptr) << "nothing was removed";
  EXPECT_TRUE(labelPixels() == labelAtLoad) << "the score label is drawn otherwise than the load drew it";
}

INSTANTIATE_TEST_SUITE_P(Screens, LiveCopyGlTest, ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}),
                         screenSizeName);
