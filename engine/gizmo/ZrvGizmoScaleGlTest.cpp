// Scaling with the gizmo: axes and planes by the pointer's travel in world
// units, the cube by its vertical travel in pixels, every step written into
// the document.
#include "engine/gizmo/GizmoTestFixture.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/primitives/ZrvPlane.h"
#include "engine/scene/ZrvPointLine3D.h"

#include <OgreCamera.h>
#include <OgreViewport.h>
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// regex_match must cover the whole text: "1.100000" and "-0.500000" pass, "1.1" and "1e-05" do
// not.
bool writtenWithSixDecimals(const std::string& text) { return std::regex_match(text, std::regex(R"(-?\d+\.\d{6})")); }

const Ogre::Vector3 kScaleAxis[3] = {Ogre::Vector3::UNIT_X, Ogre::Vector3::UNIT_Y, Ogre::Vector3::UNIT_Z};

}  // namespace

// Each test runs on the base fixture's gizmo, already switched to scale mode. The helpers turn
// world units into whole pixels, so a test can name a travel in units and expect an exact factor.
class GizmoScaleGlTest : public GizmoGlTest {
 protected:
  void SetUp() override {
    GizmoGlTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it is checked here
    // before the gizmo is used.
    if (HasFatalFailure()) return;
    gizmo->setGizmoType(GizmoType::Scale);
  }

  // Puts the camera where one window pixel spans `unitsPerPixel` world
  // units across the object at the origin, so that whole pixels of pointer
  // travel are exact world steps. From the side it looks along -x, else
  // along -z.
  void lookAtTheOrigin(float unitsPerPixel, bool fromTheSide = false) {
    Ogre::Camera* camera = engine->getCamera();
    const float height = static_cast<float>(camera->getViewport()->getActualHeight());
    // The view is height * unitsPerPixel units tall at the object, and also 2 * distance * tan(fov
    // / 2). At 600 pixels, 0.5 units per pixel and a 45° field of view, that is 300 units and a
    // distance of about 362.
    const float distance = unitsPerPixel * height / (2.0f * std::tan(camera->getFOVy().valueRadians() * 0.5f));
    lookFrom(fromTheSide ? Ogre::Vector3(distance, 0, 0) : Ogre::Vector3(0, 0, distance), Ogre::Vector3::ZERO);
  }
  static Ogre::Vector2 whole(const Ogre::Vector2& pixel) {
    return Ogre::Vector2(std::round(pixel.x), std::round(pixel.y));
  }
  // The screen direction, in whole pixels, of the object's axis.
  Ogre::Vector2 screenDirectionOf(const ZrvBase3D& object, int axis) {
    const Ogre::Vector3 at = object.getNode()->_getDerivedPosition();
    const Ogre::Vector3 along = object.getNode()->_getDerivedOrientation() * kScaleAxis[axis];
    Ogre::Vector2 direction = screenOf(at + along) - screenOf(at);
    // Normalising and then rounding gives a step of one pixel only when the axis runs level or
    // upright on the screen, which the views set by lookAtTheOrigin provide. A slanted (0.7, 0.7)
    // would round to (1, 1), longer than one pixel.
    direction.normalise();
    return whole(direction);
  }
  // The screen direction, in whole pixels, in which the drawn handle points
  // out from the gizmo's centre. The mirrored gizmo is turned half round
  // about Y, so its X and Z handles point against the object's axes.
  Ogre::Vector2 handleDirectionOf(int axis) {
    Ogre::Vector2 direction = onGizmo(100.0f * kScaleAxis[axis]) - onGizmo(Ogre::Vector3::ZERO);
    direction.normalise();
    return whole(direction);
  }
  // Presses the scale axis, then moves the pointer so that its point on the
  // axis runs each step (world units, + out along the drawn handle, or along
  // the object's own axis) in one move.
  void dragScaleAxis(const ZrvBase3D& object, int axis, const std::vector<float>& steps, float unitsPerPixel,
                     bool alongObjectAxis = false) {
    const Ogre::Vector2 direction = alongObjectAxis ? screenDirectionOf(object, axis) : handleDirectionOf(axis);
    press(whole(onGizmo(70.0f * kScaleAxis[axis])));
    // XAxis has the value 1, hence the + 1. The assertion leaves only this helper; the calling
    // test goes on to its own checks.
    ASSERT_EQ(gizmo->getActiveElement(), static_cast<GizmoActiveElement>(axis + 1));
    // At 0.5 units per pixel, a step of 10 units is 20 pixels; at 5 units per pixel, 1000 units
    // are 200 pixels. The coarser view keeps the long drags within a short pointer travel.
    for (const float step : steps) moveTo(pointer + direction * std::round(step / unitsPerPixel));
    release(pointer);
  }
  // Checks that three places agree: the object's members, its node and the text in the document.
  // Exact comparison works because the expected text is made from the same floats with the same
  // function.
  void expectScaleWritten(ZrvBase3D& object) {
    const pugi::xml_node element = cubeElement();
    const Ogre::Vector3 shown = object.getNode()->getScale();
    EXPECT_EQ(object.getScale(), shown) << "the scale members follow the node";
    const char* names[3] = {"scaleX", "scaleY", "scaleZ"};
    for (int axis = 0; axis < 3; ++axis) {
      const std::string text = element.attribute(names[axis]).value();
      EXPECT_TRUE(writtenWithSixDecimals(text)) << names[axis] << " = " << text;
      EXPECT_EQ(text, std::to_string(shown[axis])) << names[axis];
    }
  }
  std::string colourMaterial(Ogre::ColourValue colour, float alpha) {
    colour.a = alpha;
    return engine->getMaterialManager()->generateMarkMaterial(colour, false);
  }
};

TEST_P(GizmoScaleGlTest, anAxisStepMultipliesByOnePercentPerWorldUnitWithinTheBounds) {
  struct Case {
    const char* name;
    float unitsPerPixel;
    std::vector<float> steps;
    float factor;
  };
  const Case cases[] = {
      {"10 units in one move", 0.5f, {10}, 1.1f},
      {"10 units in two moves of 5", 0.5f, {5, 5}, 1.1025f},
      {"1000 units: at most ten times", 5.0f, {1000}, 10.0f},
      {"-200 units: at least a tenth", 5.0f, {-200}, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lookAtTheOrigin(c.unitsPerPixel);
    auto box = documentCube();
    // Starting from 2 rather than 1 tells multiplying from assigning: the first case must end at
    // 2.2, the second at 2.205 and the bounded ones at 20 and 0.2.
    box->setScale(Ogre::Vector3(2, 1, 1));
    gizmo->attach(box.get());
    frames(2);
    dragScaleAxis(*box, 0, c.steps, c.unitsPerPixel);
    EXPECT_NEAR(box->getScaleX(), 2.0f * c.factor, 2e-4f);
    EXPECT_FLOAT_EQ(box->getScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(box->getScaleZ(), 1.0f);
    expectScaleWritten(*box);
    // The cases share one gizmo and one document, so each takes its box away before the next adds
    // another.
    gizmo->detach();
    box->clear();
  }
}

TEST_P(GizmoScaleGlTest, theFlipTurnsOutwardDragsOnXAndZIntoShrinking) {
  struct Case {
    int axis;
    float factor;
  };
  // The flipped gizmo is turned half round about Y: its X and Z handles
  // point against the object's axes.
  const Case mirroredCases[] = {{0, 0.9f}, {1, 1.1f}, {2, 0.9f}};
  // Both tables need the same length: the conditional in the loop below yields an array to iterate
  // over only if its two sides have the same type.
  const Case plainCases[] = {{0, 1.1f}, {1, 1.1f}, {2, 1.1f}};
  for (const Case& c : mirrored() ? mirroredCases : plainCases) {
    SCOPED_TRACE("axis " + std::to_string(c.axis));
    // From the front the Z axis points at the camera and has no direction on the screen, so its
    // case is viewed from the side.
    lookAtTheOrigin(0.5f, c.axis == 2);
    auto box = documentCube();
    gizmo->attach(box.get());
    frames(2);
    // The last argument drags along the object's own axis, so both cameras get the same 10 units
    // of travel and only the flip decides between 1.1 and 0.9.
    dragScaleAxis(*box, c.axis, {10}, 0.5f, true);
    EXPECT_NEAR(box->getScale()[c.axis], c.factor, 2e-4f);
    expectScaleWritten(*box);
    gizmo->detach();
    box->clear();
  }
}

TEST_P(GizmoScaleGlTest, aPlaneScalesItsTwoAxes) {
  lookAtTheOrigin(0.5f);
  auto box = documentCube();
  gizmo->attach(box.get());
  frames(2);
  // Inside the XY plane, away from the axes and the cube.
  press(whole(onGizmo(Ogre::Vector3(20, 20, 0))));
  ASSERT_EQ(gizmo->getActiveElement(), GizmoActiveElement::XYPlane);
  // The signs of the handle directions make the drag run outwards under either camera. It is 20
  // pixels or 10 units along X and 10 pixels or 5 units along Y, giving 1.1 and 1.05.
  moveTo(pointer + Ogre::Vector2(20, 0) * handleDirectionOf(0).x + Ogre::Vector2(0, 10) * handleDirectionOf(1).y);
  release(pointer);
  EXPECT_NEAR(box->getScaleX(), 1.1f, 2e-4f);
  EXPECT_NEAR(box->getScaleY(), 1.05f, 2e-4f);
  EXPECT_FLOAT_EQ(box->getScaleZ(), 1.0f);
  expectScaleWritten(*box);
}

TEST_P(GizmoScaleGlTest, theCubeScalesByTheVerticalTravelSinceThePress) {
  auto box = documentCube();
  // Three different values show that one factor is applied to all axes and the proportions stay.
  const Ogre::Vector3 pressScale(1.5f, 1.0f, 0.5f);
  box->setScale(pressScale);
  gizmo->attach(box.get());
  frames(2);
  const Ogre::Vector2 at = whole(onGizmo(Ogre::Vector3(5.1f, 5.1f, 5.1f)));
  press(at);
  ASSERT_EQ(gizmo->getActiveElement(), GizmoActiveElement::UniformScale) << "over the XY plane too: the cube wins";
  // 200 pixels up give 1 + 0.005 * 200 = 2. No special view is needed, since the cube counts
  // pixels and not world units.
  moveTo(at + Ogre::Vector2(0, -200));
  EXPECT_EQ(box->getScale(), pressScale * 2.0f);
  expectScaleWritten(*box);
  moveTo(at);
  // Shows that the factor is taken from the press. Applied per move instead, the 200 pixels back
  // would give the lower bound 0.1 and leave 0.2 times the press scale.
  EXPECT_EQ(box->getScale(), pressScale);
  moveTo(at + Ogre::Vector2(0, 180));
  for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(box->getScale()[axis], pressScale[axis] * 0.1f, 1e-6f);
  release(pointer);
}

// Covers the order of precedence among handles. The cube wins over axis and plane whichever comes
// first, while between an axis and a plane the one already active stays.
TEST_P(GizmoScaleGlTest, whichHandleAPressOnTwoLeavesActive) {
  auto box = cube();
  gizmo->attach(box.get());
  frames(2);
  const Ogre::Vector2 axisOnly = whole(onGizmo(Ogre::Vector3(70, 0, 0)));
  const Ogre::Vector2 planeOnly = whole(onGizmo(Ogre::Vector3(20, 20, 0)));
  const Ogre::Vector2 cubeAndPlane = whole(onGizmo(Ogre::Vector3(5.1f, 5.1f, 5.1f)));
  struct Case {
    const char* name;
    std::vector<Ogre::Vector2> presses;
    GizmoActiveElement active;
  };
  // For the last case, neither handler takes over from the other, so XAxis comes out only if the
  // plane's handler has not claimed the press before.
  const Case cases[] = {
      {"axis, then cube", {axisOnly, cubeAndPlane}, GizmoActiveElement::UniformScale},
      {"cube, then axis", {cubeAndPlane, axisOnly}, GizmoActiveElement::UniformScale},
      {"axis and cube in one press", {whole(onGizmo(Ogre::Vector3(5, 1, 0)))}, GizmoActiveElement::UniformScale},
      {"axis, then plane", {axisOnly, planeOnly}, GizmoActiveElement::XAxis},
      {"plane, then axis", {planeOnly, axisOnly}, GizmoActiveElement::XYPlane},
      {"axis and plane in one press", {whole(onGizmo(Ogre::Vector3(20, 1, 0)))}, GizmoActiveElement::XAxis},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The presses follow each other without a release, so the second one meets the element the
    // first left active.
    for (const Ogre::Vector2& at : c.presses) press(at);
    EXPECT_EQ(gizmo->getActiveElement(), c.active);
    release(pointer);
    EXPECT_FALSE(gizmo->isActive());
  }
}

TEST_P(GizmoScaleGlTest, aReleaseRestoresEveryHandlesRestingColour) {
  auto box = cube();
  gizmo->attach(box.get());
  frames(2);
  const Ogre::ColourValue planeColour[3] = {Ogre::ColourValue(1, 1, 0), Ogre::ColourValue(1, 0, 1), Ogre::ColourValue(0, 1, 1)};
  // Each handle is lit by hand to alpha 0.75, as if hovered, so that the check below can see the
  // colour change back.
  for (int i = 0; i < 3; ++i) {
    Ogre::ColourValue lit = gizmo->getScaleAxis(i)->getColor();
    lit.a = 0.75f;
    gizmo->getScaleAxis(i)->setColor(lit);
    gizmo->getScalePlane(i)->setTexture(colourMaterial(planeColour[i], 0.75f));
  }
  gizmo->getUniformScaleCube()->setTexture(colourMaterial(Ogre::ColourValue::White, 0.75f));
  // The click is made away from the handles, near the window's corner: each handle must react to a
  // release even when it was not the one pressed.
  click(Ogre::Vector2(10, 10));
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(gizmo->getScaleAxis(i)->getColor().a, 0.5f) << "axis " << i;
    EXPECT_EQ(gizmo->getScalePlane(i)->getTexture(), colourMaterial(planeColour[i], 0.5f)) << "plane " << i;
  }
  EXPECT_EQ(gizmo->getUniformScaleCube()->getTexture(), colourMaterial(Ogre::ColourValue::White, 0.5f));
}

TEST_P(GizmoScaleGlTest, scaleHandlesShowOnlyInScaleMode) {
  auto box = cube();
  gizmo->attach(box.get());
  frames(2);
  // One pixel serves for all three checks. The move axis runs through the same place, so its mask
  // must be absent there because of the mode, not because of the position.
  const Ogre::Vector2 onXAxis = onGizmo(Ogre::Vector3(70, 0, 0));
  EXPECT_TRUE(gizmo->isGizmoMaskUnderScreenPoint(GizmoScaleAxis, static_cast<int>(onXAxis.x), static_cast<int>(onXAxis.y)));
  EXPECT_FALSE(gizmo->isGizmoMaskUnderScreenPoint(GizmoMoveAxis, static_cast<int>(onXAxis.x), static_cast<int>(onXAxis.y)));
  gizmo->setGizmoType(GizmoType::Move);
  frames(1);
  EXPECT_FALSE(gizmo->isGizmoMaskUnderScreenPoint(GizmoScaleAxis, static_cast<int>(onXAxis.x), static_cast<int>(onXAxis.y)));
}

ZRV_BOTH_CAMERAS(GizmoScaleGlTest);
