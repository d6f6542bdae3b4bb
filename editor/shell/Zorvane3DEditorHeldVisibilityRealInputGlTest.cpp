// What a hidden group holds, in the editor on screens of 1280 x 720 and
// 1600 x 900 under real X input, seen in the window's pixels: ticking the
// group's "visible" box draws its red cube and not its blue sphere, which
// is hidden itself; unticking, Edit > Undo and Redo, an agent's edit, and
// Play and Stop give the same picture. The block tree selects a hidden
// cube; in the scene a click where it stands before a drawn cube selects
// the drawn one, and a click on it alone selects nothing.
#include "editor/shell/EditorOnScreenFixture.h"
#include "editor/shell/WindowPixels.h"

#include "editor/attributes/AttributesEditor.h"
#include "editor/mcp/ZrvMcpTools.h"
#include "editor/shell/ZrvLogRingBuffer.h"
#include "engine/app/ZrvGizmoEvent.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using nlohmann::json;

namespace {

// A red cube and a blue sphere hidden itself, in a hidden group, lit as the
// sample game is; above them a green wall and, nearer the camera, a hidden
// cube wider than the wall, first in the tree.
constexpr const char* kHeldToys = R"(<Quillmoor3D name="Held toys">
  <Level name="Start">
    <Cube name="ghost" x="-50" y="180" z="-100" width="200" height="100" depth="20" visible="0"/>
    <Material name="boxRed" color="0xD04030"/>
    <Material name="ballBlue" color="0x3060D0"/>
    <Material name="wallGreen" color="0x30A040"/>
    <DirectionalLight name="sun" rotationX="60" rotationY="20" effectAllMaterials="1"/>
    <PointLight name="lamp" x="0" y="250" z="-250" radius="300" fallOff="1200" diffuse="0.25" effectAllMaterials="1"/>
    <Cube name="wall" x="-50" y="250" z="200" width="100" height="60" depth="20" texture="wallGreen"/>
    <Group name="toys" y="50" visible="0">
      <Cube name="box" x="-250" width="100" height="100" depth="100" texture="boxRed"/>
      <Sphere name="ball" x="150" radius="50" visible="0" texture="ballBlue"/>
    </Group>
  </Level>
</Quillmoor3D>)";

struct Seen {
  bool inView = false;
  int red = 0;
  int blue = 0;
};

class HeldVisibilityGlTest : public EditorOnScreenRealInputGlTest {
 protected:
  std::string startupGame() const override { return kHeldToys; }
  void SetUp() override {
    EditorOnScreenRealInputGlTest::SetUp();
    if (HasFatalFailure()) return;
    tools = std::make_unique<ZrvMcpTools>(editor.get(), logs);
  }

  ZrvBase3D& model(const char* name) { return *editor->getModelByName(name); }
  int idOf(const char* name) { return element(name).attribute("id").as_int(-1); }
  bool settled() { return !editor->reloading() && editor->getModelByName("ball") && editor->getModelByName("ghost"); }
  // The box's red and the ball's blue where the two stand, outside the
  // panels; in view once no panel covers most of either.
  Seen seen() {
    const Ogre::Image image = windowShot(*editor);
    const std::vector<ImRect> over = panelsDrawn();
    const ImRect box = objectOnScreen(*editor, model("box"));
    const ImRect ball = objectOnScreen(*editor, model("ball"));
    const auto any = [](const Ogre::ColourValue&) { return true; };
    return {pixelsIn(image, box, over, any) > 2000 && pixelsIn(image, ball, over, any) > 2000,
            pixelsIn(image, box, over, litRed), pixelsIn(image, ball, over, litBlue)};
  }
  // In a frame drawn after the scene is in place, with the game stopped or
  // playing: the red box drawn or not, and never the blue ball.
  void expectBoxAlone(bool drawn, const char* when, PlayStatus status = Stopped) {
    SCOPED_TRACE(when);
    Seen now;
    int framesSettled = 0;
    EXPECT_TRUE(framesUntil([&] {
      framesSettled = settled() && editor->getPlayStatus() == status ? framesSettled + 1 : 0;
      if (framesSettled < 2) return false;
      now = seen();
      return now.inView && (drawn ? now.red > 500 : now.red == 0);
    })) << (now.inView ? "" : "out of view; ") << now.red << " red pixels of the box";
    EXPECT_EQ(now.blue, 0) << "the sphere hidden itself is drawn";
    EXPECT_STREQ(element("ball").attribute("visible").value(), "0");
  }
  // A label of the menu bar or a menu, clicked with the real mouse.
  void userClicks(const char* label, bool nearestTop = true) {
    ImVec2 at;
    ASSERT_TRUE(findSettledLabel(label, nearestTop, at)) << label;
    userClickAt(at);
  }
  // The group's visible attribute once it is `value` and one undo step, as
  // it is when a user goes on after a moment.
  void toysVisibleSettlesAt(const char* value) {
    ASSERT_TRUE(framesUntil([&] {
      return std::string(element("toys").attribute("visible").value()) == value && !editor->store().isPendingEdit();
    })) << "the group's visible is " << element("toys").attribute("visible").value();
  }
  // The group's "visible" box, ticked or unticked with the real mouse.
  void clickToysVisible(const char* value) {
    editor->selectBlockByXmlId(idOf("toys"), true);
    AttributesEditor& panel = *editor->allUI->attributesEditor;
    ASSERT_TRUE(framesUntil([&] { return panel.isVisible() && panel.getShownNode() == element("toys"); }));
    const std::optional<RowItem> box =
        rested([](const ImGuiWindow& region) { return checkboxOf(region, {"visible"}); });
    ASSERT_TRUE(box) << "no visible checkbox";
    userClickAt(recordCentre(*box));
    toysVisibleSettlesAt(value);
  }
  // The group's visible attribute set by an agent's apply_edits, once no
  // load is under way (an agent's edit waits for it).
  void agentSetsToysVisible(const char* value) {
    ASSERT_TRUE(framesUntil([&] { return !editor->reloading(); }));
    const std::string revision = ZrvMcpTools::revisionOf(editor->getSourceXmlString(true, false));
    const json op{{"op", "update"}, {"id", std::to_string(idOf("toys"))}, {"attrs", {{"visible", value}}}};
    const json answer = tools->call("apply_edits", {{"ops", json::array({op})}, {"baseRevision", revision}});
    ASSERT_FALSE(answer.value("isError", false)) << answer.dump();
    ASSERT_TRUE(framesUntil([&] { return std::string(element("toys").attribute("visible").value()) == value; }));
  }
  // A click on the block's caption in the tree, with the real mouse.
  void userClicksBlock(const char* name) {
    ImVec2 caption;
    ASSERT_TRUE(restingBlockCaption(idOf(name), caption)) << name;
    userClickAt(caption);
  }
  Ogre::Vector2 onScreen(const Ogre::Vector3& world) {
    Ogre::Vector2 pixel(-1, -1);
    EXPECT_TRUE(ScreenMapping::projectToWindow(*editor->getCamera(), world, pixel));
    return pixel;
  }
  std::vector<std::string> entitiesAt(const Ogre::Vector2& at) {
    return editor->getEntitiesUnderScreenPoint(static_cast<int>(at.x), static_cast<int>(at.y), SceneObject, true, 0,
                                               true);
  }

  ZrvLogRingBuffer logs;
  std::unique_ptr<ZrvMcpTools> tools;
};

}  // namespace

TEST_P(HeldVisibilityGlTest, showingTheGroupDrawsItsCubeNotItsHiddenSphereAndAClickSelectsWhatIsDrawn) {
  AttributesEditor& panel = *editor->allUI->attributesEditor;
  // The tree selects a hidden object, so that it can be shown again.
  ASSERT_TRUE(framesUntil([&] { return settled(); }));
  ASSERT_NO_FATAL_FAILURE(userClicksBlock("ghost"));
  EXPECT_TRUE(framesUntil([&] { return panel.isVisible() && panel.getShownNode() == element("ghost"); }))
      << "the tree's click did not select the hidden cube";
  // The scene gets the room of the palette and the tree (View, Left Bar).
  ASSERT_NO_FATAL_FAILURE(userClicks("View"));
  ASSERT_NO_FATAL_FAILURE(userClicks("Left Bar"));
  ASSERT_TRUE(framesUntil([&] { return editor->getViewInsets().left == 0.0f; }));
  expectBoxAlone(false, "as the editor starts");

  clickToysVisible("1");
  expectBoxAlone(true, "ticked");
  clickToysVisible("0");
  expectBoxAlone(false, "unticked");
  ASSERT_NO_FATAL_FAILURE(userClicks("Edit"));
  ASSERT_NO_FATAL_FAILURE(userClicks("Undo"));
  toysVisibleSettlesAt("1");
  expectBoxAlone(true, "the untick undone");
  ASSERT_NO_FATAL_FAILURE(userClicks("Edit"));
  ASSERT_NO_FATAL_FAILURE(userClicks("Redo"));
  toysVisibleSettlesAt("0");
  expectBoxAlone(false, "the untick redone");

  agentSetsToysVisible("1");
  expectBoxAlone(true, "shown by an agent");
  ASSERT_NO_FATAL_FAILURE(userClicks("Play", false));
  expectBoxAlone(true, "in play", Playing);
  ASSERT_NO_FATAL_FAILURE(userClicks("Stop", false));
  expectBoxAlone(true, "stopped");
  agentSetsToysVisible("0");
  expectBoxAlone(false, "hidden by an agent");

  // Nothing held, so that no gizmo handle stands over what is clicked.
  x.tap("Escape");
  ASSERT_TRUE(framesUntil([&] { return inputTaken() && !editor->getGizmo()->getAttachedObj(); }));
  // Where the hidden cube stands before the wall, and where it stands alone.
  const Ogre::Vector2 wallAt = onScreen(model("wall").getNode()->_getDerivedPosition());
  const Ogre::Vector2 ghostAloneAt = onScreen(Ogre::Vector3(35, 180, -110));
  ASSERT_TRUE(framesUntil([&] {
    const std::vector<std::string> behind = entitiesAt(wallAt);
    return settled() && behind.size() == 2 && behind.front() == model("ghost").getEntityName() &&
           behind.back() == model("wall").getEntityName() &&
           entitiesAt(ghostAloneAt) == std::vector<std::string>{model("ghost").getEntityName()};
  })) << "the hidden cube does not stand before the wall, or not alone beside it";
  std::vector<const ZrvBase3D*> attached;
  const int listener = editor->addEventListener(
      ZrvEventEnum::GizmoAttached,
      [&attached](const std::shared_ptr<ZrvEvent>& event) {
        if (const auto gizmo = std::dynamic_pointer_cast<ZrvGizmoEvent>(event)) attached.push_back(gizmo->getAttachedObj());
      },
      ZrvListenerMode::Always);
  userClickAt(ImVec2(ghostAloneAt.x, ghostAloneAt.y));
  userClickAt(ImVec2(wallAt.x, wallAt.y));
  EXPECT_TRUE(framesUntil([&] {
    return editor->getGizmo()->getAttachedObj() == &model("wall") && panel.getShownNode() == element("wall");
  })) << "the click did not select the wall drawn behind the hidden cube";
  EXPECT_EQ(attached, std::vector<const ZrvBase3D*>{&model("wall")}) << "a click selected the hidden cube";
  editor->removeEventListener(ZrvEventEnum::GizmoAttached, listener);
}

INSTANTIATE_TEST_SUITE_P(Screens, HeldVisibilityGlTest, ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1600, 900}),
                         screenSizeName);
