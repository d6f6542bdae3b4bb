/*
 * Renders real frames in an engine window and checks what the 2D pass did with them, using the
 * tags that probes append to `drawn`, pixels read back from the window, ImGui's frame counter and
 * the log. A test adds probes to the engine's list, calls renderFrame and compares. Work that
 * needs an open ImGui frame goes into a probe's onDraw, which the pass runs. Where a test needs a
 * viewport of its own choosing, it calls preViewportUpdate or updateViewport directly.
 */
#include "engine/core/WindowedEngineFixture.h"
#include "engine/ui2d/ZrvBase2D.h"
#include "testing/FramesUntil.h"

#include <OgreImGuiOverlay.h>
#include <OgreRenderTargetListener.h>
#include <OgreRenderWindow.h>
#include <OgreViewport.h>
#include <imgui.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A 2D object that notes each draw (with the viewport it was given) and
// runs what the test asks for.
class Probe2D : public ZrvBase2D {
 public:
  Probe2D(std::string tag, std::vector<std::string>& drawn) : tag(std::move(tag)), drawn(drawn) {}
  void draw(const Ogre::RenderTargetViewportEvent&) override {
    // Noted before onDraw runs, so a probe that throws still leaves its tag.
    drawn.push_back(tag);
    seen = viewport;
    if (onDraw) onDraw();
  }
  // For a test that calls updateViewport without a draw, when `seen` is not filled in.
  Viewport2D current() const { return viewport; }
  std::function<void()> onDraw;
  Viewport2D seen;

 private:
  std::string tag;
  // The fixture's list, shared by its probes so that their tags stand in draw order; no probe may
  // draw after it is gone.
  std::vector<std::string>& drawn;
};

// A filled square in the frame's background list, so draw order alone
// decides which one shows.
std::function<void()> square(float x, float y, float size, ImU32 colour) {
  // Captures by value, as the closure runs in a later frame, when these arguments are gone.
  return [=] { ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(x, y), ImVec2(x + size, y + size), colour); };
}

constexpr ImU32 kRed = IM_COL32(255, 0, 0, 255);
constexpr ImU32 kBlue = IM_COL32(0, 0, 255, 255);

class TwoDPassTest : public WindowedEngineTest {
 protected:
  std::shared_ptr<Probe2D> add(const std::string& tag, const std::string& level = "") {
    auto object = std::make_shared<Probe2D>(tag, drawn);
    object->setLevel(level);
    // The engine's list holds shared pointers, so a test may drop the returned one and the probe
    // is still drawn.
    engine->add2DObject(object.get(), nullptr);
    return object;
  }
  Ogre::ColourValue pixel(unsigned x, unsigned y) { return GlTestWindow::pixelOf(*engine->getWindow(), x, y); }

  std::vector<std::string> drawn;
};

bool isBlue(const Ogre::ColourValue& colour) { return colour.b > 0.9f && colour.r < 0.1f && colour.g < 0.1f; }

}  // namespace

// With "one" as the current level, "level two" drops out by its level and "hidden" by its zero
// visibility. An object with an empty level name is drawn whichever level is current.
TEST_F(TwoDPassTest, objectsAreDrawnInListOrderWhenVisibleAndOnTheCurrentLevel) {
  engine->addLevelIfNotExists("one");
  engine->addLevelIfNotExists("two");
  engine->setLevel("one");
  const auto everyLevel = add("every level");
  add("level two", "two");
  add("level one", "one");
  add("hidden")->setVisible(0.0f);
  add("last");

  renderFrame();
  EXPECT_EQ(drawn, (std::vector<std::string>{"every level", "level one", "last"}));
  const ZrvBase2D::Viewport2D& seen = everyLevel->seen;
  EXPECT_EQ(std::vector<float>({seen.left, seen.top, seen.width, seen.height}),
            (std::vector<float>{0, 0, 1920, 1080}))
      << "the window's viewport, taken right before drawing";
}

TEST_F(TwoDPassTest, showTwoDHidesObjectsInEditModeButNotDuringPlay) {
  struct Case {
    bool show2D;
    bool running;
    bool drawn;
  };
  add("object");
  // Objects are skipped only when show2D and running are both false, so the third case draws
  // although show2D is off.
  for (const Case c : {Case{true, false, true}, Case{false, false, false}, Case{false, true, true}}) {
    SCOPED_TRACE(testing::Message() << "show2D " << c.show2D << ", running " << c.running);
    drawn.clear();
    engine->show2D = c.show2D;
    engine->setRunning(c.running);
    renderFrame();
    EXPECT_EQ(drawn.size(), c.drawn ? 1u : 0u);
  }
  // The last case leaves the game running, so it is stopped before the fixture's teardown.
  engine->setRunning(false);
}

TEST_F(TwoDPassTest, anObjectAddedLaterCoversAnEarlierOne) {
  add("below")->onDraw = square(100, 100, 200, kRed);
  add("above")->onDraw = square(150, 150, 200, kBlue);
  // ImGui learns the display size from the first rendered frame.
  renderFrame();
  renderFrame();
  // The squares span 100 to 300 and 150 to 350 on both axes, so 200 lies in both and 120 only in
  // the red one.
  EXPECT_TRUE(isBlue(pixel(200, 200))) << "the overlap shows the later object";
  EXPECT_GT(pixel(120, 120).r, 0.9f) << "the earlier object outside the overlap";
}

TEST_F(TwoDPassTest, aFailingObjectIsLoggedAndTheObjectsAfterItStillDraw) {
  add("half a window")->onDraw = [] {
    // Leaves a window open: the pass must close it before ImGui sees the
    // frame end.
    ImGui::Begin("unfinished");
    throw std::runtime_error("boom");
  };
  // An int is no std::exception, so this takes the catch-all branch, which has no text to log.
  add("no message")->onDraw = [] { throw 42; };
  add("after")->onDraw = square(400, 400, 50, kBlue);

  renderFrame();
  // The second frame shows that the window left open in the first did not spoil the next one, so
  // each probe is noted twice.
  renderFrame();
  EXPECT_EQ(drawn, (std::vector<std::string>{"half a window", "no message", "after", "half a window", "no message",
                                              "after"}));
  EXPECT_TRUE(isBlue(pixel(420, 420)));
  EXPECT_TRUE(log.recorder().contains("Error in draw2DObjects item: boom"));
  EXPECT_TRUE(log.recorder().contains("Unknown error in draw2DObjects item"));
}

TEST_F(TwoDPassTest, aViewportWithoutOverlaysGetsNoImGuiFrame) {
  add("object");
  renderFrame();
  drawn.clear();
  // ImGui's NewFrame raises this counter, so an unchanged value means that no frame was opened.
  const int frames = ImGui::GetFrameCount();

  Ogre::Viewport* viewport = engine->getWindow()->getViewport(0);
  viewport->setOverlaysEnabled(false);
  engine->preViewportUpdate(Ogre::RenderTargetViewportEvent{viewport});
  // A null source is turned away before its overlay flag is read.
  engine->preViewportUpdate(Ogre::RenderTargetViewportEvent{nullptr});
  viewport->setOverlaysEnabled(true);
  EXPECT_TRUE(drawn.empty());
  EXPECT_EQ(ImGui::GetFrameCount(), frames);
}

TEST_F(TwoDPassTest, aFrameLeftOpenIsEndedBeforeThePassOpensItsOwn) {
  add("object");
  renderFrame();
  // Opens a frame that nothing here ends, while ImGui expects EndFrame or Render before the next
  // NewFrame. The count is taken afterwards, so the pass's own frame adds exactly one.
  Ogre::ImGuiOverlay::NewFrame();
  const int frames = ImGui::GetFrameCount();
  renderFrame();
  EXPECT_EQ(ImGui::GetFrameCount(), frames + 1);
  EXPECT_EQ(drawn.size(), 2u);
}

TEST_F(TwoDPassTest, theAgentsInputMarkersAreDrawnOverTheView) {
  engine->enableInputSimulation();
  std::string error;
  ASSERT_TRUE(engine->queueSyntheticClick(100, 100, OgreBites::BUTTON_LEFT, 1.0f, error)) << error;
  renderFrame();
  // The wait looks at red alone, which a white pixel would also pass; the green bound below rules
  // that out.
  ASSERT_TRUE(Testing::framesUntil([this] { renderFrame(); }, [this] { return pixel(100, 100).r > 0.6f; },
                                   std::chrono::seconds(10)))
      << "no marker at the click";
  const Ogre::ColourValue crosshair = pixel(100, 100);
  EXPECT_GT(crosshair.r, 0.6f) << "pink at the click";
  EXPECT_LT(crosshair.g, 0.3f);
}

TEST_F(TwoDPassTest, updateViewportTakesTheEventsViewportOrElseTheWholeWindow) {
  const auto object = add("object");
  Ogre::Viewport* inset = engine->getWindow()->addViewport(engine->getCamera(), 5, 0.25f, 0.5f, 0.5f, 0.5f);
  // A quarter of 1920 is 480 and half of 1080 is 540, and the size is half the window each way,
  // 960 by 540. The object keeps plain numbers, so they can be read after the viewport is removed.
  object->updateViewport(Ogre::RenderTargetViewportEvent{inset});
  engine->getWindow()->removeViewport(5);
  ZrvBase2D::Viewport2D got = object->current();
  EXPECT_EQ(std::vector<float>({got.left, got.top, got.width, got.height}), (std::vector<float>{480, 540, 960, 540}));

  object->updateViewport(Ogre::RenderTargetViewportEvent{nullptr});
  got = object->current();
  EXPECT_EQ(std::vector<float>({got.left, got.top, got.width, got.height}), (std::vector<float>{0, 0, 1920, 1080}));
}
