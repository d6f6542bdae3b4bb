// The chat and score widgets as a player sees them in a running game.
#include "engine/core/WindowedEngineFixture.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "engine/input/InputEvents.h"
#include "engine/multiplayer/ZrvChat.h"
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "engine/multiplayer/ZrvPlayersScore.h"
#include "testing/FramesUntil.h"
#include "testing/NodeScript.h"

#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <OgreViewport.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;

namespace {

using Box = std::array<float, 4>;

// Runs the widgets in a real window with no relay: relayed feeds messages straight into the
// session, frames lets the widgets draw them, and drawn and pixelsOf read back the text and the
// colours. The session is one object shared by the whole process, so both SetUp and TearDown reset
// it.
class WidgetsGlTest : public WindowedEngineTestOf<PlayableEngine> {
 protected:
  void SetUp() override {
    WindowedEngineTestOf::SetUp();
    // A fatal failure in the base's set-up only returns from that function, so it is checked
    // before the engine is used.
    if (HasFatalFailure()) return;
    // ZrvChat::draw returns at once while the engine is not running.
    engine->setRunning(true);
    session.reset();
    session.setPlayerName("Ann");
  }
  void TearDown() override {
    // The widgets go first, while the engine they were added to still exists.
    chat.reset();
    table.reset();
    session.reset();
    session.setPlayerName("Player");
    WindowedEngineTestOf::TearDown();
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) renderFrame();
  }
  // The place is set before the first frame, as the window takes it only when it first shows. The
  // engine is given a bare pointer, so the caller has to keep the returned one for as long as the
  // chat is in the scene.
  std::shared_ptr<ZrvChat> addChat(int xmlId, float x, float y) {
    auto made = std::make_shared<ZrvChat>();
    made->setXmlId(xmlId);
    made->setX(x);
    made->setY(y);
    made->init();
    engine->add2DObject(made.get(), nullptr);
    return made;
  }
  // Takes the path of a message from another player, without a network. Scores are told apart by
  // guid, so tests with several players pass a different one for each.
  void relayed(const std::string& subject, const std::string& text, const std::string& name, bool registered,
               const std::string& guid = "g1") {
    session.dispatchChatMessage({{"subject", subject},
                                 {"message", text},
                                 {"fromPlayer", name},
                                 {"fromPlayerGuid", guid},
                                 {"fromRegistered", registered}});
  }
  // Clicks the middle of the box: {100, 100, 200, 20} gives (200, 110). A frame is drawn after
  // each event, so ImGui sees the move, the press and the release one after the other.
  void click(const Box& r) {
    const int px = static_cast<int>(r[0] + r[2] / 2);
    const int py = static_cast<int>(r[1] + r[3] / 2);
    engine->mouseMoved(motion(px, py));
    renderFrame();
    engine->mousePressed(button(px, py, true));
    renderFrame();
    engine->mouseReleased(button(px, py, false));
    frames(2);
  }
  // The frame between press and release is the one in which the focused field sees Enter.
  void enter() {
    engine->keyPressed(key('\r', true));
    renderFrame();
    engine->keyReleased(key('\r', false));
    frames(2);
  }
  // What the window (and its child regions) drew last frame, spaces left out.
  static std::string drawn(const std::string& windowName) {
    std::string text;
    for (ImGuiWindow* window : GImGui->Windows) {
      const std::string name = window->Name;
      // ImGui names a child region after its parent and a slash, so the prefix also takes in the
      // chat's log. WasActive leaves out windows that were not drawn in the last frame.
      if (window->WasActive && (name == windowName || name.rfind(windowName + "/", 0) == 0)) {
        text += drawnText(window);
      }
    }
    return text;
  }
  Ogre::Image shot() {
    Ogre::RenderWindow& window = *engine->getWindow();
    Ogre::Image image(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
    window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), image.getPixelBox());
    return image;
  }
  // Counts the pixels of the box whose red, green and blue are each within the tolerance. The
  // default of 0.013 lets a channel be off by three steps of 255 (0.0118) but not four (0.0157).
  // Parts of the box outside the window are skipped.
  int pixelsOf(const Box& r, float red, float green, float blue, float tolerance = 0.013f) {
    const Ogre::Image image = shot();
    int count = 0;
    for (int y = std::max(0, static_cast<int>(r[1])); y < r[1] + r[3] && y < int(image.getHeight()); ++y) {
      for (int x = std::max(0, static_cast<int>(r[0])); x < r[0] + r[2] && x < int(image.getWidth()); ++x) {
        const Ogre::ColourValue c = image.getColourAt(x, y, 0);
        if (std::fabs(c.r - red) < tolerance && std::fabs(c.g - green) < tolerance &&
            std::fabs(c.b - blue) < tolerance) {
          ++count;
        }
      }
    }
    return count;
  }

  ZrvMultiplayer& session = *ZrvMultiplayer::getInstance();
  std::shared_ptr<ZrvChat> chat;
  std::shared_ptr<ZrvPlayersScore> table;
};

// The chat's own lines go to a room of the relay stand-in.
class ChatSendGlTest : public WidgetsGlTest {
 protected:
  void SetUp() override {
    WidgetsGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(relay.error(), "") << "the relay stand-in is unavailable";
    session.connect("ws://127.0.0.1:" + std::to_string(relay.port()), 0, 8);
    session.submitLogin("Ann", "lobby", false);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The session connects while frames run, so the wait has to keep drawing them; the deadline
    // turns a relay that never answers into a failed test instead of a hang.
    while (!session.isConnected() && std::chrono::steady_clock::now() < deadline) {
      renderFrame();
      std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(session.isConnected());
  }
  // The start of a chat or score message the relay passed on from the
  // player (states and heartbeats pass too).
  std::string messagePassed() const {
    return "pass " + session.getLocalPlayerGuid() + R"( text {"fromPlayer")";
  }
  NodeScript relay{ZRV_RELAY_STAND_IN};
};

}  // namespace

TEST_F(ChatSendGlTest, enterSendsTheLineShowsItAsYouAndAnEmptyEnterSendsNothingButKeepsTheFocus) {
  chat = addChat(1, 100, 100);
  frames(2);
  click(chat->getInputRect());
  ImGui::GetIO().AddInputCharactersUTF8("hello there");
  frames(1);
  enter();
  const auto sent = relay.waitForLine(messagePassed(), 5s);
  ASSERT_TRUE(sent);
  EXPECT_NE(sent->find(R"("subject":"_chat")"), std::string::npos) << *sent;
  EXPECT_NE(sent->find(R"("message":"hello there")"), std::string::npos) << *sent;
  ASSERT_EQ(chat->getLines().size(), 1u);
  EXPECT_EQ(chat->getLines()[0].player, "You");
  EXPECT_EQ(chat->getLines()[0].text, "hello there");
  EXPECT_NE(drawn("Chat##chat1").find("You:hellothere"), std::string::npos) << drawn("Chat##chat1");

  // Sending cleared the field, so this Enter finds it empty.
  enter();
  EXPECT_EQ(chat->getLines().size(), 1u);
  EXPECT_FALSE(relay.waitForLine(messagePassed(), 300ms)) << "an empty line is not sent";
  // Still focused: typed text goes into the field without a click.
  ImGui::GetIO().AddInputCharactersUTF8("again");
  frames(1);
  enter();
  // The line may take more than the frames of enter to show up, so the test draws on until it
  // does.
  ASSERT_TRUE(Testing::framesUntil([this] { renderFrame(); }, [this] { return chat->getLines().size() == 2; },
                                   std::chrono::seconds(10)))
      << "Enter sent nothing";
  EXPECT_EQ(chat->getLines()[1].text, "again");
}

// The account's line is drawn alone first: no guest-coloured pixel then proves that nothing else
// in the window has that colour, so the later count can only come from the guest's name. The
// numbers repeat those of PlayerNameColours.h and have to change with them.
TEST_F(WidgetsGlTest, namesAreDrawnInTheAccountAndGuestColours) {
  chat = addChat(1, 100, 100);
  relayed("_chat", "first", "Account", true);
  frames(3);
  EXPECT_GT(pixelsOf(chat->getWindowRect(), 1.0f, 0.82f, 0.24f), 0);
  EXPECT_EQ(pixelsOf(chat->getWindowRect(), 0.78f, 0.80f, 0.84f), 0);
  relayed("_chat", "second", "Guest", false);
  frames(3);
  EXPECT_GT(pixelsOf(chat->getWindowRect(), 0.78f, 0.80f, 0.84f), 0);
  // drawn leaves out spaces and puts the lines together in the order they were drawn.
  EXPECT_NE(drawn("Chat##chat1").find("Account:firstGuest:second"), std::string::npos);
}

// Both chats have the title "Chat", so only the ids 1 and 2 in their ImGui names keep them from
// sharing one window.
TEST_F(WidgetsGlTest, twoChatsOfDifferentIdsAreTwoWindowsThatStayWhereTheyFirstShowed) {
  chat = addChat(1, 100, 100);
  auto other = addChat(2, 700, 100);
  frames(2);
  const Box first = chat->getWindowRect();
  const Box second = other->getWindowRect();
  ASSERT_GT(first[2], 0.0f);
  ASSERT_GT(second[2], 0.0f);
  EXPECT_NE(first[0], second[0]);
  chat->setX(400);
  frames(2);
  EXPECT_EQ(chat->getWindowRect()[0], first[0]) << "moving x after the first frame does not move the window";
  // This chat belongs to the test body and is destroyed at its end, before TearDown, so it has to
  // leave the scene here.
  engine->remove2DObject(other.get());
}

TEST_F(WidgetsGlTest, scoresShowAsIntegersHighestFirstAndNoPlayersOnceTheLastLeaves) {
  table = std::make_shared<ZrvPlayersScore>();
  table->setXmlId(3);
  table->init();
  engine->add2DObject(table.get(), nullptr);
  frames(2);
  const std::string window = "Scores##playersScore3";
  EXPECT_NE(drawn(window).find("Noplayers"), std::string::npos) << drawn(window);
  // Scores arrive as text and lose their fraction towards zero: 12.7 shows as 12 and -3.9 as -3,
  // where rounding down would give -4. 5e9 does not fit a 32-bit integer and shows as the largest
  // one, 2147483647.
  relayed("_score", "12.7", "Ann", false, "g1");
  relayed("_score", "-3.9", "Bob", false, "g2");
  relayed("_score", "5e9", "Cy", true, "g3");
  frames(2);
  EXPECT_NE(drawn(window).find("[Cy]:2147483647[Ann]:12[Bob]:-3"), std::string::npos) << drawn(window);
  for (const char* guid : {"g1", "g2", "g3"}) session.disconnectPlayer(guid);
  frames(2);
  EXPECT_NE(drawn(window).find("Noplayers"), std::string::npos) << drawn(window);
}

TEST_F(WidgetsGlTest, alphaMakesTheScoreBackgroundThatTransparent) {
  // A known white behind the window makes the blended colour predictable.
  for (unsigned short i = 0; i < engine->getWindow()->getNumViewports(); ++i) {
    engine->getWindow()->getViewport(i)->setBackgroundColour(Ogre::ColourValue::White);
  }
  table = std::make_shared<ZrvPlayersScore>();
  table->setAlpha(0.3f);
  table->init();
  engine->add2DObject(table.get(), nullptr);
  frames(3);
  const Box r = table->getWindowRect();
  ASSERT_GT(r[2], 0.0f);
  const ImVec4 background = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
  // The expected mix of 0.3 window colour and 0.7 white: a channel of 0.1 comes out as 0.03 + 0.7
  // = 0.73.
  const auto over = [](float colour) { return colour * 0.3f + 1.0f * 0.7f; };
  // The lower part of the window holds no text.
  const Box body{r[0] + 10, r[1] + r[3] - 40, r[2] - 20, 20};
  // Nine tenths of the strip must match, so a few stray pixels do not fail the test: a strip 200
  // wide and 20 high has 4000, of which more than 3600 must.
  const int all = static_cast<int>(body[2]) * static_cast<int>(body[3]);
  EXPECT_GT(pixelsOf(body, over(background.x), over(background.y), over(background.z), 0.02f), all * 9 / 10);
}
