/*
 * Plays queued agent input frame by frame against a headless engine and checks what arrives on the
 * bus, in the key and mouse state, and in the on-screen markers. Events take two stages: the
 * playback's pump puts them on the engine's input queue, and deliverQueuedInput hands them on, so
 * many cases turn on which stage has run when a check or a reset comes. Recorders must exist
 * before the frames they observe. Some cases skip the playback, calling the engine's dispatch and
 * handler methods directly or going through its validating entry points and its own frame
 * callbacks.
 */
#include "engine/input/ZrvSyntheticInput.h"

#include "engine/core/EngineTestFixture.h"
#include "engine/input/BusRecorder.h"
#include "engine/input/ChainRecorder.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/input/ZrvMouseManager.h"

#include <OgreFrameListener.h>
#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Steps of 1/60 s make durations easy to count in frames: 0.5 s is 30 of them, 0.1 s is 6.
constexpr float kFrame60 = 1.0f / 60.0f;

// Fields not set here keep ZrvInputStep's defaults, among them the left button. The sequences
// below use op 0 to move, 1 and 2 for button down and up, 3 for key down, 5 to scroll and 6 to
// wait.
ZrvInputStep step(int op, int x = 0, int y = 0) {
  ZrvInputStep made;
  made.op = op;
  made.x = x;
  made.y = y;
  return made;
}

// A playback bound to a headless engine: every dispatch goes through the
// engine's handlers, the mouse manager and the bus.
class SyntheticInputTest : public HeadlessEngineTest {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    engine->addListenerToChain(&chain);
    // The playback is given a plain pointer to the fixture's engine, so it has to go before the
    // engine does; TearDown keeps that order.
    input = std::make_unique<ZrvSyntheticInput>(engine.get());
  }
  void TearDown() override {
    // This is unique_ptr's reset, which destroys the playback. The tests call input->reset(), the
    // playback's own method, which lets go of held input and leaves the object usable.
    input.reset();
    // The mouse manager is reached through a static getInstance, so a left button still down after
    // a failed assertion could carry over into the next test.
    ZrvMouseManager::getInstance()->setMouseButtonDown(OgreBites::BUTTON_LEFT, false);
    HeadlessEngineTest::TearDown();
  }

  // One frame: the playback queues its events, and the engine's input
  // queue delivers the frame's share of them.
  void pump(float seconds) {
    // Queueing before delivering lets a test see a frame's events right after the call. Calling
    // input->pump alone leaves them on the engine's queue, which the reset tests use to stop
    // between the two stages.
    input->pump(seconds);
    engine->deliverQueuedInput();
  }
  // Pumps frames of `seconds` until the queue is done; returns the count.
  int playOut(float seconds = kFrame60) {
    int frames = 0;
    // The cap turns a queue that never empties into a failed expectation instead of a hang.
    while (input->isActive() && frames < 1000) {
      pump(seconds);
      ++frames;
    }
    // What the last frame queued arrives with the next.
    engine->deliverQueuedInput();
    return frames;
  }

  // Holds key events as text, such as "keyPressed 83 mod 192", in the order the engine's listener
  // chain passes them on.
  ChainRecorder chain;
  std::unique_ptr<ZrvSyntheticInput> input;
};

}  // namespace

TEST_F(SyntheticInputTest, aHalfSecondDragAtSixtyFramesPassesAboutThirtyPointsAndEndsOnTheTarget) {
  BusRecorder bus{ZrvEventEnum::MouseMoved, ZrvEventEnum::MousePressed, ZrvEventEnum::MouseReleased};
  input->queueDrag(0, 0, 300, 150, OgreBites::BUTTON_LEFT, 0.5f);
  playOut();

  // The shortest valid drag has four events: the move to the start, the press, one move and the
  // release. The checks below index from both ends and rely on that many.
  ASSERT_GE(bus.entries.size(), 4u);
  EXPECT_EQ(bus.entries[0].type, ZrvEventEnum::MouseMoved) << "to the start point";
  EXPECT_EQ(bus.entries[1].type, ZrvEventEnum::MousePressed);
  EXPECT_EQ(bus.entries[1].x, 0);
  const auto& release = bus.entries.back();
  EXPECT_EQ(release.type, ZrvEventEnum::MouseReleased);
  EXPECT_EQ(release.x, 300);
  EXPECT_EQ(release.y, 150);
  const auto& last = bus.entries[bus.entries.size() - 2];
  EXPECT_EQ(last.type, ZrvEventEnum::MouseMoved);
  EXPECT_EQ(last.x, 300) << "lands exactly on the end point before the release";
  EXPECT_EQ(last.y, 150);

  // Leaves out the move to the start point. Half a second at 1/60 s a frame gives 30 points, and
  // the margin of one allows for rounding when the frame times are added up.
  const int points = bus.count(ZrvEventEnum::MouseMoved) - 1;
  EXPECT_GE(points, 29);
  EXPECT_LE(points, 31);
  int previousX = 0;
  // Skips the opening move and the press, and stops short of the release. With 300 pixels over
  // about 30 frames each step is near 10, and the relative motion must equal the difference
  // between neighbouring points, so no distance is lost or counted twice.
  for (size_t i = 2; i + 1 < bus.entries.size(); ++i) {
    EXPECT_EQ(bus.entries[i].type, ZrvEventEnum::MouseMoved);
    EXPECT_GE(bus.entries[i].x, previousX) << "moves toward the target";
    EXPECT_EQ(bus.entries[i].mx, bus.entries[i].x - previousX) << "relative motion from the last point";
    previousX = bus.entries[i].x;
  }
}

TEST_F(SyntheticInputTest, aClickWithoutHoldPressesAndReleasesInTwoFramesAtOnePoint) {
  BusRecorder bus{ZrvEventEnum::MouseMoved, ZrvEventEnum::MousePressed, ZrvEventEnum::MouseReleased};
  input->queueClick(120, 45, OgreBites::BUTTON_RIGHT, 0.0f);
  // The frame that starts the click queues both the move and the press, but the press is held back
  // until the next delivery.
  pump(kFrame60);
  EXPECT_EQ(bus.types(), std::vector<ZrvEventEnum>{ZrvEventEnum::MouseMoved})
      << "the pointer rests on the point a frame before it presses, as a user's does";
  bus.entries.clear();
  pump(kFrame60);
  EXPECT_EQ(bus.types(), std::vector<ZrvEventEnum>{ZrvEventEnum::MousePressed});
  EXPECT_TRUE(ZrvMouseManager::getInstance()->isMouseButtonDown(OgreBites::BUTTON_RIGHT));
  // The recorder was cleared after the move, so it now holds the press at index 0 and the release
  // at index 1. The release was queued in the second frame and needs this third one to arrive.
  pump(kFrame60);
  EXPECT_EQ(bus.types(), (std::vector<ZrvEventEnum>{ZrvEventEnum::MousePressed, ZrvEventEnum::MouseReleased}));
  EXPECT_EQ(bus.entries[1].x, 120);
  EXPECT_EQ(bus.entries[1].y, 45);
  EXPECT_EQ(bus.entries[1].button, OgreBites::BUTTON_RIGHT);
  EXPECT_FALSE(input->isActive());
  // The marker outlives the action that made it: only 0.05 s have been pumped, well within its 2
  // s.
  ASSERT_EQ(input->getMarkers().size(), 1u);
  EXPECT_EQ(input->getMarkers()[0].label, "click 120,45");
}

TEST_F(SyntheticInputTest, ctrlSPressesInOrderWithTheCtrlMaskAndReleasesInReverse) {
  BusRecorder bus{ZrvEventEnum::KeyPressed, ZrvEventEnum::KeyReleased};
  input->queueKeys({"Ctrl", "S"}, 0.1f);
  pump(kFrame60);
  ASSERT_EQ(input->getMarkers().size(), 1u);
  EXPECT_EQ(input->getMarkers()[0].label, "Ctrl+S");
  EXPECT_EQ(input->getMarkers()[0].kind, ZrvSyntheticInput::KeyPress) << "a banner";
  EXPECT_TRUE(engine->getKeyboard()->isCtrlKeyDown());
  EXPECT_TRUE(engine->getKeyboard()->isKeyDown("S"));
  // The starting frame does not count toward the hold, so this brings it to 0.05 s and the next
  // pump to the full 0.1 s, which lets both keys go in one frame.
  pump(0.05f);
  EXPECT_EQ(bus.count(ZrvEventEnum::KeyReleased), 0) << "held for 0.1 s";
  pump(0.05f);
  ASSERT_EQ(bus.entries.size(), 4u);
  // The number after the event name is the key, and the one after "mod" is the modifier mask.
  // Ctrl's mask is on its own press as well as on S's, while both releases carry 0.
  EXPECT_EQ(chain.seen, (std::vector<std::string>{"keyPressed 192 mod 192", "keyPressed 83 mod 192",
                                                  "keyReleased 83 mod 0", "keyReleased 192 mod 0"}));
  EXPECT_FALSE(engine->getKeyboard()->isCtrlKeyDown());
}

TEST_F(SyntheticInputTest, aSequenceMovesWithTheButtonHeldAndShowsADragLine) {
  BusRecorder bus{ZrvEventEnum::MousePressed, ZrvEventEnum::MouseReleased, ZrvEventEnum::MouseMoved};
  ZrvInputStep move1 = step(0, 10, 10);
  ZrvInputStep down = step(1);
  ZrvInputStep move2 = step(0, 50, 30);
  move2.seconds = 0.1f;
  ZrvInputStep up = step(2);
  input->queueSequence({move1, down, move2, up});
  // Each action takes at least two frames, so six get past move1 and down and into move2. Its 0.1
  // s needs six counted frames of its own, so the pointer is still on the way from 10,10 to 50,30.
  for (int frame = 0; frame < 6; ++frame) pump(kFrame60);
  EXPECT_TRUE(ZrvMouseManager::getInstance()->isMouseButtonDown(OgreBites::BUTTON_LEFT));
  EXPECT_TRUE(input->isPointerMarkerVisible());
  // No drag action was queued: a move made while a button is held is shown as one, with a line
  // from where the move set out to where the pointer is now.
  EXPECT_EQ(input->getPointerMarker().kind, ZrvSyntheticInput::Drag);
  EXPECT_EQ(input->getPointerMarker().label, "drag");
  EXPECT_EQ(input->getPointerMarker().startX, 10.0f);
  EXPECT_GT(input->getPointerMarker().endX, 10.0f);
  playOut();
  EXPECT_FALSE(ZrvMouseManager::getInstance()->isMouseButtonDown(OgreBites::BUTTON_LEFT));
  ASSERT_EQ(bus.count(ZrvEventEnum::MouseReleased), 1);
  EXPECT_EQ(bus.entries.back().type, ZrvEventEnum::MouseReleased);
  // The up step carries 0,0, so a release at 50,30 shows that its own coordinates are not used.
  EXPECT_EQ(bus.entries.back().x, 50) << "up acts at the cursor";
  EXPECT_EQ(bus.entries.back().y, 30);
}

TEST_F(SyntheticInputTest, aSequenceScrollWithXZeroKeepsTheCursorsX) {
  BusRecorder bus{ZrvEventEnum::MouseWheel};
  ZrvInputStep move = step(0, 120, 80);
  // An x of 0 in a scroll step counts as not given, so the cursor's 120 from the move stands,
  // while the y of 50 replaces the cursor's 80.
  ZrvInputStep scroll = step(5, 0, 50);
  scroll.amount = 1.0f;
  input->queueSequence({move, scroll});
  playOut();
  ASSERT_EQ(bus.entries.size(), 1u);
  EXPECT_EQ(bus.entries[0].x, 120);
  EXPECT_EQ(bus.entries[0].y, 50);
  EXPECT_EQ(bus.entries[0].my, 1);
}

TEST_F(SyntheticInputTest, wheelAmountsAreRoundedForTheGame) {
  BusRecorder bus{ZrvEventEnum::MouseWheel, ZrvEventEnum::MouseMoved};
  // Goes straight to the engine's dispatch, without playback or queue. The pointer move comes
  // first, so the wheel event is at index 1, with 2.4 rounded to 2.
  engine->dispatchSyntheticMouseWheel(5, 6, 2.4f);
  EXPECT_EQ(bus.types(), (std::vector<ZrvEventEnum>{ZrvEventEnum::MouseMoved, ZrvEventEnum::MouseWheel}));
  EXPECT_EQ(bus.entries[1].my, 2);
  bus.entries.clear();
  // Rounds to 0, and a wheel event of 0 is not sent at all, though the pointer still moves.
  engine->dispatchSyntheticMouseWheel(5, 6, -0.4f);
  EXPECT_EQ(bus.types(), std::vector<ZrvEventEnum>{ZrvEventEnum::MouseMoved}) << "nothing after the pointer move";
  engine->dispatchSyntheticMouseWheel(5, 6, -2.5f);
  EXPECT_EQ(bus.entries.back().my, -3) << "halves away from zero";
}

TEST_F(SyntheticInputTest, stoppingReleasesHeldKeysAndButtons) {
  BusRecorder bus{ZrvEventEnum::KeyReleased, ZrvEventEnum::MouseReleased};
  ZrvInputStep shift = step(3);
  shift.key = "Shift";
  ZrvInputStep down = step(1);
  // The long wait keeps the sequence playing, so the key and the button are still held when the
  // reset comes and only the reset can let them go.
  ZrvInputStep wait = step(6);
  wait.seconds = 10.0f;
  input->queueSequence({shift, down, wait});
  for (int frame = 0; frame < 6; ++frame) pump(kFrame60);
  ASSERT_TRUE(engine->getKeyboard()->isShiftKeyDown());
  ASSERT_TRUE(ZrvMouseManager::getInstance()->isMouseButtonDown(OgreBites::BUTTON_LEFT));
  // The releases go out within this call; no frame is pumped between it and the checks.
  input->reset();
  EXPECT_FALSE(engine->getKeyboard()->isShiftKeyDown());
  EXPECT_FALSE(ZrvMouseManager::getInstance()->isMouseButtonDown(OgreBites::BUTTON_LEFT));
  EXPECT_EQ(bus.count(ZrvEventEnum::KeyReleased), 1);
  EXPECT_EQ(bus.count(ZrvEventEnum::MouseReleased), 1);
  EXPECT_FALSE(input->isActive());
  EXPECT_TRUE(input->getMarkers().empty());
  EXPECT_FALSE(input->isPointerMarkerVisible());
}

TEST_F(SyntheticInputTest, stoppingMidDragReleasesTheButtonWhereThePointerIs) {
  BusRecorder bus{ZrvEventEnum::MouseReleased};
  input->queueDrag(0, 0, 100, 0, OgreBites::BUTTON_LEFT, 1.0f);
  // The first frame only starts the drag. The other two count 0.25 s each, half of the 1 s, which
  // puts the pointer at x 50 of 100, and the release must land there rather than on the target.
  for (int frame = 0; frame < 3; ++frame) pump(0.25f);
  input->reset();
  ASSERT_EQ(bus.entries.size(), 1u);
  EXPECT_EQ(bus.entries[0].x, 50);
}

TEST_F(SyntheticInputTest, aReleaseQueuedAsAnActionFinishesSurvivesAReset) {
  BusRecorder bus{ZrvEventEnum::KeyReleased, ZrvEventEnum::MouseReleased};
  input->queueKeys({"Ctrl", "S"}, 0.0f);
  input->queueClick(10, 10, OgreBites::BUTTON_LEFT, 0.0f);
  pump(kFrame60);
  ASSERT_TRUE(engine->getKeyboard()->isCtrlKeyDown());
  // The keys' action finishes and its releases wait for the next frame's
  // start; a stop comes first.
  input->pump(kFrame60);
  // The action is over, so its releases exist only as events on the input queue. A reset that just
  // dropped those events would leave Ctrl and S down for good.
  input->reset();
  EXPECT_FALSE(engine->getKeyboard()->isCtrlKeyDown());
  EXPECT_FALSE(engine->getKeyboard()->isKeyDown("S"));
  EXPECT_EQ(bus.count(ZrvEventEnum::KeyReleased), 2);

  input->queueClick(10, 10, OgreBites::BUTTON_LEFT, 0.0f);
  // The pointer gets there, then the press goes out as the click finishes
  // and queues its release.
  pump(kFrame60);
  pump(kFrame60);
  ASSERT_TRUE(ZrvMouseManager::getInstance()->isMouseButtonDown(OgreBites::BUTTON_LEFT));
  // The action queue is already empty while the button is still down, so isActive alone does not
  // tell whether a reset has something to release.
  ASSERT_FALSE(input->isActive());
  input->reset();
  EXPECT_FALSE(ZrvMouseManager::getInstance()->isMouseButtonDown(OgreBites::BUTTON_LEFT));
  // One release in all: the first click was dropped by the earlier reset before its press arrived,
  // so it adds none.
  EXPECT_EQ(bus.count(ZrvEventEnum::MouseReleased), 1);
  EXPECT_TRUE(engine->getInputQueue().empty());
}

TEST_F(SyntheticInputTest, aPressStillQueuedAtAResetGoesWithItsRelease) {
  BusRecorder bus{ZrvEventEnum::KeyPressed, ZrvEventEnum::KeyReleased, ZrvEventEnum::MousePressed,
                  ZrvEventEnum::MouseReleased};
  input->queueClick(10, 10, OgreBites::BUTTON_LEFT, 1.0f);
  // Only the first stage runs, so the click's press is on the input queue and has not reached the
  // game.
  input->pump(kFrame60);
  OgreBites::Event user{};
  user.key.type = OgreBites::KEYDOWN;
  user.key.keysym.sym = 'q';
  // Puts a user's event among the agent's, to show that the reset picks events by their source
  // instead of emptying the queue.
  engine->getInputQueue().push(user);
  input->reset();
  EXPECT_TRUE(bus.entries.empty()) << "neither the press nor its release went out";
  EXPECT_FALSE(ZrvMouseManager::getInstance()->isMouseButtonDown(OgreBites::BUTTON_LEFT));
  EXPECT_EQ(engine->getInputQueue().size(), 1u) << "the user's key stays";
}

namespace {

// A press or release on the bus, as "press 1 at 10,10".
std::vector<std::string> clicksOf(const BusRecorder& bus) {
  std::vector<std::string> seen;
  for (const BusRecorder::Entry& entry : bus.entries) {
    // Everything that is not a press is written as a release, so the recorder passed in must
    // listen to those two types only.
    seen.push_back(std::string(entry.type == ZrvEventEnum::MousePressed ? "press " : "release ") +
                   std::to_string(entry.button) + " at " + std::to_string(entry.x) + "," + std::to_string(entry.y));
  }
  return seen;
}

}  // namespace

// The user's click meets a button an agent holds: it waits while the
// agent's input plays, takes the pointer back once that has played out,
// and lands where the user points.
TEST_F(SyntheticInputTest, theUsersClickLandsWhereTheUserPointsAfterTheAgentsButtonIsLetGo) {
  ZrvInputStep rightDown = step(1);
  rightDown.button = OgreBites::BUTTON_RIGHT;
  ZrvInputStep rightUp = step(2);
  rightUp.button = OgreBites::BUTTON_RIGHT;
  // One way for the agent to have the left button down. The queue lambdas capture the steps above
  // by reference, and agents lists the button events expected ahead of the user's own.
  struct Case {
    const char* what;
    std::function<void()> queue;
    std::vector<std::string> agents;
    // Whether the agent's input still plays when the user clicks.
    bool playing;
  };
  // Buttons left held are let go in press order at the agent's pointer, 10,10. An up for a button
  // that was not pressed still sends its release and leaves the left one held. The click and the
  // drag end by their own action, so the drag's release comes at 60,10.
  const Case cases[] = {
      {"a sequence that ends with its button held", [&] { input->queueSequence({step(0, 10, 10), step(1)}); },
       {"press 1 at 10,10", "release 1 at 10,10"}, false},
      {"a sequence whose up lets go of another button",
       [&] { input->queueSequence({step(0, 10, 10), step(1), rightUp}); },
       {"press 1 at 10,10", "release 3 at 10,10", "release 1 at 10,10"}, false},
      {"a sequence that ends with two buttons held",
       [&] { input->queueSequence({step(0, 10, 10), step(1), rightDown}); },
       {"press 1 at 10,10", "press 3 at 10,10", "release 1 at 10,10", "release 3 at 10,10"}, false},
      {"a click held for a second", [&] { input->queueClick(10, 10, OgreBites::BUTTON_LEFT, 1.0f); },
       {"press 1 at 10,10", "release 1 at 10,10"}, true},
      {"a drag of a second", [&] { input->queueDrag(10, 10, 60, 10, OgreBites::BUTTON_LEFT, 1.0f); },
       {"press 1 at 10,10", "release 1 at 60,10"}, true},
  };
  ZrvMouseManager& mouse = *ZrvMouseManager::getInstance();
  ZrvInputQueue& queue = engine->getInputQueue();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BusRecorder bus{ZrvEventEnum::MousePressed, ZrvEventEnum::MouseReleased};
    c.queue();
    // Six frames play out the longest sequence, three actions of two frames each, but cover only a
    // tenth of the click's or drag's second.
    for (int frame = 0; frame < 6; ++frame) pump(kFrame60);
    ASSERT_TRUE(mouse.isMouseButtonDown(OgreBites::BUTTON_LEFT)) << "the agent holds the button";
    // Both stages have to be asked: the playback may be done while its last events still wait on
    // the input queue.
    ASSERT_EQ(input->isActive() || queue.hasAgentEvents(), c.playing);
    // The user's click, as the window hands it over.
    OgreBites::Event motion{};
    motion.motion.type = OgreBites::MOUSEMOTION;
    motion.motion.x = 300;
    motion.motion.y = 200;
    // The motion goes in ahead of the buttons, so the pointer is at 300,200 before the user's
    // press.
    queue.push(motion);
    for (bool down : {true, false}) {
      OgreBites::Event button{};
      button.button.type = down ? OgreBites::MOUSEBUTTONDOWN : OgreBites::MOUSEBUTTONUP;
      button.button.button = OgreBites::BUTTON_LEFT;
      button.button.x = 300;
      button.button.y = 200;
      queue.push(button);
    }
    int frames = 0;
    // Runs until the playback, the input queue and the user's mouse events it holds back are all
    // done; checking fewer could stop before the user's click has landed.
    while ((input->isActive() || !queue.empty() || queue.holdsUsersMouse()) && frames < 1000) {
      pump(kFrame60);
      ++frames;
    }
    std::vector<std::string> expected = c.agents;
    expected.insert(expected.end(), {"press 1 at 300,200", "release 1 at 300,200"});
    EXPECT_EQ(clicksOf(bus), expected);
    // The bound fits only the cases with nothing left to play. The other two first need the rest
    // of their second, more than fifty frames.
    if (!c.playing) {
      EXPECT_LE(frames, 5) << "the user's mouse takes the pointer back at once";
    }
    EXPECT_FALSE(mouse.isMouseButtonDown(OgreBites::BUTTON_LEFT));
    // What the agent held is let go for good: a stop sends nothing more.
    input->reset();
    EXPECT_EQ(bus.entries.size(), expected.size());
  }
}

TEST_F(SyntheticInputTest, theUsersOwnPressEndsTheAgentsFramesWithTheFrameItLandsIn) {
  engine->dispatchSyntheticMouseButton(3, 3, OgreBites::BUTTON_LEFT, true);
  engine->dispatchSyntheticMouseButton(3, 3, OgreBites::BUTTON_LEFT, false);
  ASSERT_EQ(engine->syntheticInputFrames, 4);
  OgreBites::MouseButtonEvent press{};
  press.type = OgreBites::MOUSEBUTTONDOWN;
  press.button = OgreBites::BUTTON_LEFT;
  engine->mousePressed(press);
  // The user's press cuts the count from 4 to 1 instead of 0, and the frame's end takes off the
  // last one.
  EXPECT_EQ(engine->syntheticInputFrames, 1) << "an agent's key of the same frame still counts as the agent's";
  Ogre::FrameEvent frame{0.0f, kFrame60};
  engine->frameRenderingQueued(frame);
  EXPECT_EQ(engine->syntheticInputFrames, 0);
  OgreBites::MouseButtonEvent release = press;
  release.type = OgreBites::MOUSEBUTTONUP;
  engine->mouseReleased(release);
}

TEST_F(SyntheticInputTest, markersFadeAndThePointerMarkerHidesAfterThreeIdleSeconds) {
  input->queueClick(1, 1, OgreBites::BUTTON_LEFT, 0.0f);
  pump(0.5f);
  pump(0.5f);
  EXPECT_EQ(input->getMarkers().size(), 1u);
  EXPECT_TRUE(input->isPointerMarkerVisible());
  // Counted from the frame that started the click, 1.5 s have passed here and 2.5 s after the next
  // pump, either side of the marker's 2 s. The pointer marker goes by idle time instead, so it
  // stays until the last pump.
  pump(1.0f);
  EXPECT_EQ(input->getMarkers().size(), 1u);
  pump(1.0f);
  EXPECT_TRUE(input->getMarkers().empty()) << "2 s after it was made";
  EXPECT_TRUE(input->isPointerMarkerVisible());
  pump(1.0f);
  EXPECT_FALSE(input->isPointerMarkerVisible()) << "3 s with nothing queued";
}

TEST_F(SyntheticInputTest, keysButtonsAndWheelsMarkInputAsAgentDrivenButMovesDoNot) {
  engine->dispatchSyntheticMouseMove(3, 3, 0, 0);
  EXPECT_EQ(engine->syntheticInputFrames, 0);
  engine->dispatchSyntheticKey(65, 0, true);
  EXPECT_EQ(engine->syntheticInputFrames, 4);
  engine->dispatchSyntheticKey(65, 0, false);
  Ogre::FrameEvent frame{0.0f, kFrame60};
  engine->frameRenderingQueued(frame);
  EXPECT_EQ(engine->syntheticInputFrames, 3);
  engine->dispatchSyntheticMouseButton(3, 3, OgreBites::BUTTON_LEFT, true);
  engine->dispatchSyntheticMouseButton(3, 3, OgreBites::BUTTON_LEFT, false);
  // A new input sets the count back to 4 rather than adding to the 3 that were left.
  EXPECT_EQ(engine->syntheticInputFrames, 4);
}

TEST_F(SyntheticInputTest, theEngineRefusesWhatCannotBePlayed) {
  std::string error;
  // Has to run before enableInputSimulation: until then even a valid click is turned down.
  EXPECT_FALSE(engine->queueSyntheticClick(1, 1, OgreBites::BUTTON_LEFT, 0, error));
  EXPECT_EQ(error, "Synthetic input is unavailable.");

  engine->enableInputSimulation();
  // The sequence case puts this after a valid move, so it also shows that one bad step refuses the
  // whole sequence and the move is not queued.
  ZrvInputStep badKey = step(4);
  badKey.key = "Hyper";
  ZrvInputStep move = step(0, 1, 1);
  struct Case {
    const char* name;
    std::function<bool(std::string&)> queue;
    const char* message;
  } cases[] = {
      {"zero scroll", [&](std::string& e) { return engine->queueSyntheticScroll(1, 1, 0.0f, e); },
       "Provide a non-zero scroll amount."},
      {"empty text", [&](std::string& e) { return engine->queueSyntheticText("", true, e); }, "Provide text to type."},
      {"no steps", [&](std::string& e) { return engine->queueSyntheticSequence({}, e); }, "Provide at least one step."},
      {"unknown key step", [&](std::string& e) { return engine->queueSyntheticSequence({move, badKey}, e); },
       "Unknown key name: Hyper"},
      {"no keys", [&](std::string& e) { return engine->queueSyntheticKeys({}, 0.1f, e); },
       "Provide at least one key name."},
      {"unknown key", [&](std::string& e) { return engine->queueSyntheticKeys({"Ctrl", "Nope", "Bad"}, 0.1f, e); },
       "Unknown key name: Nope"},
  };
  for (const Case& c : cases) {
    // Without this, a refusal that set no message would be compared with the previous case's text.
    error.clear();
    EXPECT_FALSE(c.queue(error)) << c.name;
    EXPECT_EQ(error, c.message) << c.name;
    EXPECT_FALSE(engine->isSyntheticInputActive()) << c.name << ": nothing queued";
  }
}

TEST_F(SyntheticInputTest, theEnginesFrameStepPlaysTheQueue) {
  engine->enableInputSimulation();
  std::string error;
  // Uses the engine's own playback, not the fixture's input object, which stays idle here.
  ASSERT_TRUE(engine->queueSyntheticKeys({"A"}, 0.0f, error)) << error;
  EXPECT_TRUE(engine->isSyntheticInputActive());
  const Ogre::FrameEvent frame{0.0f, kFrame60};
  // The frame's start delivers what the previous frame's step queued.
  const auto step = [&] {
    engine->frameStarted(frame);
    engine->frameRenderingQueued(frame);
  };
  step();
  EXPECT_FALSE(engine->getKeyboard()->isKeyDown("A")) << "queued, not yet delivered";
  step();
  EXPECT_TRUE(engine->getKeyboard()->isKeyDown("A"));
  EXPECT_TRUE(engine->isSyntheticInputActive()) << "the action is done, its release still queued";
  step();
  EXPECT_FALSE(engine->getKeyboard()->isKeyDown("A"));
  EXPECT_FALSE(engine->isSyntheticInputActive());
}

TEST_F(SyntheticInputTest, typingShowsWhatIsTyped) {
  input->queueText("hello", true);
  // Typing takes few enough frames that its marker is still alive when the queue is done.
  playOut();
  ASSERT_EQ(input->getMarkers().size(), 1u);
  EXPECT_EQ(input->getMarkers()[0].label, "type: hello");
  EXPECT_EQ(input->getMarkers()[0].kind, ZrvSyntheticInput::Text);
}
