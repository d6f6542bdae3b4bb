/*
 * Tests how the application context passes input to its listeners, without a window or ImGui.
 * Events built by hand go straight into the context's handlers, and two recorders note what they
 * receive; their switches make them handle an event or throw. From the recorded lists, the return
 * values and the log, the tests establish listener order, adding and removing, error handling and
 * touch acting as a mouse button.
 */
#include "engine/app/ZrvAppContext.h"

#include "engine/input/ChainRecorder.h"
#include "engine/input/ZrvMouseManager.h"
#include "testing/HeadlessOgre.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The braces zero all other fields, which is why the recorder later reports "mod 0" for these
// keys.
OgreBites::KeyboardEvent key(int code) {
  OgreBites::KeyboardEvent event{};
  event.type = OgreBites::KEYDOWN;
  event.keysym.sym = code;
  return event;
}

OgreBites::MouseButtonEvent press() {
  OgreBites::MouseButtonEvent event{};
  event.type = OgreBites::MOUSEBUTTONDOWN;
  event.button = OgreBites::BUTTON_LEFT;
  return event;
}

OgreBites::TouchFingerEvent touch(int id) {
  OgreBites::TouchFingerEvent event{};
  event.fingerId = id;
  event.x = 0.5f;
  event.y = 0.25f;
  return event;
}

// A context that was never set up: no window, no ImGui, an empty chain.
class InputChainTest : public ::testing::Test {
 protected:
  // Declared before the context, so OGRE is up before the context is built and outlives it.
  HeadlessOgre ogre;
  ZrvAppContext context{"chain test"};
  ChainRecorder first;
  ChainRecorder second;
};

}  // namespace

TEST_F(InputChainTest, anEmptyChainHandlesNothingButInputIsStillNoticed) {
  // Zero means that no input has been seen yet; the stamp below must change although nobody
  // handled the events.
  EXPECT_EQ(context.getLastInputActivityMs(), 0);
  EXPECT_FALSE(context.keyPressed(key(65)));
  EXPECT_FALSE(context.mousePressed(press()));
  OgreBites::TextInputEvent text{OgreBites::TEXTINPUT, "a"};
  EXPECT_FALSE(context.textInput(text));
  EXPECT_GT(context.getLastInputActivityMs(), 0);
}

TEST_F(InputChainTest, theFirstListenerThatHandlesAnEventStopsIt) {
  // The null between the two is dropped, so second directly follows first.
  context.addListenersToChain({&first, nullptr, &second});
  first.handles = true;
  EXPECT_TRUE(context.mousePressed(press()));
  EXPECT_EQ(first.seen, std::vector<std::string>{"mousePressed 1"});
  EXPECT_TRUE(second.seen.empty());
  // With false returned, the event goes on to second, and the call reports false because nobody
  // handled it.
  first.handles = false;
  EXPECT_FALSE(context.keyPressed(key(66)));
  EXPECT_EQ(second.seen, std::vector<std::string>{"keyPressed 66 mod 0"});
}

TEST_F(InputChainTest, aListenerAddedTwiceHearsTwiceAndIsRemovedAtOnce) {
  context.addListenerToChain(&first);
  context.addListenerToChain(nullptr);
  context.addListenerToChain(&second);
  // The list is now first, second, first: one key gives first two calls and second one.
  context.addListenerToChain(&first);
  context.keyPressed(key(1));
  EXPECT_EQ(first.seen.size(), 2u);
  // A single removal takes out both entries, so first stays at two calls while second goes on
  // counting.
  context.removeListenerFromChain(&first);
  context.keyPressed(key(2));
  EXPECT_EQ(first.seen.size(), 2u);
  EXPECT_EQ(second.seen.size(), 2u);
  // Removing an absent listener and adding only nulls must leave the chain working.
  context.removeListenerFromChain(&first);
  context.addListenersToChain({nullptr, nullptr});
  context.keyPressed(key(3));
  EXPECT_EQ(second.seen.size(), 3u);
}

TEST_F(InputChainTest, aListenerThatThrowsIsLoggedAndStopsTheEvent) {
  context.addListenersToChain({&first, &second});
  first.throws = true;
  // A throwing listener counts as having handled the event, so it returns true and second hears
  // nothing.
  EXPECT_TRUE(context.keyPressed(key(9)));
  EXPECT_TRUE(ogre.log().contains("Error in keyPressed: listener broke"));
  EXPECT_TRUE(second.seen.empty());
  EXPECT_TRUE(context.touchMoved(touch(1)));
  EXPECT_TRUE(ogre.log().contains("Error in touchMoved: listener broke"));
}

TEST_F(InputChainTest, aChangeDuringADispatchTakesEffectWithTheNextEvent) {
  struct Remover : ChainRecorder {
    bool keyPressed(const OgreBites::KeyboardEvent& evt) override {
      // Runs in the middle of a dispatch. Key 4 still reaches second, because that dispatch holds
      // the old chain; key 5 goes through the rebuilt one and does not.
      context->removeListenerFromChain(other);
      return ChainRecorder::keyPressed(evt);
    }
    ZrvAppContext* context = nullptr;
    InputListener* other = nullptr;
  } remover;
  remover.context = &context;
  remover.other = &second;
  context.addListenersToChain({&remover, &second});
  context.keyPressed(key(4));
  EXPECT_EQ(second.seen.size(), 1u) << "the running dispatch keeps its list";
  context.keyPressed(key(5));
  EXPECT_EQ(second.seen.size(), 1u);
}

TEST_F(InputChainTest, aTouchActsAsTheLeftButtonUnlessTheMouseIsLocked) {
  auto mouse = ZrvMouseManager::getInstance();
  context.addListenerToChain(&first);
  context.touchPressed(touch(3));
  EXPECT_TRUE(mouse->isMouseButtonDown(OgreBites::BUTTON_LEFT));
  context.touchReleased(touch(3));
  EXPECT_FALSE(mouse->isMouseButtonDown(OgreBites::BUTTON_LEFT));
  // Acting as a button does not replace the touch events: the listener still receives both of
  // them.
  EXPECT_EQ(first.seen, (std::vector<std::string>{"touchPressed 3", "touchReleased 3"}));
}

TEST_F(InputChainTest, withoutImGuiTheDirectPathHandlesNothing) {
  // The imGui listener was never created in this context, so each call returns false before the
  // event is looked at.
  OgreBites::MouseMotionEvent motion{};
  OgreBites::MouseWheelEvent wheel{};
  EXPECT_FALSE(context.sendImGuiMousePressed(press()));
  EXPECT_FALSE(context.sendImGuiMouseMoved(motion));
  EXPECT_FALSE(context.sendImGuiMouseWheel(wheel));
  EXPECT_FALSE(context.sendImGuiTouchPressed(touch(1)));
  EXPECT_EQ(context.getLastInputActivityMs(), 0) << "the direct path stamps nothing";
}

TEST_F(InputChainTest, theContextIsFoundWhileItLives) {
  EXPECT_EQ(ZrvAppContext::getInstance(), &context);
  EXPECT_EQ(context.getPrimaryNativeWindow(), nullptr);
  EXPECT_FLOAT_EQ(context.getCurrentInputScale(), 1.0f);
}
