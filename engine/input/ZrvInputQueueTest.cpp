/*
 * Pushes scripted events into a queue and compares what takeFrame hands out, frame by frame, with
 * lists of short names. Small builders make the events, name turns a delivered entry into text,
 * and frames and sourcedFrames drain a queue so that the table tests check both grouping and
 * order. The other tests call takeFrame or takeAgentEvents by hand where the moment of a push
 * matters or where a field that name leaves out is checked. Each case starts with a fresh queue,
 * because held buttons and the pointer's last mover carry over from one frame to the next.
 */
#include "engine/input/ZrvInputQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorvane3D;

namespace {

OgreBites::Event keyEvent(int code, bool down, unsigned short mod = 0) {
  OgreBites::Event event{};
  // The type is written through the member of the event's own kind; the queue reads it back as
  // event.type.
  event.key.type = down ? OgreBites::KEYDOWN : OgreBites::KEYUP;
  event.key.keysym.sym = code;
  event.key.keysym.mod = mod;
  return event;
}

// x counts when a user's press follows an agent's move: the queue copies it into the motion that
// brings the pointer back.
OgreBites::Event buttonEvent(int button, bool down, int x = 0) {
  OgreBites::Event event{};
  event.button.type = down ? OgreBites::MOUSEBUTTONDOWN : OgreBites::MOUSEBUTTONUP;
  event.button.button = static_cast<unsigned char>(button);
  event.button.x = x;
  return event;
}

OgreBites::Event moveEvent(int x) {
  OgreBites::Event event{};
  event.motion.type = OgreBites::MOUSEMOTION;
  event.motion.x = x;
  return event;
}

OgreBites::Event wheelEvent() {
  OgreBites::Event event{};
  event.wheel.type = OgreBites::MOUSEWHEEL;
  event.wheel.y = 1;
  return event;
}

OgreBites::Event textEvent(const char* chars) {
  OgreBites::Event event{};
  event.text.type = OgreBites::TEXTINPUT;
  event.text.chars = chars;
  return event;
}

// Takes only entries already handed out: a text event's chars stay null inside the queue and are
// set by takeFrame or takeAgentEvents, and a null pointer must not be appended to a string.
std::string name(const ZrvInputEvent& entry) {
  const OgreBites::Event& e = entry.event;
  switch (e.type) {
    case OgreBites::KEYDOWN: return "down " + std::to_string(e.key.keysym.sym);
    case OgreBites::KEYUP: return "up " + std::to_string(e.key.keysym.sym);
    case OgreBites::MOUSEBUTTONDOWN: return "press " + std::to_string(e.button.button);
    case OgreBites::MOUSEBUTTONUP: return "release " + std::to_string(e.button.button);
    case OgreBites::MOUSEMOTION: return "move " + std::to_string(e.motion.x);
    case OgreBites::MOUSEWHEEL: return "wheel";
    case OgreBites::TEXTINPUT: return std::string("text ") + e.text.chars;
    default: return "other";
  }
}

// The frames a queue hands out, each as its events' names.
std::vector<std::vector<std::string>> frames(ZrvInputQueue& queue) {
  std::vector<std::vector<std::string>> seen;
  // The limit of 100 frames turns a queue that never empties into a failed comparison instead of
  // an endless loop. Events set aside do not count for empty(), so they appear only once they are
  // back in the queue.
  while (!queue.empty() && seen.size() < 100) {
    std::vector<std::string> frame;
    for (const ZrvInputEvent& entry : queue.takeFrame()) frame.push_back(name(entry));
    seen.push_back(frame);
  }
  return seen;
}

// Backspace, at 8, lies outside the printable range 32 to 126 and so counts as an editing key.
// Left Shift falls in the range of modifier keys, which never do. The Ctrl bit makes an editing
// key of a printable one such as 'a'.
constexpr int kBackspace = 8;
constexpr int kLeftShift = 0x400000E1;
constexpr unsigned short kCtrl = 0x0040;

struct Case {
  const char* what;
  std::vector<OgreBites::Event> events;
  std::vector<std::vector<std::string>> frames;
};

}  // namespace

// Window events only, so no rule about agents takes part. In the Backspace case the release is
// refused in frame one because key 8 already changed there, and it closes the frame. In frame two
// the release is admitted, and since only a press marks an editing key, the text goes out beside
// it.
TEST(ZrvInputQueue, spreadsWhatImGuiWouldLoseOverFramesInOrder) {
  const std::vector<Case> cases = {
      {"a click between two frames: the press, then the release",
       {moveEvent(5), buttonEvent(1, true), buttonEvent(1, false)},
       {{"move 5", "press 1"}, {"release 1"}}},
      {"motion after a press waits, so the press lands where it happened",
       {buttonEvent(1, true), moveEvent(9), moveEvent(12)},
       {{"press 1"}, {"move 9", "move 12"}}},
      {"a tap of a key: down, then up",
       {keyEvent('a', true), keyEvent('a', false), keyEvent('b', true), keyEvent('b', false)},
       {{"down 97"}, {"up 97", "down 98"}, {"up 98"}}},
      {"different keys change together",
       {keyEvent('a', true), keyEvent('b', true), keyEvent(kLeftShift, true)},
       {{"down 97", "down 98", "down 1073742049"}}},
      {"text after an editing key waits: ImGui types a frame's text before its keys",
       {keyEvent(kBackspace, true), keyEvent(kBackspace, false), textEvent("x")},
       {{"down 8"}, {"up 8", "text x"}}},
      {"text after Ctrl+A waits for the selection",
       {keyEvent('a', true, kCtrl), textEvent("lid")},
       {{"down 97"}, {"text lid"}}},
      {"typing a character goes with its key",
       {keyEvent('a', true), textEvent("a"), keyEvent('a', false)},
       {{"down 97", "text a"}, {"up 97"}}},
      {"one wheel step a frame", {wheelEvent(), wheelEvent()}, {{"wheel"}, {"wheel"}}},
      {"what waits keeps what follows waiting",
       {keyEvent('a', true), keyEvent('a', false), buttonEvent(3, true)},
       {{"down 97"}, {"up 97", "press 3"}}},
  };
  for (const Case& c : cases) {
    ZrvInputQueue queue;
    for (const OgreBites::Event& event : c.events) queue.push(event);
    EXPECT_EQ(frames(queue), c.frames) << c.what;
  }
}

TEST(ZrvInputQueue, keepsTextWhoseBufferIsGone) {
  ZrvInputQueue queue;
  {
    std::string typed = "héllo";
    queue.push(textEvent(typed.c_str()));
    // Overwrites the characters in place with the same length, so a queue that had kept the
    // pointer would hand out question marks.
    typed.assign(typed.size(), '?');
  }
  // The frame has to stay alive while chars is read, as the pointer leads into the entry's own
  // text.
  const std::vector<ZrvInputEvent> frame = queue.takeFrame();
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_STREQ(frame[0].event.text.chars, "héllo");
}

TEST(ZrvInputQueue, theWindowsListenerQueuesInsteadOfHandlingAndStampsActivity) {
  ZrvInputQueue queue;
  int stamped = 0;
  queue.setOnEvent([&] { ++stamped; });
  OgreBites::InputListener& window = queue.windowListener();
  // The button event carries its own type, from which the collector rebuilds a whole event; the
  // callback runs once for each one queued.
  window.mousePressed(buttonEvent(1, true).button);
  window.mouseReleased(buttonEvent(1, false).button);
  EXPECT_EQ(queue.size(), 2u);
  EXPECT_EQ(stamped, 2);
}

TEST(ZrvInputQueue, takingAgentEventsKeepsTheUsers) {
  ZrvInputQueue queue;
  queue.push(keyEvent('a', true), ZrvInputEvent::Source::Agent);
  queue.push(keyEvent('b', true));
  // AgentTextField counts as an agent's source too: everything that is not Window is taken, while
  // the user's key between the two stays.
  queue.push(textEvent("x"), ZrvInputEvent::Source::AgentTextField);
  EXPECT_TRUE(queue.hasAgentEvents());
  const std::vector<ZrvInputEvent> taken = queue.takeAgentEvents();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(name(taken[0]), "down 97");
  EXPECT_EQ(name(taken[1]), "text x") << "in order, pointing at its characters";
  EXPECT_FALSE(queue.hasAgentEvents());
  EXPECT_EQ(frames(queue), (std::vector<std::vector<std::string>>{{"down 98"}}));
}

namespace {

struct Sourced {
  OgreBites::Event event;
  ZrvInputEvent::Source source = ZrvInputEvent::Source::Window;
};

Sourced agent(OgreBites::Event event) { return {event, ZrvInputEvent::Source::Agent}; }
Sourced user(OgreBites::Event event) { return {event, ZrvInputEvent::Source::Window}; }

// The frames a queue hands out, an agent's events marked as such.
std::vector<std::vector<std::string>> sourcedFrames(ZrvInputQueue& queue) {
  std::vector<std::vector<std::string>> seen;
  while (!queue.empty() && seen.size() < 100) {
    std::vector<std::string> frame;
    for (const ZrvInputEvent& entry : queue.takeFrame()) {
      // Only Source::Agent gets the prefix; an AgentTextField entry would be named like the
      // user's.
      frame.push_back((entry.source == ZrvInputEvent::Source::Agent ? "agent " : "") + name(entry));
    }
    seen.push_back(frame);
  }
  return seen;
}

}  // namespace

// In the drag case the press leaves button 1 held, so the user's move to 40 is set aside while the
// agent's moves 6 and 7 pass. The release empties the held set and puts move 40 back at the front,
// but a button has just changed in that frame, so the move is refused and opens the fourth one.
// Where the user presses at 40 after an agent's move to 5, the queue inserts a motion to 40 ahead
// of the press, and both go out together.
TEST(ZrvInputQueue, anAgentsClickIsPlayedWhereItWasAimedWhateverTheUsersPointerDoes) {
  struct SourcedCase {
    const char* what;
    std::vector<Sourced> events;
    std::vector<std::vector<std::string>> frames;
  };
  const std::vector<SourcedCase> cases = {
      {"the agent's pointer rests a frame where it presses, as a user's does",
       {agent(moveEvent(5)), agent(buttonEvent(1, true)), agent(buttonEvent(1, false))},
       {{"agent move 5"}, {"agent press 1"}, {"agent release 1"}}},
      {"the user's motion while the agent holds the button waits, its latest after the release",
       {agent(moveEvent(5)), agent(buttonEvent(1, true)), user(moveEvent(9)), user(moveEvent(12)),
        agent(buttonEvent(1, false)), user(keyEvent('a', true))},
       {{"agent move 5"}, {"agent press 1"}, {"agent release 1"}, {"move 12", "down 97"}}},
      {"an agent's drag moves only where the agent moves it",
       {agent(moveEvent(5)), agent(buttonEvent(1, true)), agent(moveEvent(6)), user(moveEvent(40)),
        agent(moveEvent(7)), agent(buttonEvent(1, false))},
       {{"agent move 5"}, {"agent press 1"}, {"agent move 6", "agent move 7", "agent release 1"}, {"move 40"}}},
      {"with no agent's button held the user's motion goes as it came",
       {user(moveEvent(3)), agent(moveEvent(5)), user(moveEvent(7))},
       {{"move 3", "agent move 5", "move 7"}}},
      {"the user's own click still presses at once where the pointer went",
       {user(moveEvent(3)), user(buttonEvent(1, true)), user(buttonEvent(1, false))},
       {{"move 3", "press 1"}, {"release 1"}}},
      {"the user's click while the agent holds the button waits whole, in order, for the release",
       {agent(moveEvent(5)), agent(buttonEvent(1, true)), user(moveEvent(40)), user(buttonEvent(1, true, 40)),
        user(buttonEvent(1, false, 40)), user(moveEvent(41)), agent(buttonEvent(1, false))},
       {{"agent move 5"}, {"agent press 1"}, {"agent release 1"}, {"move 40", "press 1"}, {"release 1"}, {"move 41"}}},
      {"so does the user's wheel",
       {agent(buttonEvent(1, true)), user(wheelEvent()), agent(buttonEvent(1, false))},
       {{"agent press 1"}, {"agent release 1"}, {"wheel"}}},
      {"a press of the user's where an agent's move left the pointer brings the user's pointer back first",
       {agent(moveEvent(5)), agent(buttonEvent(1, true)), agent(buttonEvent(1, false)), user(buttonEvent(1, true, 40)),
        user(buttonEvent(1, false, 40))},
       {{"agent move 5"}, {"agent press 1"}, {"agent release 1"}, {"move 40", "press 1"}, {"release 1"}}},
      {"a press of the user's after the user's own move goes as it came",
       {agent(moveEvent(5)), user(moveEvent(40)), user(buttonEvent(1, true, 40))},
       {{"agent move 5", "move 40", "press 1"}}},
  };
  for (const SourcedCase& c : cases) {
    ZrvInputQueue queue;
    for (const Sourced& event : c.events) queue.push(event.event, event.source);
    EXPECT_EQ(sourcedFrames(queue), c.frames) << c.what;
  }
}

TEST(ZrvInputQueue, theUsersMotionSetAsideKeepsItsWholeRelativeMotion) {
  ZrvInputQueue queue;
  queue.push(buttonEvent(1, true), ZrvInputEvent::Source::Agent);
  // Three motions in a row collapse into one: the last position, 100 + 5 = 105, with the relative
  // motions summed, 3 - 1 + 5 = 7 across and twice that, 14, down.
  for (int step : {3, -1, 5}) {
    OgreBites::Event motion = moveEvent(100 + step);
    motion.motion.xrel = step;
    motion.motion.yrel = 2 * step;
    queue.push(motion);
  }
  queue.push(buttonEvent(1, false), ZrvInputEvent::Source::Agent);
  // The first frame gives the press and sets the motions aside, the second gives the release and
  // restores them, and the third holds the merged motion.
  queue.takeFrame();
  queue.takeFrame();
  const std::vector<ZrvInputEvent> after = queue.takeFrame();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].event.motion.x, 105) << "where the user's pointer went last";
  EXPECT_EQ(after[0].event.motion.xrel, 7);
  EXPECT_EQ(after[0].event.motion.yrel, 14);
}

TEST(ZrvInputQueue, aResetOfTheAgentsGivesTheUsersPointerBack) {
  ZrvInputQueue queue;
  queue.push(buttonEvent(1, true), ZrvInputEvent::Source::Agent);
  queue.takeFrame();
  queue.push(moveEvent(30));
  queue.push(buttonEvent(1, false), ZrvInputEvent::Source::Agent);
  // Draining also hands out the restored move to 30 in a second frame, so the queue is empty
  // before the next press.
  EXPECT_EQ(sourcedFrames(queue).front(), std::vector<std::string>{"agent release 1"});
  queue.push(buttonEvent(1, true), ZrvInputEvent::Source::Agent);
  queue.takeFrame();
  queue.push(moveEvent(31));
  // This frame is empty: the move to 31 leaves the queue but is only set aside, as the agent's
  // button is still held.
  queue.takeFrame();
  // The agent's release is the caller's to deliver; the user's pointer counts again.
  EXPECT_TRUE(queue.takeAgentEvents().empty());
  queue.push(moveEvent(32));
  // Both moves fit in one frame and stay separate, since motions are merged only while being set
  // aside.
  EXPECT_EQ(sourcedFrames(queue), (std::vector<std::vector<std::string>>{{"move 31", "move 32"}}));
}
