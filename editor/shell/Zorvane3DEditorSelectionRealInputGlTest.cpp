// Every way of selecting, in the editor as it starts with the sample game,
// in windows of 1280 x 720 and 1920 x 1080 under real X input: a click or
// a Shift+click in the scene, a click on a block in the tree and an
// agent's select_object all leave the gizmo and the yellow outline on the
// object the properties panel shows, and nowhere else, and a drag then
// moves that object.
#include "editor/shell/EditorGlTestFixture.h"
#include "editor/shell/GizmoOnScreen.h"
#include "editor/shell/ScreenSizeParam.h"

#include "editor/attributes/AttributesEditor.h"
#include "editor/chrome/PanelVisibility.h"
#include "engine/core/ScreenMapping.h"
#include "engine/input/ZrvInputQueue.h"
#include "engine/ui2d/ZrvBase2D.h"
#include "engine/ui2d/ZrvGizmo2D.h"
#include "testing/FileText.h"
#include "testing/XTestInput.h"

#include <OgreCamera.h>
#include <OgreImage.h>
#include <OgreRenderWindow.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using Segment = std::pair<Ogre::Vector2, Ogre::Vector2>;

float distanceToSegment(const Ogre::Vector2& point, const Segment& segment) {
  const Ogre::Vector2 along = segment.second - segment.first;
  const float length = along.squaredLength();
  const float t = length > 0 ? std::clamp((point - segment.first).dotProduct(along) / length, 0.0f, 1.0f) : 0.0f;
  return point.distance(segment.first + along * t);
}

// The outline's own colour: unlit yellow, which no lit surface of the
// sample nor a see-through handle over it gives.
bool outlineYellow(const Ogre::ColourValue& colour) { return colour.r > 0.9f && colour.g > 0.9f && colour.b < 0.15f; }

// What the window shows of an object's outline: the edges of the box the
// outline draws around the object that lie, at least in part, where no
// panel covers the scene, and of those the edges drawn in the outline's
// colour.
struct OutlineSeen {
  int edgesInView = 0;
  int edgesYellow = 0;
};

class SelectionWaysGlTest : public EditorAgentGlTest, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  std::string startupGame() const override {
    return readFileText(std::filesystem::path(ZRV_SAMPLES_DIR) / "FirstGame.xml");
  }
  int windowWidth() const override { return GetParam().width; }
  int windowHeight() const override { return GetParam().height; }
  void SetUp() override {
    EditorAgentGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(x.open()) << "no XTest on the display";
    ASSERT_TRUE(x.target(editor->getPrimaryNativeWindow())) << "no X window";
    ASSERT_TRUE(framesUntil([this] { return editor->getModelByName("ball") && editor->getModelByName("toys"); }));
  }

  ZrvBase3D& model(const char* name) { return *editor->getModelByName(name); }
  // The element of that name, or else the first of that command (the
  // sample's comment has no name).
  int idOf(const char* key) {
    pugi::xml_node found = element(key);
    if (!found) found = editor->getSourceXml()->find_node([key](pugi::xml_node node) { return std::string(node.name()) == key; });
    return found.attribute("id").as_int(-1);
  }
  // The id of the element the properties panel shows, -1 when it is closed.
  int shownInPanel() {
    AttributesEditor& panel = *editor->allUI->attributesEditor;
    return panel.isVisible() ? panel.getShownNode().attribute("id").as_int(-1) : -1;
  }
  // The id of the element whose object a gizmo holds, -1 when neither
  // holds anything.
  int held() {
    if (const ZrvBase3D* object = editor->getGizmo()->getAttachedObj()) return object->getXmlId();
    if (const ZrvBase2D* object = editor->getGizmo2D()->getAttachedObj()) return object->getXmlId();
    return -1;
  }
  // A left click with the real mouse, pressed and released in one burst,
  // until the editor has taken it.
  void clickAt(const Ogre::Vector2& at) {
    x.clickAt(static_cast<int>(at.x), static_cast<int>(at.y));
    EXPECT_TRUE(framesUntil([this] { return inputTaken(); }));
  }
  Ogre::Vector2 onScreen(const Ogre::Vector3& world) {
    Ogre::Vector2 pixel(-1, -1);
    EXPECT_TRUE(ScreenMapping::projectToWindow(*editor->getCamera(), world, pixel));
    return pixel;
  }
  Ogre::Vector2 middleOf(const char* name) { return onScreen(model(name).getNode()->_getWorldAABB().getCenter()); }

  // The ways of selecting, as user and agent make them.
  void agentSelects(const char* name) {
    const std::string id = "n" + std::to_string(idOf(name));
    EXPECT_EQ(textOf(agentCall("select_object", {{"id", id}})), "Selection requested for " + id + ".");
  }
  void clicksBlock(const char* name) {
    Workflow& tree = *editor->allUI->workflow;
    const std::shared_ptr<Block> block = tree.getBlockById(idOf(name));
    ASSERT_NE(block, nullptr) << name;
    tree.scrollToBlock(block);
    // Until the tree has come to the block and rests there.
    ImVec2 last(-1, -1);
    ASSERT_TRUE(framesUntil([&] {
      const ImVec2 now = block->getScreenPos();
      const bool resting = !tree.hasScrollRequest() && block->wasDrawnThisFrame() && now.x == last.x && now.y == last.y;
      last = now;
      return resting;
    }));
    // On its caption.
    clickAt(Ogre::Vector2(last.x + 30, last.y + 10));
  }
  void clicksInScene(const char* name) { clickAt(middleOf(name)); }
  // Shift held over the click, as a hand holds it: the window hands the
  // key over before the click comes, and the click before the key goes up.
  void shiftClicksInScene(const char* name) {
    x.keyDown("Shift_L");
    ASSERT_TRUE(framesUntil([this] { return inputTaken(); }));
    clickAt(middleOf(name));
    x.keyUp("Shift_L");
    EXPECT_TRUE(framesUntil([this] { return inputTaken(); }));
  }

  // The window as last drawn.
  Ogre::Image shot() {
    Ogre::RenderWindow& window = *editor->getWindow();
    Ogre::Image image(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
    window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), image.getPixelBox());
    return image;
  }
  // The 12 edges of the box that an outline of the object draws, in window
  // pixels.
  std::vector<Segment> outlineEdges(ZrvBase3D& object) {
    const Ogre::AxisAlignedBox box = object.getNode()->_getWorldAABB();
    const Ogre::Vector3 low = box.getMinimum();
    const Ogre::Vector3 high = box.getMaximum();
    std::vector<Ogre::Vector2> corners;
    for (int i = 0; i < 8; ++i) {
      corners.push_back(onScreen(Ogre::Vector3(i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z)));
    }
    std::vector<Segment> edges;
    for (int i = 0; i < 8; ++i) {
      for (const int axis : {1, 2, 4}) {
        if (!(i & axis)) edges.emplace_back(corners[i], corners[i | axis]);
      }
    }
    return edges;
  }
  // The panels drawn over the scene last frame.
  static std::vector<ImRect> panels() {
    std::vector<ImRect> rects;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (window->Active && !(window->Flags & ImGuiWindowFlags_ChildWindow)) rects.push_back(window->Rect());
    }
    return rects;
  }
  // Looks along each edge of the object's outline box, every 3 pixels of
  // its middle, for the outline's colour within 2 pixels; spots within 6
  // pixels of an edge of `apartFrom`'s outline do not count.
  OutlineSeen outlineOf(const Ogre::Image& image, ZrvBase3D& object, ZrvBase3D* apartFrom) {
    const std::vector<ImRect> covers = panels();
    const std::vector<Segment> others = apartFrom ? outlineEdges(*apartFrom) : std::vector<Segment>();
    const auto width = static_cast<float>(image.getWidth());
    const auto height = static_cast<float>(image.getHeight());
    OutlineSeen seen;
    for (const Segment& edge : outlineEdges(object)) {
      bool inView = false;
      bool yellow = false;
      const int steps = std::max(4, static_cast<int>(edge.first.distance(edge.second) / 3));
      for (int k = steps / 10; k <= steps - steps / 10; ++k) {
        const Ogre::Vector2 at = edge.first + (edge.second - edge.first) * (static_cast<float>(k) / steps);
        if (at.x < 3 || at.y < 3 || at.x > width - 4 || at.y > height - 4) continue;
        if (std::any_of(covers.begin(), covers.end(), [&](const ImRect& r) { return r.Contains(ImVec2(at.x, at.y)); })) {
          continue;
        }
        if (std::any_of(others.begin(), others.end(), [&](const Segment& s) { return distanceToSegment(at, s) < 6; })) {
          continue;
        }
        inView = true;
        for (int dy = -2; dy <= 2 && !yellow; ++dy) {
          for (int dx = -2; dx <= 2 && !yellow; ++dx) {
            yellow = outlineYellow(image.getColourAt(static_cast<std::uint32_t>(at.x) + dx,
                                                     static_cast<std::uint32_t>(at.y) + dy, 0));
          }
        }
      }
      seen.edgesInView += inView;
      seen.edgesYellow += yellow;
    }
    return seen;
  }

  // The panel shows the element `name`; a gizmo holds its object, the 3D
  // one outlined in yellow in the engine and on screen (where it is in
  // view); no other object has an outline, and `before` (the object
  // selected before) none on screen. `holder` is "3D" for the gizmo, "2D"
  // for the 2D gizmo, "" for none.
  void expectSelected(const char* name, const std::string& holder, const char* before) {
    const int id = idOf(name);
    EXPECT_TRUE(framesUntil([&] { return shownInPanel() == id; })) << "the panel shows element " << shownInPanel();
    ASSERT_EQ(Block::selectedBlock, editor->allUI->workflow->getBlockById(id)) << "the tree's selection";
    EXPECT_EQ(held(), holder.empty() ? -1 : id) << "a gizmo holds another object than the panel shows";
    if (holder == "2D") {
      EXPECT_EQ(editor->getGizmo()->getAttachedObj(), nullptr);
    }
    ZrvBase3D* chosen = holder == "3D" ? &model(name) : nullptr;
    if (chosen) {
      EXPECT_EQ(editor->getSelectedObject(), chosen) << "what the scene menu acts on";
    }
    for (const char* other : {"box", "ball", "toys", "floor"}) {
      const bool outlined = model(other).getBoundingBoxObject() != nullptr;
      EXPECT_EQ(outlined, &model(other) == chosen) << other << (outlined ? " has" : " has no") << " outline";
    }
    // Until a frame drawn since shows it.
    OutlineSeen seen;
    if (chosen) {
      EXPECT_TRUE(framesUntil([&] {
        seen = outlineOf(shot(), *chosen, nullptr);
        return seen.edgesYellow >= std::min(2, seen.edgesInView);
      })) << name << ": " << seen.edgesYellow << " of " << seen.edgesInView << " edges in view are yellow";
    }
    if (before && &model(before) != chosen) {
      EXPECT_TRUE(framesUntil([&] {
        seen = outlineOf(shot(), model(before), chosen);
        return seen.edgesYellow == 0;
      })) << "the outline stayed on " << before << " (" << seen.edgesYellow << " edges)";
    }
  }

  // The saved document's `attribute` of the element `name`.
  std::string saved(const char* name, const char* attribute) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(persisted().c_str()));
    return document.find_node([name](pugi::xml_node node) { return std::string(node.attribute("name").value()) == name; })
        .attribute(attribute)
        .value();
  }
  // A drag of the gizmo's Y arrow (the one the properties panel leaves in
  // view) with the real mouse, 60 pixels along it.
  void dragYArrow() {
    const ZrvGizmo& gizmo = *editor->getGizmo();
    Ogre::Vector2 from;
    Ogre::Vector2 along;
    // Once the gizmo stands where the view shows its arrow.
    ASSERT_TRUE(framesUntil([&] {
      const Ogre::Matrix4 placed = gizmo.getNode()->_getFullTransform();
      from = gizmo.projectWorldPositionToScreen(placed * Ogre::Vector3(0, 70, 0));
      along = gizmo.projectWorldPositionToScreen(placed * Ogre::Vector3(0, 100, 0)) - from;
      return gizmo.isGizmoMaskUnderScreenPoint(GizmoMoveAxis, static_cast<int>(from.x), static_cast<int>(from.y));
    })) << "no arrow to press";
    along.normalise();
    x.moveTo(static_cast<int>(from.x), static_cast<int>(from.y));
    ASSERT_TRUE(framesUntil([this] { return inputTaken(); }));
    x.press();
    ASSERT_TRUE(framesUntil([&] { return gizmo.isActive(); })) << "the press did not take the arrow";
    for (int step = 1; step <= 6; ++step) {
      const Ogre::Vector2 at = from + along * (10.0f * static_cast<float>(step));
      x.moveTo(static_cast<int>(at.x), static_cast<int>(at.y));
      ASSERT_TRUE(framesUntil([this] { return inputTaken(); }));
    }
    x.release();
    ASSERT_TRUE(framesUntil([&] { return !gizmo.isActive(); }));
  }

  XTestInput x;
};

}  // namespace

TEST_P(SelectionWaysGlTest, selectObjectOfTheBallThenOfTheBoxMovesTheOutlineAndTheGizmoAndADragMovesWhatThePanelShows) {
  // The scene gets the room of the palette and the tree (View, Left Bar),
  // so that the properties panel covers neither object.
  ImVec2 at;
  ASSERT_TRUE(findLabel("View", true, at));
  clickAt(Ogre::Vector2(at.x, at.y));
  ASSERT_TRUE(framesUntil([&] { return findLabel("Left Bar", true, at); }));
  clickAt(Ogre::Vector2(at.x, at.y));
  // Until the view has taken the room, which reaches the camera a frame
  // after the panels left it: the box rests where it shows.
  bool freeBefore = false;
  Ogre::Vector2 last(-1, -1);
  ASSERT_TRUE(framesUntil([&] {
    const Ogre::Vector2 now = middleOf("box");
    const bool resting = freeBefore && now == last;
    freeBefore = editor->getViewInsets().left == 0.0f;
    last = now;
    return resting;
  }));
  // The ball held first, as the user met the box held.
  shiftClicksInScene("ball");
  ASSERT_NO_FATAL_FAILURE(expectSelected("ball", "3D", nullptr));
  for (const char* name : {"box", "ball", "box"}) {
    SCOPED_TRACE(std::string("select_object of the ") + name);
    const char* other = std::string(name) == "box" ? "ball" : "box";
    agentSelects(name);
    ASSERT_NO_FATAL_FAILURE(expectSelected(name, "3D", other));
    // Both in view: the outline is seen around the one and not the other.
    const Ogre::Image image = shot();
    EXPECT_GE(outlineOf(image, model(name), nullptr).edgesYellow, 2) << "the outline is not seen";
    EXPECT_GE(outlineOf(image, model(other), &model(name)).edgesInView, 2) << "the other is not in view";
    // The gizmo is drawn at the chosen object, its arrows long enough to grab.
    GizmoOnScreen gizmo(*editor, [this](int count) { frames(count); });
    EXPECT_TRUE(framesUntil([&] {
      return gizmo.at(Ogre::Vector3::ZERO).distance(onScreen(model(name).getGizmoWorldPosition())) < 2.0f;
    })) << "the gizmo is not at the " << name;
    EXPECT_GE(gizmo.drawnLength(Ogre::Vector3(0, 100, 0)), 80.0f) << "the gizmo is not drawn at the " << name;
  }
  const std::string ballY = saved("ball", "y");
  const std::string boxY = saved("box", "y");
  ASSERT_NO_FATAL_FAILURE(dragYArrow());
  EXPECT_TRUE(framesUntil([&] { return saved("box", "y") != boxY; })) << "the drag did not move the box the panel shows";
  EXPECT_EQ(saved("ball", "y"), ballY) << "the drag moved the ball";
  EXPECT_EQ(saved("toys", "y"), "50") << "the drag moved the group";
}

TEST_P(SelectionWaysGlTest, everyWayOfSelectingEndsWithTheGizmoAndTheOutlineOnWhatThePanelShows) {
  struct Step {
    const char* way;
    std::function<void()> select;
    // The element selected, and what holds its object: the gizmo ("3D"),
    // the 2D gizmo ("2D") or nothing ("").
    const char* name;
    const char* holder;
  };
  const auto scene = [this](const char* name) { return [this, name] { clicksInScene(name); }; };
  const auto shiftScene = [this](const char* name) { return [this, name] { shiftClicksInScene(name); }; };
  const auto tree = [this](const char* name) { return [this, name] { clicksBlock(name); }; };
  const auto agent = [this](const char* name) { return [this, name] { agentSelects(name); }; };
  // The ball stands right of the box, the two in a group: a click on the
  // box picks the group, a Shift+click the box itself.
  const Step steps[] = {
      {"a Shift+click on the box", shiftScene("box"), "box", "3D"},
      {"the ball's block", tree("ball"), "ball", "3D"},
      {"a click on the box", scene("box"), "toys", "3D"},
      {"select_object of the ball", agent("ball"), "ball", "3D"},
      {"the box's block", tree("box"), "box", "3D"},
      {"the group's block", tree("toys"), "toys", "3D"},
      {"a Shift+click on the box, in the group", shiftScene("box"), "box", "3D"},
      {"the comment's block (nothing on screen)", tree("Comment"), "Comment", ""},
      {"select_object of the title (2D)", agent("title"), "title", "2D"},
      {"select_object of the box", agent("box"), "box", "3D"},
      {"the box's block again, after Escape", tree("box"), "box", "3D"},
  };
  const char* before = nullptr;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.way);
    if (std::string(step.way).find("Escape") != std::string::npos) {
      x.tap("Escape");
      ASSERT_TRUE(framesUntil([this] { return held() == -1; })) << "Escape let go of nothing";
    }
    step.select();
    ASSERT_NO_FATAL_FAILURE(expectSelected(step.name, step.holder, before));
    before = std::string(step.holder) == "3D" ? step.name : nullptr;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, SelectionWaysGlTest, ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}),
                         screenSizeName);
