// The join window as a player meets it: drawn in the running game's 2D
// pass, clicked and typed into through the engine's input, its room list
// fetched from the relay stand-in.
#include "engine/core/WindowedEngineFixture.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "engine/input/InputEvents.h"
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "testing/FramesUntil.h"
#include "testing/NodeScript.h"
#include "testing/StubHttpServer.h"
#include "utils/account/ApiConfig.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/net/UrlUtils.h"

#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;

namespace {

using Rect = ZrvMultiplayer::LoginRect;

class LoginGlTest : public WindowedEngineTestOf<PlayableEngine> {
 protected:
  void SetUp() override {
    WindowedEngineTestOf::SetUp();
    // A failed ASSERT in the base class leaves only the base's SetUp, so it has to be noticed here
    // before the engine is used.
    if (HasFatalFailure()) return;
    ASSERT_EQ(relay.error(), "") << "the relay stand-in is unavailable";
    ApiConfig::devApiBaseUrl = service.baseUrl();
    ApiConfig::prodApiBaseUrl = service.baseUrl();
    engine->setRunning(true);
    session.reset();
    // The space shows where the guid is URL-encoded (the room list request) and where it is sent
    // as it stands (the joined room).
    session.setProjectGuid("p 1");
    // Leaves the name field empty on opening. A test that wants a name sets it before open(), as
    // the window copies it in its first frame only.
    session.setPlayerName("");
    tracker.arm();
  }
  void TearDown() override {
    tracker.arm();
    tracker.armed = false;
    session.reset();
    session.setProjectGuid("");
    session.setPlayerName("Player");
    AuthenticationManager::getInstance().dropSession();
    // signIn handed the account the engine's HTTP client; it is given a null one before the base
    // class tears down.
    AuthenticationManager::getInstance().init(nullptr);
    ApiConfig::devApiBaseUrl = savedBase[0];
    ApiConfig::prodApiBaseUrl = savedBase[1];
    WindowedEngineTestOf::TearDown();
  }

  std::string relayUrl() const { return "ws://127.0.0.1:" + std::to_string(relay.port()) + "/game"; }
  void open() {
    // Brings up the join window; the relay hears of a join only once Join is clicked.
    session.connect(relayUrl(), 0, 8);
    frames(2);
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) renderFrame();
  }
  // Replies and connections arrive at no fixed frame, so tests wait for a condition while
  // rendering. The result is false when the limit passes first.
  bool framesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    return Testing::framesUntil([this] { renderFrame(); }, done, limit, 2ms);
  }
  const ZrvMultiplayer::LoginLayout& layout() const { return session.getLoginLayout(); }
  void click(const Rect& r) {
    // A width of 0 means that the widget was not in the last frame. The assertion leaves only this
    // helper, and the calling test goes on.
    ASSERT_GT(r.width, 0.0f);
    // Worked out before the first frame is drawn, because r often refers into the live layout,
    // which each frame empties and fills again.
    const int px = static_cast<int>(r.left + r.width / 2);
    const int py = static_cast<int>(r.top + r.height / 2);
    engine->mouseMoved(motion(px, py));
    renderFrame();
    engine->mousePressed(button(px, py, true));
    // Move, press and release each get a frame of their own, so ImGui sees the pointer over the
    // widget first, then the button down, then up.
    renderFrame();
    engine->mouseReleased(button(px, py, false));
    frames(2);
  }
  void type(const Rect& field, const char* text) {
    click(field);
    // Characters sent before a widget is active would be lost. The click lands in the middle of
    // the field, to the right of a short text, so typing continues at its end.
    ASSERT_TRUE(framesUntil([] { return ImGui::GetActiveID() != 0; })) << "the field took no keyboard";
    ImGui::GetIO().AddInputCharactersUTF8(text);
    frames(2);
  }
  // What the window and its room list drew last frame, spaces left out.
  static std::string drawn() {
    std::string text;
    for (ImGuiWindow* window : GImGui->Windows) {
      const std::string name = window->Name;
      // ImGui starts a child window's name with its parent's, so the one prefix finds both the
      // window and its room list.
      if (window->WasActive && name.rfind("Multiplayer", 0) == 0) text += drawnText(window);
    }
    return text;
  }
  bool enabled(const char* label) { return tracker.findTarget(label, 0, false, false).enabled; }
  Ogre::Image shot() {
    Ogre::RenderWindow& window = *engine->getWindow();
    Ogre::Image image(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
    window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), image.getPixelBox());
    return image;
  }
  // Pixels of the colour (within 3 of 255 per channel) inside the rectangle.
  int pixelsOf(const Rect& r, float red, float green, float blue) {
    const Ogre::Image image = shot();
    int count = 0;
    // The rectangle is clipped to the image, so a window reaching past the edge reads no pixel
    // outside it.
    for (int y = std::max(0, static_cast<int>(r.top)); y < r.top + r.height && y < int(image.getHeight()); ++y) {
      for (int x = std::max(0, static_cast<int>(r.left)); x < r.left + r.width && x < int(image.getWidth()); ++x) {
        const Ogre::ColourValue c = image.getColourAt(x, y, 0);
        // 3/255 is about 0.0118 and passes; 4/255 is about 0.0157 and does not.
        if (std::fabs(c.r - red) < 0.013f && std::fabs(c.g - green) < 0.013f && std::fabs(c.b - blue) < 0.013f) {
          ++count;
        }
      }
    }
    return count;
  }
  // Repeats the value of kErrorColour in ZrvMultiplayerLogin.cpp, which is local to that file: the
  // two have to change together.
  int errorPixels() { return pixelsOf(layout().window, 1.0f, 0.45f, 0.45f); }
  void setRooms(const std::string& reply) {
    relay.sendLine("rooms " + reply);
    ASSERT_TRUE(relay.waitForLine("rooms set", 5s));
  }
  // Opens the window and waits for the room list it asked for.
  void openWithRooms() {
    open();
    // The request went out in the first frame of open(), so the loading flag is already set here
    // and the wait does not end too early. The frames after it draw the list that arrived.
    ASSERT_TRUE(framesUntil([&] { return !session.isRoomListLoading(); }));
    frames(2);
  }
  // A copy: the layout is made anew each frame.
  std::optional<Rect> roomLine(std::size_t index) const {
    // Only visible lines are in the layout, so the room index is searched for and not used as a
    // position; a line scrolled out of view gives nullopt.
    for (const auto& [i, rect] : layout().roomLines) {
      if (i == index) return rect;
    }
    return std::nullopt;
  }
  void signIn(const std::string& name) {
    // The reply carries no user name: the account shows the one passed to login below.
    service.reply("POST", "/api/login_api.php",
                  StubReply::text(200, R"({"success":true,"token":"tok-1","expiry":4102444800})"));
    AuthenticationManager& account = AuthenticationManager::getInstance();
    account.init(engine->getHttpClient());
    bool done = false;
    account.login(name, "pw", [&](bool, const std::string&) { done = true; });
    ASSERT_TRUE(framesUntil([&] { return done; }));
    ASSERT_TRUE(account.isAuthenticated());
  }

  NodeScript relay{ZRV_RELAY_STAND_IN};
  StubHttpServer service;
  // Taken as the test is made, so TearDown can put them back whatever SetUp
  // got to.
  std::vector<std::string> savedBase{ApiConfig::devApiBaseUrl, ApiConfig::prodApiBaseUrl};
  ZrvMultiplayer& session = *ZrvMultiplayer::getInstance();
  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
};

}  // namespace

TEST_F(LoginGlTest, theWindowIsCentredAtItsScaledWidthAndJoinWaitsForAName) {
  open();
  const Rect& window = layout().window;
  ASSERT_GT(window.height, 0.0f);
  EXPECT_NEAR(window.width, 360.0f * engine->getCurrentDPIScale(), 0.5f);
  EXPECT_NEAR(window.left + window.width / 2, engine->getWindowWidth() / 2.0f, 1.0f);
  EXPECT_NEAR(window.top + window.height / 2, engine->getWindowHeight() / 2.0f, 1.0f);
  EXPECT_FALSE(enabled("Join"));
  click(layout().joinButton);
  EXPECT_TRUE(session.isLoginShown()) << "a click on the disabled Join does nothing";
  // Nothing must arrive, so a passing run spends the whole 300 ms here.
  EXPECT_FALSE(relay.waitForLine("connect ", 300ms));
  click(layout().cancelButton);
  // The session closes first and the layout empties only when the next frame is drawn, so the wait
  // asks for both. The checks after it tell which one failed.
  EXPECT_TRUE(framesUntil([this] { return !session.isLoginShown() && layout().window.width == 0.0f; })) << "Cancel";
  EXPECT_FALSE(session.isLoginShown());
  EXPECT_EQ(layout().window.width, 0.0f) << "nothing is drawn once closed";
}

TEST_F(LoginGlTest, aRefusedGuestNameShowsItsErrorAndDisablesJoin) {
  // The cases cover a single letter, the same behind spaces, and one word broken up by dots or a
  // space. The last name is prefilled because the field limits how much can be typed.
  const struct {
    const char* prefilled;
    const char* typed;
  } cases[] = {{"", "A"}, {"", "  A"}, {"", "Z.O.R.V.A.N.E"}, {"", "zor vane"},
               {"nnnnnnnnnnnnnnnnnnnnn", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.prefilled) + c.typed);
    session.setPlayerName(c.prefilled);
    open();
    if (*c.typed) type(layout().nameField, c.typed);
    EXPECT_TRUE(framesUntil([&] {
      return session.getNameInput() == std::string(c.prefilled) + c.typed && errorPixels() > 0;
    })) << session.getNameInput();
    EXPECT_EQ(session.getNameInput(), std::string(c.prefilled) + c.typed);
    EXPECT_GT(errorPixels(), 0);
    EXPECT_FALSE(enabled("Join"));
    // Closing the window makes the next round's open() fill the fields anew from the player name
    // set there.
    click(layout().cancelButton);
  }
}

TEST_F(LoginGlTest, aGuestJoinsUnregisteredUnderTheNameAsTypedInTheRoomPicked) {
  setRooms(R"([{"room":"arena","count":4}])");
  openWithRooms();
  type(layout().nameField, " Ann ");
  EXPECT_TRUE(framesUntil([this] { return session.getNameInput() == " Ann " && enabled("Join"); }))
      << session.getNameInput();
  EXPECT_EQ(errorPixels(), 0);
  EXPECT_TRUE(enabled("Join"));
  const std::optional<Rect> arena = roomLine(0);
  ASSERT_TRUE(arena);
  // The tracker knows the line by its recorded text, while drawn() below reads what was really
  // drawn; the selectable's own label shows neither.
  EXPECT_TRUE(tracker.findTarget("arena  (4)", 0, false, false).found);
  EXPECT_NE(drawn().find("arena(4)"), std::string::npos) << drawn();
  click(*arena);
  EXPECT_TRUE(framesUntil([this] { return session.getRoomInput() == "arena"; })) << session.getRoomInput();
  click(layout().joinButton);
  EXPECT_TRUE(framesUntil([this] { return !session.isLoginShown(); })) << "Join";
  EXPECT_EQ(session.getPlayerName(), " Ann ") << "the check trims; the join does not";
  EXPECT_FALSE(session.isRegistered());
  const auto joined = relay.waitForLine("connect ", 5s);
  ASSERT_TRUE(joined);
  // The relay gets the project guid, an underscore and the room, with the guid's space left as it
  // is.
  EXPECT_NE(joined->find(R"("room":"p 1_arena")"), std::string::npos) << *joined;
}

TEST_F(LoginGlTest, anEmptyRoomJoinsDefault) {
  setRooms(R"([{"room":"","count":0}])");
  session.setPlayerName("Ann");
  openWithRooms();
  ASSERT_TRUE(roomLine(0));
  // Picking a room without a name leaves the field empty, and the join turns that into "default".
  click(*roomLine(0));
  EXPECT_EQ(session.getRoomInput(), "");
  click(layout().joinButton);
  EXPECT_TRUE(framesUntil([this] { return session.getRoom() == "default"; })) << session.getRoom();
  const auto joined = relay.waitForLine("connect ", 5s);
  ASSERT_TRUE(joined);
  EXPECT_NE(joined->find(R"("room":"p 1_default")"), std::string::npos) << *joined;
}

TEST_F(LoginGlTest, theRoomListIsAskedOfThePrivateRelaysHostAndPath) {
  open();
  const auto asked = relay.waitForLine("rooms /", 5s);
  ASSERT_TRUE(asked);
  // The private relay's path "/game" is kept and the list's path is appended to it.
  EXPECT_EQ(*asked, "rooms /game/rooms?project=" + UrlUtils::urlEncode("p 1"));
  ASSERT_TRUE(framesUntil([&] { return !session.isRoomListLoading(); }));
  EXPECT_TRUE(session.getRooms().empty());
  frames(1);
  EXPECT_TRUE(layout().roomLines.empty());
  EXPECT_NE(drawn().find("Noopenrooms"), std::string::npos) << drawn();
}

TEST_F(LoginGlTest, roomNamesAreDrawnWholeOnLinesOfTheirOwn) {
  // The names hold ImGui's id marks in each form, and two share the ending "###1", which would
  // give them one id if they were used as labels. The 7 ends the list, so "z" is dropped although
  // it is a proper room.
  setRooms(R"([{"room":"a##b","count":1},{"room":"x###1","count":2},{"room":"y###1","count":3},7,{"room":"z"}])");
  openWithRooms();
  ASSERT_EQ(session.getRooms().size(), 3u) << "the list ends at the element that is no object";
  ASSERT_EQ(layout().roomLines.size(), 3u);
  EXPECT_TRUE(tracker.findTarget("a##b  (1)", 0, false, false).found);
  EXPECT_NE(drawn().find("a##b(1)x###1(2)y###1(3)"), std::string::npos) << drawn();
  const std::optional<Rect> second = roomLine(1);
  const std::optional<Rect> third = roomLine(2);
  ASSERT_TRUE(second && third);
  EXPECT_GT(third->top, second->top);
  click(*third);
  EXPECT_TRUE(framesUntil([this] { return session.getRoomInput() == "y###1"; })) << session.getRoomInput();
  // Clicked in the reverse of their order on screen, so each line has to answer for itself.
  click(*second);
  EXPECT_TRUE(framesUntil([this] { return session.getRoomInput() == "x###1"; })) << session.getRoomInput();
}

TEST_F(LoginGlTest, aHugeRoomListKeepsFiveHundredAndDrawsOnlyWhatShows) {
  std::string reply = "[";
  for (int i = 0; i < 100000; ++i) {
    reply += (i ? "," : "") + std::string(R"({"room":"r)") + std::to_string(i) + R"(","count":1})";
  }
  reply += "]";
  setRooms(reply);
  openWithRooms();
  EXPECT_EQ(session.getRooms().size(), ZrvMultiplayer::kMaxRooms);
  // The list is only 90 scaled pixels high, so a handful of the 500 kept rooms gets a line.
  EXPECT_LT(layout().roomLines.size(), 20u);
  // The count of 1e300 is no int32, so the list ends after "a". The short list also has to replace
  // the long one as a whole.
  setRooms(R"([{"room":"a","count":1},{"room":"b","count":1e300},{"room":"c","count":1}])");
  click(layout().refreshButton);
  ASSERT_TRUE(framesUntil([&] { return !session.isRoomListLoading(); }));
  ASSERT_EQ(session.getRooms().size(), 1u);
  EXPECT_EQ(session.getRooms()[0].room, "a");
}

TEST_F(LoginGlTest, aSignedInPlayerJoinsRegisteredUnlessConnectingAsGuest) {
  signIn("AccountAnn");
  // Set to differ from the account's name, which has to win while the player is signed in.
  session.setPlayerName("Typed");
  open();
  EXPECT_EQ(session.getNameInput(), "AccountAnn");
  EXPECT_GT(pixelsOf(layout().window, 1.0f, 0.82f, 0.24f), 0) << "the \"(your account)\" note";
  // A read-only field still takes the keyboard, so type() gets through and only the text must stay
  // the same.
  type(layout().nameField, "x");
  EXPECT_EQ(session.getNameInput(), "AccountAnn") << "read-only";
  EXPECT_TRUE(enabled("Join"));
  click(layout().joinButton);
  EXPECT_TRUE(framesUntil([this] { return session.isRegistered(); })) << "Join";
  EXPECT_EQ(session.getPlayerName(), "AccountAnn");
  ASSERT_TRUE(relay.waitForLine("connect ", 5s));
  session.disconnect();

  open();
  click(layout().guestCheckbox);
  EXPECT_TRUE(framesUntil([this] { return tracker.findTarget("Connect as guest", 0, false, false).checked; }));
  // With the guest box ticked the field keeps the account name as editable text, so the "2" is
  // added to it.
  type(layout().nameField, "2");
  EXPECT_TRUE(framesUntil([this] { return session.getNameInput() == "AccountAnn2"; })) << session.getNameInput();
  click(layout().joinButton);
  EXPECT_TRUE(framesUntil([this] { return session.getPlayerName() == "AccountAnn2"; })) << "Join";
  EXPECT_FALSE(session.isRegistered());
  EXPECT_EQ(session.getPlayerName(), "AccountAnn2");
}

TEST_F(LoginGlTest, aLongAccountNameIsCutAtACharacterBoundary) {
  std::string name;
  // The repeated character takes two bytes, so with the leading "x" the name is 1 + 40 * 2 = 81
  // bytes long.
  for (int i = 0; i < 40; ++i) name += "\xC3\xA9";
  name = "x" + name;
  signIn(name);
  open();
  // 1 + 31 * 2 = 63, so the longest text the field holds ends exactly on a character.
  EXPECT_EQ(session.getNameInput(), name.substr(0, 63));
  EXPECT_EQ(session.getNameInput().size(), 63u);
  // Signs in again while the window is open, which shows that the field follows the account. With
  // two leading letters, 2 + 30 * 2 = 62 bytes fit and the next character would end at 64.
  signIn("y" + name);
  frames(1);
  EXPECT_EQ(session.getNameInput(), ("y" + name).substr(0, 62)) << "63 bytes would end inside a character";
}

TEST_F(LoginGlTest, aRefusedConnectionReopensTheWindowWithTheErrorAtTheTop) {
  session.setPlayerName("Ann");
  // Expects that nothing accepts connections on this port, so the join fails soon after the click.
  session.connect("ws://127.0.0.1:1/", 0, 8);
  frames(2);
  click(layout().joinButton);
  ASSERT_TRUE(framesUntil([&] { return session.isLoginShown(); }));
  EXPECT_EQ(session.getLoginError(), ZrvMultiplayer::kCouldNotConnect);
  frames(2);
  const Rect& window = layout().window;
  // The strip between the window's top and the name field, where the connection error is drawn.
  // The message for a refused name appears below the field and would not be counted.
  const Rect top{window.left, window.top, window.width, layout().nameField.top - window.top};
  EXPECT_GT(pixelsOf(top, 1.0f, 0.45f, 0.45f), 0);
  EXPECT_EQ(session.getNameInput(), "Ann") << "refilled from the name the join used";
}
