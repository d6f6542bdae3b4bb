/*
 * Checks colour parsing, pivot and scale layout, hit testing and the Lua properties of the
 * rectangle. Layout and hit tests need no engine, because a small subclass sets the viewport; the
 * script test runs on the engine fixture.
 */
#include "engine/ui2d/ZrvRectangle.h"

#include "engine/core/TimedEngineFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Fixes the viewport that the engine would otherwise supply, so the expected pixels can be worked
// out by hand.
class SizedRectangle : public ZrvRectangle {
 public:
  explicit SizedRectangle(Viewport2D rect) { viewport = rect; }
};

using RectangleLuaTest = TimedEngineTest;

}  // namespace

TEST(Rectangle, colourTextsReadAsTheyDoEverywhere) {
  struct Case {
    const char* text;
    std::uint32_t value;
  };
  // Unreadable texts give white. Decimal digits alone are read as decimal, so "255" is 0x0000FF,
  // but a hex letter or a prefix makes the text hexadecimal. Reading stops at the first bad
  // character: "#FF00zz" yields FF00. Nine hex digits overflow 32 bits and fall back to white,
  // while "#-1" wraps to 0xFFFFFFFF.
  for (const Case& c : {Case{"", 0xFFFFFF}, Case{"#", 0xFFFFFF}, Case{"0x", 0xFFFFFF}, Case{"red", 0xFFFFFF},
                        Case{"#GG0000", 0xFFFFFF}, Case{"#FF0000", 0xFF0000}, Case{"0x00ff00", 0x00FF00},
                        Case{"0X1A", 0x00001A}, Case{"abc", 0x000ABC}, Case{"12ab", 0x0012AB},
                        Case{"#FF00zz", 0x00FF00}, Case{"255", 0x0000FF}, Case{"16711680", 0xFF0000},
                        Case{"#FFFFFFFF", 0xFFFFFFFF}, Case{"#FFFFFFFFF", 0xFFFFFF}, Case{"99999999999", 0xFFFFFF},
                        Case{"#-1", 0xFFFFFFFF}}) {
    ZrvRectangle rectangle;
    rectangle.setColor(c.text);
    EXPECT_EQ(rectangle.getColorValue(), c.value) << c.text;
  }
  ZrvRectangle rectangle;
  // Three digits are a plain number and not a short form: the result is 0x000ABC, not 0xAABBCC.
  rectangle.setColor("#abc");
  EXPECT_EQ(rectangle.getColor(), "0x000ABC");
  rectangle.setColor("#FFFFFFFF");
  // The text form carries 24 bits, so the top byte of the stored value is left out.
  EXPECT_EQ(rectangle.getColor(), "0xFFFFFF");
}

TEST(Rectangle, thePivotIsAnOffsetInUnscaledCanvasUnits) {
  struct Case {
    float pivot;
    float scale;
    ZrvRectangle::Rect expected;
  };
  // The pivot shift grows with the scale: at x 100, pivot 50 and scale 2, left is 100 - 50 * 2 =
  // 0, top is 50 - 100 = -50 and the size doubles to 200.
  for (const Case& c : {Case{0, 1, {100, 50, 100, 100}}, Case{50, 1, {50, 0, 100, 100}},
                        Case{50, 2, {0, -50, 200, 200}}}) {
    SizedRectangle rectangle({0, 0, 1280, 720});
    rectangle.setX(100);
    rectangle.setY(50);
    rectangle.setPivotX(c.pivot);
    rectangle.setPivotY(c.pivot);
    rectangle.setScaleX(c.scale);
    rectangle.setScaleY(c.scale);
    const ZrvRectangle::Rect& r = rectangle.getRect();
    EXPECT_FLOAT_EQ(r.left, c.expected.left) << c.pivot << " x" << c.scale;
    EXPECT_FLOAT_EQ(r.top, c.expected.top);
    EXPECT_FLOAT_EQ(r.width, c.expected.width);
    EXPECT_FLOAT_EQ(r.height, c.expected.height);
  }
  // Half the canvas in both directions gives a factor of 0.5, so the default size of 100 becomes
  // 50.
  SizedRectangle half({0, 0, 640, 360});
  half.init();
  EXPECT_FLOAT_EQ(half.getRect().width, 50);
  EXPECT_FLOAT_EQ(half.getRect().height, 50);
}

TEST(Rectangle, hitsIncludeEdgesButNotHiddenOrInvertedRectangles) {
  SizedRectangle rectangle({0, 0, 1280, 720});
  rectangle.init();
  EXPECT_TRUE(rectangle.isPointInside(100, 100));
  EXPECT_TRUE(rectangle.isPointInside(0, 0));
  EXPECT_FALSE(rectangle.isPointInside(100.5f, 50));
  // Rotation is stored but leaves the hit area alone: the unrotated corner still counts as inside.
  rectangle.setRotation(45);
  EXPECT_EQ(rectangle.getRotation(), 45);
  EXPECT_TRUE(rectangle.isPointInside(100, 100));
  rectangle.setVisible(0);
  EXPECT_FALSE(rectangle.isPointInside(50, 50));
  rectangle.setVisible(1);
  // The width becomes -100, so the box runs from 0 to -100; even a point between those two sides
  // is no hit.
  rectangle.setScaleX(-1);
  EXPECT_FALSE(rectangle.isPointInside(-50, 50));
}

TEST_F(RectangleLuaTest, scriptsSizeAndColourARectangleAndOnlyStringsAreColours) {
  run(R"(
    box = ZrvRectangle.new()
    box.rectWidth = 40
    box.rectHeight = 30
    box.x = 10
    box.color = '#abc'
    box:init()
    box:addToScene()
  )");
  EXPECT_EQ(eval("box.rectWidth"), "40.0");
  EXPECT_EQ(eval("box.rectHeight"), "30.0");
  EXPECT_EQ(eval("box.color"), "0x000ABC");
  EXPECT_EQ(eval("box:getNode() ~= nil"), "true");
  EXPECT_EQ(engine->getObjectList2D().size(), 1u);
  // A value that is not a string makes the assignment fail with a Lua error, and the earlier
  // colour stays.
  const LuaCallResult wrong = LuaState::run(engine->getLua(), "box.color = true");
  EXPECT_FALSE(wrong);
  EXPECT_EQ(eval("box.color"), "0x000ABC");
}
