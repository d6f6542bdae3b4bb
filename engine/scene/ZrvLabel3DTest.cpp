// The 3D label without a window: script values, its Lua type, the image
// size of empty text and the lifetime of its frame listener.
#include "engine/app/ZrvEventManager.h"
#include "engine/scene/SceneObjectTestFixture.h"
#include "engine/scene/ZrvLabel3D.h"

#include <OgreCamera.h>
#include <OgreHardwareVertexBuffer.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Checks the label through the three ways it is used: Lua expressions, direct calls on a label
// made in C++, and whole engine frames. The helpers turn each into something comparable: a Lua
// value, a label shared with the script, the quad read back from its vertex buffer, or the
// presence of a listener on the event bus. Tests that put a label into the scene clear it before
// they end, because the bus and OGRE's material manager are singletons that outlast a test.
class Label3DTest : public SceneObjectTest {
 protected:
  // The value of a Lua expression.
  LuaValue value(const std::string& expression) {
    // A failed run is only recorded here; the helper then carries on and hands back a default
    // LuaValue, so the calling test still reaches its own comparison.
    auto result = LuaState::run(engine->getLua(), "return " + expression);
    EXPECT_TRUE(result) << result.error;
    return result && !result.values.empty() ? result.values.front() : LuaValue();
  }
  // The Lua global `label`, made by the script's own type.
  std::shared_ptr<ZrvLabel3D> scriptLabel() {
    // The global and the returned pointer own the label together, so later scripts can write to
    // `label` while the test looks at the same object from C++.
    run("label = ZrvLabel3D.new()");
    return value("label").as<std::shared_ptr<ZrvLabel3D>>();
  }
  // The quad's corners as built: position, normal and texture coordinate.
  struct Corner {
    Ogre::Vector3 at;
    Ogre::Vector3 normal;
    Ogre::Vector2 uv;
  };
  // Reads back what updateBillboardGeometry sent, in its order: 0 top left, 1 top right, 2 bottom
  // left, 3 bottom right. A label without a quad, or one whose quad was cleared and not rebuilt,
  // gives an empty list.
  static std::vector<Corner> corners(const ZrvLabel3D& label) {
    std::vector<Corner> out;
    const Ogre::ManualObject* quad = label.getManualObject();
    if (!quad || quad->getSections().empty()) return out;
    const Ogre::VertexData* data = quad->getSections()[0]->getRenderOperation()->vertexData;
    const Ogre::HardwareVertexBufferSharedPtr& buffer = data->vertexBufferBinding->getBuffer(0);
    const auto* floats = static_cast<const float*>(buffer->lock(Ogre::HardwareBuffer::HBL_READ_ONLY));
    // Position, normal and one 2D coordinate per vertex, in that order.
    for (std::size_t v = 0; v < data->vertexCount; ++v, floats += 8) {
      // The stride of 8 is 3 + 3 + 2 floats, so for corner 1 the position starts at float 8, the
      // normal at 11 and the texture coordinate at 14.
      out.push_back({{floats[0], floats[1], floats[2]}, {floats[3], floats[4], floats[5]}, {floats[6], floats[7]}});
    }
    buffer->unlock();
    return out;
  }
  static bool frameListenerRegistered(int id) {
    return ZrvEventManager::getInstance()->isCallbackRegistered(ZrvEventEnum::FrameRenderingQueued, id);
  }
};

// Numbers lose their fraction and keep the low 24 bits: -1.5 becomes -1, which is 0xFFFFFF.
// Strings are read with C prefixes up to the first character that does not fit, so '010' is octal
// 8 and '12abc' is 12. A string must start with a digit and stay below 2^32, or the current colour
// remains.
TEST_F(Label3DTest, scriptValuesBecomeTwentyFourBitColours) {
  // Differs from every converted result in the table, so a refused value cannot be mistaken for
  // one that was read as 0, as '0x' is.
  constexpr std::uint32_t current = 0xABCDEF;
  const struct {
    const char* expression;
    std::uint32_t colour;
  } cases[] = {
      {"16711680", 0xFF0000},     {"-1", 0xFFFFFF},           {"0x12345678", 0x345678},
      {"255.9", 0x0000FF},        {"-1.5", 0xFFFFFF},         {"0/0", current},
      {"1e300", 0xFFFFFF},        {"'0xFF0000'", 0xFF0000},   {"'0X00ff00'", 0x00FF00},
      {"'010'", 0x000008},        {"'12abc'", 0x00000C},      {"'0x'", 0},
      {"'4294967295'", 0xFFFFFF}, {"'4294967296'", current}, {"'#FF0000'", current},
      {"'red'", current},         {"' 12'", current},         {"'-1'", current},
      {"''", current},            {"nil", current},           {"true", current},
      {"{}", current},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZrvLabel3D::solObjectToColor(value(c.expression), current), c.colour) << c.expression;
  }
}

// From the second step on, the expected value flips each time. A setter that ignored a wrong type
// instead of switching bold off would therefore fail at once.
TEST_F(Label3DTest, boldTakesBooleansAndNumbersOnly) {
  auto label = scriptLabel();
  const struct {
    const char* written;
    bool bold;
  } steps[] = {{"1", true}, {"'yes'", false}, {"2.5", true}, {"nil", false}, {"true", true}, {"0", false},
               {"true", true}, {"{}", false}};
  for (const auto& step : steps) {
    run(std::string("label.bold = ") + step.written);
    EXPECT_EQ(label->getBold(), step.bold) << step.written;
  }
}

// Unlike the colours, the width does not accept a number written as a string: '200' leaves 250 in
// place, as do NaN and both infinities.
TEST_F(Label3DTest, widthKeepsItsValueForAnythingButAFiniteNumber) {
  auto label = scriptLabel();
  run("label.width = 250");
  for (const char* written : {"'200'", "0/0", "math.huge", "-math.huge", "nil", "true"}) {
    run(std::string("label.width = ") + written);
    EXPECT_EQ(eval("label.width"), "250.0") << written;
  }
  // Zero is finite and therefore stored, although updateBillboardGeometry then builds no quad,
  // since it needs a width above zero.
  run("label.width = 0");
  EXPECT_EQ(eval("label.width"), "0.0");
}

TEST_F(Label3DTest, luaTypeOffersTheLabelMembers) {
  auto label = scriptLabel();
  run("label.text = 12.7");
  EXPECT_EQ(eval("label.text"), "12");
  run("label.scaleY = 2");
  EXPECT_EQ(label->getScale(), Ogre::Vector3(2, 2, 2)) << "a label scales uniformly";
  run("label.textColor = '0x00FF00'; label.glowColor = 255; label.bgColor = '#123456'");
  EXPECT_EQ(label->getTextColor(), 0x00FF00u);
  EXPECT_EQ(label->getGlowColor(), 0x0000FFu);
  EXPECT_TRUE(label->getHasGlow());
  EXPECT_EQ(label->getBgColor(), 0u) << "a string that is no number keeps the colour";
  EXPECT_TRUE(label->getHasBgColor()) << "but the background is on";
  // Reading one of these must raise an error; the check only asks that the result begins with
  // "error:", whatever the message says after it.
  for (const char* member : {"bold", "textColor", "bgColor", "glowColor"}) {
    EXPECT_EQ(eval(std::string("label.") + member).rfind("error:", 0), 0u) << member << " is write-only";
  }
  EXPECT_EQ(eval("pcall(function() label.playerName = 'x' end)"), "false") << "playerName is read-only";
  EXPECT_EQ(eval("label.playerName"), "");
  EXPECT_EQ(eval("pcall(function() label.rotationX = 1 end)"), "false") << "a label does not turn";
  run("label:clear()");
}

// Empty text still gets a texture and a material, even though updateBillboardGeometry stops before
// building a quad for it. uMax and vMax are the used share of a texture whose sides are powers of
// two: 13 of 16 and 80 of 128.
TEST_F(Label3DTest, emptyTextStillMakesTheSmallestImage) {
  auto label = std::make_shared<ZrvLabel3D>();
  label->init();
  label->addToScene(nullptr);
  ASSERT_TRUE(label->isBillboardCreated());
  // Without a font the text measures 1 × 67.2: W = 13, H = 80 in 16 × 128.
  EXPECT_FLOAT_EQ(label->getUMax(), 13.0f / 16.0f);
  EXPECT_FLOAT_EQ(label->getVMax(), 80.0f / 128.0f);
  // Height over width: updateBillboardGeometry multiplies the label's width by it, so a quad 13
  // wide would be 80 high.
  EXPECT_FLOAT_EQ(label->getAspectRatio(), 80.0f / 13.0f);
  EXPECT_EQ(label->getTextureGeneration(), 1);
  ASSERT_TRUE(label->getMaterial());
  EXPECT_EQ(label->getMaterial()->getName(), "zrvLabel3DMat_" + label->getId() + "_1");
  label->clear();
}

// init draws generation 1 and the three texts draw 2, 3 and 4. Only the last material may remain,
// or each change of text would leave one behind in the material manager.
TEST_F(Label3DTest, eachRedrawReplacesTheMaterial) {
  auto label = std::make_shared<ZrvLabel3D>();
  label->init();
  auto& materials = Ogre::MaterialManager::getSingleton();
  for (const char* text : {"a", "b", "c"}) label->setText(LuaValue::make(engine->getLua(), std::string(text)));
  const std::string prefix = "zrvLabel3DMat_" + label->getId() + "_";
  EXPECT_TRUE(materials.resourceExists(prefix + "4", Ogre::RGN_DEFAULT));
  for (const char* gone : {"1", "2", "3"}) EXPECT_FALSE(materials.resourceExists(prefix + gone, Ogre::RGN_DEFAULT));
  label->clear();
  EXPECT_FALSE(materials.resourceExists(prefix + "4", Ogre::RGN_DEFAULT));
  EXPECT_FALSE(label->getMaterial());
}

// Each case takes another path through updateBillboardGeometry. In front, the cross product with
// the Y axis gives the right side. Straight down, that product vanishes and the camera's own right
// is used. At the label, there is no direction to the eye, so the reverse of the camera's view
// direction stands in.
TEST_F(Label3DTest, theQuadFacesTheCameraWithTheImagesLeftEdgeOnItsLeft) {
  const struct {
    const char* view;
    Ogre::Vector3 camera;
    Ogre::Quaternion turn;
    // The camera's right and backward axes.
    Ogre::Vector3 right;
    Ogre::Vector3 backward;
  } cases[] = {
      {"in front", {0, 0, 500}, Ogre::Quaternion::IDENTITY, Ogre::Vector3::UNIT_X, Ogre::Vector3::UNIT_Z},
      {"straight down", {0, 500, 0}, Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X),
       Ogre::Vector3::UNIT_X, Ogre::Vector3::UNIT_Y},
      {"at the label", {0, 0, 0}, Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y),
       Ogre::Vector3::NEGATIVE_UNIT_Z, Ogre::Vector3::UNIT_X},
  };
  auto label = std::make_shared<ZrvLabel3D>();
  // The text must not be empty, or no quad is built and the corner count below fails.
  label->setText(LuaValue::make(engine->getLua(), std::string("Hi")));
  label->init();
  label->addToScene(nullptr);
  for (const auto& c : cases) {
    engine->getCamNode()->setPosition(c.camera);
    engine->getCamNode()->setOrientation(c.turn);
    // The quad is computed from derived transforms, so the camera's new pose has to go through the
    // graph before the rebuild.
    updateGraph();
    label->updateBillboardGeometry();
    const std::vector<Corner> quad = corners(*label);
    ASSERT_EQ(quad.size(), 4u) << c.view;
    // Corners 0 and 1 are the ends of the top edge, so their difference points along the quad's
    // right side.
    expectNear((quad[1].at - quad[0].at).normalisedCopy(), c.right, 1e-5f, c.view);
    expectNear(quad[0].normal, c.backward, 1e-5f, c.view);
    EXPECT_FLOAT_EQ(quad[0].uv.x, 0.0f) << c.view << ": the image starts on the camera's left";
    EXPECT_FLOAT_EQ(quad[1].uv.x, label->getUMax()) << c.view;
    EXPECT_NEAR((quad[1].at - quad[0].at).length(), label->getLabelWidth(), 1e-3f) << c.view;
  }
  label->clear();
}

TEST_F(Label3DTest, frameListenerGoesWithTheLabel) {
  // A label the engine registered lives until cleared; one that only drew
  // its billboard goes with its last owner.
  struct Case {
    const char* how;
    bool registered;
    // Takes the pointer by reference, so that the "dropped" case can reset the test's own pointer
    // and not a copy of it.
    void (*end)(std::shared_ptr<ZrvLabel3D>&);
  } cases[] = {
      {"clear", true, [](std::shared_ptr<ZrvLabel3D>& label) { label->clear(); }},
      {"removeFromScene", true, [](std::shared_ptr<ZrvLabel3D>& label) { label->removeFromScene(); }},
      {"dropped", false, [](std::shared_ptr<ZrvLabel3D>& label) { label.reset(); }},
  };
  for (const Case& c : cases) {
    auto label = std::make_shared<ZrvLabel3D>();
    if (c.registered) {
      label->init();
    } else {
      label->createBillboard();
    }
    // Read before the label ends: in the "dropped" case there is no label left to ask afterwards.
    const int id = label->getFrameListenerId();
    ASSERT_GE(id, 0) << c.how;
    EXPECT_TRUE(frameListenerRegistered(id)) << c.how;
    c.end(label);
    EXPECT_FALSE(frameListenerRegistered(id)) << c.how;
    engine->wholeFrame();
  }
}

TEST_F(Label3DTest, aLabelDroppedDuringTheFrameEventIsNotCalledAgain) {
  // A script's frame listener that drops the label while the frame event
  // walks its listeners: the label's own listener, next in line, must not
  // reach the freed label.
  auto label = std::make_shared<ZrvLabel3D>();
  auto bus = ZrvEventManager::getInstance();
  // Added before createBillboard, so that it stands ahead of the label's own listener in the walk.
  // It holds `label` by reference and must be removed before that variable goes out of scope.
  const int dropper = bus->addEventListener(
      ZrvEventEnum::FrameRenderingQueued, [&label](const std::shared_ptr<ZrvEvent>&) { label.reset(); },
      ZrvListenerMode::Always);
  label->createBillboard();
  ASSERT_TRUE(label->isBillboardCreated());
  engine->wholeFrame();
  // An empty pointer shows that the dropper really ran during the frame; without that the test
  // would prove nothing.
  EXPECT_FALSE(label);
  bus->removeEventListener(ZrvEventEnum::FrameRenderingQueued, dropper);
}

}  // namespace
