// The gizmo as a user meets it: the editor as it starts (the camera
// mirrored in z), the sample game open, real X input. A Shift+click picks
// the box under its group; the handles are drawn large enough to grab, and
// dragging them moves, turns and scales the box in the saved document.
#include "editor/shell/EditorGlTestFixture.h"
#include "editor/shell/GizmoOnScreen.h"
#include "editor/shell/ScreenSizeParam.h"

#include "engine/core/ScreenMapping.h"
#include "engine/core/ZrvViewpoint.h"
#include "engine/engineui/Loader.h"
#include "testing/FileText.h"
#include "testing/XTestInput.h"
#include "utils/storage/LocalStorage.h"

#include <OgreCamera.h>
#include <OgreRenderWindow.h>

#include <cmath>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class EditorGizmoGlTest : public EditorChromeGlTest, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  std::string startupGame() const override { return readFileText(std::filesystem::path(ZRV_SAMPLES_DIR) / "FirstGame.xml"); }
  int windowWidth() const override { return GetParam().width; }
  int windowHeight() const override { return GetParam().height; }
  void SetUp() override {
    EditorChromeGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(x.open()) << "no XTest on the display";
    ASSERT_TRUE(x.target(editor->getPrimaryNativeWindow())) << "no X window";
    x.moveTo(GetParam().width / 2, GetParam().height / 3);
    // The project was saved before as a local project: File > Save writes
    // its file.
    editor->project.localProjectFolder = "Toys";
    frames(3);
  }

  ZrvGizmo& gizmo() { return *editor->getGizmo(); }
  GizmoOnScreen drawn() {
    return GizmoOnScreen(*editor, [this](int count) { frames(count); });
  }
  Ogre::Vector2 onGizmo(const Ogre::Vector3& local) { return drawn().at(local); }
  ZrvBase3D& box() { return *editor->getModelByName("box"); }
  Ogre::Vector2 onScreen(const Ogre::Vector3& world) {
    Ogre::Vector2 pixel;
    EXPECT_TRUE(ScreenMapping::projectToWindow(*editor->getCamera(), world, pixel));
    return pixel;
  }
  // How many pixels one world unit along the box's axis spans where the box
  // stands.
  float pixelsPerUnit(const Ogre::Vector3& axis) {
    const Ogre::Vector3 at = box().getNode()->_getDerivedPosition();
    return (onScreen(at + box().getNode()->_getDerivedOrientation() * axis) - onScreen(at)).length();
  }
  // A user's drag: the pointer to `from`, the button down, ten moves over
  // a few frames to where `to` says once the press is in, the button up.
  void drag(const Ogre::Vector2& from, const std::function<Ogre::Vector2()>& target) {
    x.moveTo(static_cast<int>(std::lround(from.x)), static_cast<int>(std::lround(from.y)));
    frames(2);
    x.press();
    EXPECT_TRUE(framesUntil([this] { return gizmo().isActive(); })) << "the press grabbed no handle";
    const Ogre::Vector2 to = target();
    for (int step = 1; step <= 10; ++step) {
      const Ogre::Vector2 at = from + (to - from) * (static_cast<float>(step) / 10.0f);
      x.moveTo(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
      frames(1);
    }
    x.release();
    EXPECT_TRUE(framesUntil([this] { return !gizmo().isActive(); })) << "the release did not end the drag";
  }
  // Shift+click in one burst, as a touchpad sends it: Shift let go with
  // the button (the window system may deliver the two in either order).
  void shiftClick(const Ogre::Vector2& at) {
    x.keyDown("Shift_L");
    x.clickAt(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
    x.keyUp("Shift_L");
  }
  // Whether a click at `at` finds the box, as the scene picks: the nearest
  // entity there.
  bool boxUnder(const Ogre::Vector2& at) {
    return editor->isEntityUnderScreenPoint(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)),
                                            &box(), ChildObject, true, 1, true);
  }
  void burstClick(const ImVec2& at) {
    x.clickAt(static_cast<int>(at.x), static_cast<int>(at.y));
    editor->pollEvents();
    frames(2);
  }
  void clickBarButton(const std::string& label) {
    ImVec2 at;
    ASSERT_TRUE(findLabel(label, false, at)) << label;
    burstClick(at);
  }
  // File > Save Project with the mouse, and the saved document's box.
  pugi::xml_node saveAndRead(pugi::xml_document& saved) {
    ImVec2 at;
    EXPECT_TRUE(findLabel("File", true, at));
    burstClick(at);
    EXPECT_TRUE(framesUntil([&] { return findLabel("Save Project", true, at); })) << "no Save Project row";
    burstClick(at);
    const std::filesystem::path file = std::filesystem::path(LocalStorage::getProjectsPath()) / "Toys" / "src.xml";
    EXPECT_TRUE(framesUntil([&] {
      return std::filesystem::exists(file) && saved.load_string(readFileText(file).c_str()) && !editor->isProjectDirty();
    })) << "not saved to " << file;
    return saved.find_node([](pugi::xml_node node) { return std::string(node.attribute("name").value()) == "box"; });
  }

  XTestInput x;
};

}  // namespace

TEST_P(EditorGizmoGlTest, aShiftClickedBoxIsMovedTurnedAndScaledByHandlesLargeEnoughToGrab) {
  ASSERT_TRUE(editor->getEnableZAxisFlip()) << "the editor starts mirrored";
  ASSERT_TRUE(ZrvViewpoint::of(*editor->getCamera()).mirrored);

  // Shift+click on the box, under its group: the click counts the keys
  // held when its button went down.
  const Ogre::Vector2 boxAt = onScreen(box().getNode()->_getDerivedPosition());
  ASSERT_TRUE(boxUnder(boxAt));
  shiftClick(boxAt);
  ASSERT_TRUE(framesUntil([&] { return gizmo().getAttachedObj() == &box(); })) << "the box was not picked";
  frames(2);

  // Move: the arrows are drawn long enough to see and grab.
  const Ogre::Vector2 xTip = onGizmo(Ogre::Vector3(100, 0, 0));
  EXPECT_GE(drawn().drawnLength(Ogre::Vector3(100, 0, 0)), 80.0f);
  EXPECT_GE(drawn().drawnLength(Ogre::Vector3(0, 100, 0)), 80.0f);

  // The X arrow's tip dragged 100 px outward moves the box along x by the
  // distance those pixels span where the box stands.
  const float xBefore = element("box").attribute("x").as_float();
  const Ogre::Vector2 outward = (xTip - onGizmo(Ogre::Vector3::ZERO)).normalisedCopy();
  const float perUnit = pixelsPerUnit(Ogre::Vector3::UNIT_X);
  const Ogre::Vector2 grab = onGizmo(Ogre::Vector3(95, 0, 0));
  drag(grab, [&] { return grab + outward * 100.0f; });
  pugi::xml_document saved;
  pugi::xml_node savedBox = saveAndRead(saved);
  ASSERT_TRUE(savedBox);
  const float moved = savedBox.attribute("x").as_float() - xBefore;
  EXPECT_NEAR(std::fabs(moved), 100.0f / perUnit, 0.2f * 100.0f / perUnit) << "moved " << moved;
  EXPECT_FLOAT_EQ(savedBox.attribute("y").as_float(), element("box").attribute("y").as_float());
  const Ogre::Vector3 axis = box().getNode()->_getDerivedOrientation() * Ogre::Vector3::UNIT_X;
  const Ogre::Vector3 now = box().getNode()->_getDerivedPosition();
  EXPECT_GT((onScreen(now) - onScreen(now - moved * axis)).dotProduct(outward), 0.0f) << "the way the pointer went";

  x.chord({"Control_L", "z"});
  ASSERT_TRUE(framesUntil([&] {
    return !editor->reloading() && !editor->getLoader()->isVisible() &&
           std::fabs(element("box").attribute("x").as_float() - xBefore) < 1e-3f &&
           std::fabs(box().getX() - xBefore) < 1e-3f;
  })) << "Undo left x at " << element("box").attribute("x").value();

  // The box stays selected through the reload: its gizmo is back on it.
  ASSERT_TRUE(framesUntil([&] { return gizmo().getAttachedObj() == &box(); })) << "Undo lost the selection";
  frames(2);
  // Rotate: 100 px along the Y ring's drag direction turns it by a radian.
  clickBarButton("Rotate");
  ASSERT_TRUE(framesUntil([this] { return gizmo().getGizmoType() == GizmoType::Rotate; }));
  frames(2);
  const float turnBefore = element("box").attribute("rotationY").as_float();
  const Ogre::Vector2 onRing = onGizmo(Ogre::Vector3(70.710678f, 0, 70.710678f));
  bool grabbed = false;
  drag(onRing, [&] {
    grabbed = gizmo().getActiveElement() == GizmoActiveElement::YRotation;
    return onRing + gizmo().getRotationScreenDir() * 100.0f;
  });
  EXPECT_TRUE(grabbed) << "the ring was not grabbed" << " under " << gizmo().isGizmoMaskUnderScreenPoint(32, (int)onRing.x, (int)onRing.y) << " at " << onRing << " centre " << onGizmo(Ogre::Vector3::ZERO) << " attached " << (gizmo().getAttachedObj() == &box()) << " type " << (int)gizmo().getGizmoType();
  savedBox = saveAndRead(saved);
  ASSERT_TRUE(savedBox);
  const float turned = savedBox.attribute("rotationY").as_float() - turnBefore;
  EXPECT_NEAR(std::fabs(turned), 57.3f, 0.2f * 57.3f) << "turned " << turned;

  // Scale: the X handle's cube dragged outward makes the box wider.
  clickBarButton("Scale");
  ASSERT_TRUE(framesUntil([this] { return gizmo().getGizmoType() == GizmoType::Scale; }));
  frames(2);
  const Ogre::Vector2 scaleTip = onGizmo(Ogre::Vector3(100, 0, 0));
  const Ogre::Vector2 scaleOut = (scaleTip - onGizmo(Ogre::Vector3::ZERO)).normalisedCopy();
  const Ogre::Vector2 handle = onGizmo(Ogre::Vector3(95, 0, 0));
  drag(handle, [&] { return handle + scaleOut * 40.0f; });
  savedBox = saveAndRead(saved);
  ASSERT_TRUE(savedBox);
  EXPECT_GT(savedBox.attribute("scaleX").as_float(), 1.05f) << savedBox.attribute("scaleX").value();
  EXPECT_NEAR(savedBox.attribute("scaleY").as_float(), 1.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Screens, EditorGizmoGlTest,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1600, 900}), screenSizeName);
