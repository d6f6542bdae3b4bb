// The screen tools on a host engine in a 1280 x 720 window: what send_input
// hands to the engine's queue, the pictures get_screenshot and the burst
// return, and what the scene and 2D listings report.
#include "editor/mcp/ZrvMcpServer.h"
#include "editor/mcp/ZrvMcpTools.h"

#include "engine/core/HostEngineFixture.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/input/ZrvSyntheticInput.h"
#include "engine/scene/TestSceneObject.h"
#include "engine/script/binding/LuaState.h"
#include "engine/ui2d/ZrvButton.h"
#include "engine/ui2d/ZrvLabel.h"
#include "testing/GlTestWindow.h"
#include "utils/net/Base64.h"
#include "utils/storage/StbImagePrivate.h"

#include <OgreCamera.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using nlohmann::json;

namespace {

// The three UTF-8 bytes of an em dash, written as escapes so that the expected messages do not
// depend on how a compiler reads the source. The tests compare whole texts, so one differing byte
// fails them.
const std::string kDash = "\xE2\x80\x94";

// A decoded picture: rows from top to bottom, three bytes per pixel, no padding between rows. The
// default is the empty picture, which pictureOf returns for anything it cannot decode.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  // Red, green and blue at a point given as fractions of the picture.
  std::array<int, 3> at(float fx, float fy) const {
    // Both fractions must be at least 0 and below 1, and the picture must not be empty, since
    // nothing here checks the index. In a 1280 x 720 picture at(0.25, 0.25) is pixel (320, 180),
    // which starts at byte (180 * 1280 + 320) * 3 = 692160.
    const std::size_t x = static_cast<std::size_t>(fx * width);
    const std::size_t y = static_cast<std::size_t>(fy * height);
    const std::size_t offset = (y * width + x) * 3;
    return {rgb[offset], rgb[offset + 1], rgb[offset + 2]};
  }
};

// The one JPEG item of a tool result, decoded; width 0 when it does not decode.
Picture pictureOf(const json& item) {
  Picture picture;
  if (item.value("type", "") != "image" || item.value("mimeType", "") != "image/jpeg") return picture;
  const std::vector<unsigned char> bytes = base64_decode(item.value("data", ""));
  int channels = 0;
  // The last argument asks for three channels whatever the file holds, which is what the offset in
  // at() counts on. The variable channels receives the file's own number and is not used.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &picture.width,
                                          &picture.height, &channels, 3);
  // A fresh Picture is returned rather than the local one, so that width is 0 whatever the failed
  // call left in the size fields.
  if (pixels == nullptr) return Picture{};
  // The cast comes first so that the whole product is computed as size_t. The bytes are copied
  // here because the decoder's buffer is freed on the next line.
  picture.rgb.assign(pixels, pixels + static_cast<std::size_t>(picture.width) * picture.height * 3);
  stbi_image_free(pixels);
  return picture;
}

// A live object whose scene node is gone.
class NodelessObject : public TestSceneObject {
 public:
  // The base class has made the node by the time this body runs. The pointer is cleared along with
  // the node, so that code testing it finds null and not a destroyed node.
  explicit NodelessObject(std::string name) : TestSceneObject(std::move(name)) {
    sceneManager->destroySceneNode(node);
    node = nullptr;
  }
};

// Reads the first content item, so the result must have one. An item without a text, such as a
// picture, gives an empty string.
std::string textOf(const json& result) { return result["content"][0].value("text", ""); }
// A result without the isError key counts as a success; the burst test checks that a good answer
// leaves the key out altogether.
bool isError(const json& result) { return result.value("isError", false); }

// Tests reach a tool in two ways. call() runs it on the test's own thread and lets a JSON type
// error escape as an exception; agentCall() goes through executeTool on a second thread, where the
// same kind of mistake comes back as an error text.
class McpScreenToolsGlTest : public HostEngineTestOf<Host720Engine> {
 protected:
  void SetUp() override {
    HostEngineTestOf::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before the engine is used.
    if (HasFatalFailure()) return;
    tracker.armed = false;
    server = std::make_unique<ZrvMcpServer>(nullptr, nullptr);
    // Stands in for the real sleep: a burst runs without waiting and the test can check how long
    // each pause would have been. It is called on the server thread; the test reads the list after
    // agentCall has returned, so no lock is needed.
    server->sleepFor = [this](std::chrono::nanoseconds pause) { pauses.push_back(pause); };
  }
  void TearDown() override {
    // Objects, elements and server go first, while the engine they work with is still up; the base
    // class takes that down last.
    objects.clear();
    elements.clear();
    server.reset();
    HostEngineTestOf::TearDown();
  }
  // No job is posted and no frame is drawn by this helper itself, so input queued through it stays
  // in the queue until the test renders.
  json call(const std::string& name, const json& arguments) { return server->tools.call(name, arguments); }
  // A tool call as an agent makes it: on the server thread, while the main
  // thread draws frames and runs the jobs it posts.
  json agentCall(const std::string& name, const json& arguments, int framesPerPump = 1) {
    // The async policy matters: a deferred task would report neither ready nor timeout, and the
    // loop below would not end. Capturing by reference works because the function does not return
    // before the answer is there.
    std::future<json> answer = std::async(std::launch::async, [&] { return server->executeTool(name, arguments); });
    while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
      // With the flag set, posted jobs stay where they are while frames go on being drawn, which
      // is how a test makes a job run into its time limit.
      if (!mainThreadBlocked) server->dispatcher.pump();
      // More than one frame per pump lets the UI change between two jobs of the same tool call;
      // the scrolled-away button test depends on that.
      for (int i = 0; i < framesPerPump; ++i) renderFrame();
    }
    return answer.get();
  }
  // Frames until the queued input is played, then two for the UI to answer.
  // Rendering alone pumps the input once a frame, as the editor's loop does
  // (ImGui reads a select-all chord only when it lasts a whole frame).
  void play() {
    EXPECT_TRUE(framesUntil([this] { return !engine->isSyntheticInputActive(); }));
    renderFrame();
    renderFrame();
  }

  // This is the live queue, not a copy. A test that wants to know what a call added must store the
  // size before it.
  const std::deque<ZrvSyntheticInput::Action>& queued() const { return engine->getSyntheticInput()->getQueue(); }
  // Name and label are the same text, so the name a tool is given is also what the button shows.
  // The reference stays good until TearDown, because elements holds an owner.
  ZrvButton& addButton(const std::string& name) {
    auto button = std::make_shared<ZrvButton>();
    button->setName(name);
    button->setLabel(name);
    addElement(button);
    return *button;
  }
  // A label is placed only when drawn: until then it has no bounds.
  ZrvLabel& addLabel(const std::string& name) {
    auto label = std::make_shared<ZrvLabel>();
    label->setName(name);
    addElement(label);
    return *label;
  }
  template <class Element>
  void addElement(const std::shared_ptr<Element>& element) {
    element->init();
    const auto& list = engine->getObjectList2D();
    // The element is added only if init() has not already put it in the list; a second entry would
    // upset the counts that get_ui_info reports.
    if (std::find(list.begin(), list.end(), element) == list.end()) engine->add2DObject(element.get(), nullptr);
    elements.push_back(element);
  }
  // Calls init() and does not add the object to the engine itself; the scene test, which counts
  // these objects in its list, relies on that being enough.
  TestSceneObject& addObject(const std::string& name) {
    auto object = std::make_shared<TestSceneObject>(name);
    object->init();
    objects.push_back(object);
    return *object;
  }
  // Unlike addObject, this hands the object to the engine directly and skips init(), since the
  // object has no scene node.
  void addNodelessObject(const std::string& name) {
    auto object = std::make_shared<NodelessObject>(name);
    engine->add3DObject(object.get());
    objects.push_back(object);
  }

  std::unique_ptr<ZrvMcpServer> server;
  // The pauses asked for, in order. Tests clear the list between calls, as it otherwise keeps
  // growing.
  std::vector<std::chrono::nanoseconds> pauses;
  // Set from the server thread: the main thread then stops running jobs.
  std::atomic<bool> mainThreadBlocked{false};
  std::vector<std::shared_ptr<TestSceneObject>> objects;
  std::vector<std::shared_ptr<ZrvBase2D>> elements;
};

}  // namespace

TEST_F(McpScreenToolsGlTest, sendInputClampsAndNormalisesWhatItQueues) {
  ZrvButton& play = addButton("Play");
  // The centre is the left edge plus half the width, 0.9 + 100, and the top edge plus half the
  // height, 0.5 + 50. The fractions are chosen to tell truncation from rounding: the expected
  // click is at (100, 50), where rounding would give x = 101.
  play.updateCachedBounds(0.9f, 0.5f, 200.0f, 100.0f);  // centre (100.9, 50.5)
  // One request and the action it must become. A click or a scroll has the same start and end
  // point; a drag has two.
  struct Case {
    json arguments;
    std::int32_t kind;
    std::array<int, 4> points;  // start x, y, end x, y
    OgreBites::ButtonType button;
    float duration;
    float amount;
  };
  const auto L = OgreBites::BUTTON_LEFT;
  // Points are held inside the window, 0 to 1279 and 0 to 719, and 1e30 has to be limited before
  // it becomes an int, as it fits none. Fractions are cut, 3.9 to 3. A target wins over x and y. A
  // hold is limited to 0 to 10 seconds and is 0.1 when absent; a drag lasts at least 0.05 and 0.5
  // when absent; a scroll stays within 100 either way. Button names are case-sensitive: "Right"
  // falls back to left, "right" does not.
  const Case cases[] = {
      {{{"type", "click"}, {"x", -5}, {"y", 99999}}, ZrvSyntheticInput::Click, {0, 719, 0, 719}, L, 0.1f, 0},
      {{{"type", "click"}, {"target", "Play"}, {"x", 5}, {"y", 5}}, ZrvSyntheticInput::Click, {100, 50, 100, 50}, L,
       0.1f, 0},
      {{{"type", "click"}, {"x", 1e30}, {"y", -1e30}}, ZrvSyntheticInput::Click, {1279, 0, 1279, 0}, L, 0.1f, 0},
      {{{"type", "click"}, {"x", 3.9}, {"y", 4}, {"holdSeconds", 25}}, ZrvSyntheticInput::Click, {3, 4, 3, 4}, L,
       10.0f, 0},
      {{{"type", "click"}, {"x", 1}, {"y", 1}, {"holdSeconds", -1}}, ZrvSyntheticInput::Click, {1, 1, 1, 1}, L, 0, 0},
      {{{"type", "click"}, {"x", 1}, {"y", 1}, {"button", "Right"}}, ZrvSyntheticInput::Click, {1, 1, 1, 1}, L, 0.1f,
       0},
      {{{"type", "click"}, {"x", 1}, {"y", 1}, {"button", "right"}}, ZrvSyntheticInput::Click, {1, 1, 1, 1},
       OgreBites::BUTTON_RIGHT, 0.1f, 0},
      {{{"type", "drag"}, {"fromX", 10}, {"fromY", 20}, {"toX", 3000}, {"toY", 30}, {"durationSeconds", 0}},
       ZrvSyntheticInput::Drag, {10, 20, 1279, 30}, L, 0.05f, 0},
      {{{"type", "drag"}, {"fromX", 10}, {"fromY", 20}, {"toX", 30}, {"toY", 40}, {"button", "middle"}},
       ZrvSyntheticInput::Drag, {10, 20, 30, 40}, OgreBites::BUTTON_MIDDLE, 0.5f, 0},
      {{{"type", "scroll"}, {"x", 50}, {"y", 60}, {"amount", 250}}, ZrvSyntheticInput::Scroll, {50, 60, 50, 60}, L,
       0, 100.0f},
      {{{"type", "scroll"}, {"x", 50}, {"y", 60}, {"amount", -1e30}}, ZrvSyntheticInput::Scroll, {50, 60, 50, 60},
       L, 0, -100.0f},
  };
  for (const Case& c : cases) {
    // No frame is drawn in this test, so nothing is played and the queue grows by one with each
    // case.
    const std::size_t before = queued().size();
    const json result = call("send_input", c.arguments);
    ASSERT_FALSE(isError(result)) << c.arguments << ": " << textOf(result);
    EXPECT_EQ(textOf(result), ZrvMcpTools::kQueuedText);
    // Fatal on purpose: without a new entry, back() would show the previous case's action or read
    // an empty queue.
    ASSERT_EQ(queued().size(), before + 1) << c.arguments;
    const ZrvSyntheticInput::Action& action = queued().back();
    EXPECT_EQ(action.kind, c.kind) << c.arguments;
    // The extra parentheses keep the commas inside the braces from being read as separators of the
    // macro's arguments.
    EXPECT_EQ((std::array<int, 4>{action.startX, action.startY, action.endX, action.endY}), c.points) << c.arguments;
    EXPECT_EQ(action.button, c.button) << c.arguments;
    EXPECT_FLOAT_EQ(action.duration, c.duration) << c.arguments;
    EXPECT_FLOAT_EQ(action.amount, c.amount) << c.arguments;
  }
}

TEST_F(McpScreenToolsGlTest, keysAndSequencesReachTheQueueWhole) {
  // The 3 among the key names is passed over, not refused: the chord has two keys and its label
  // joins them with a plus sign.
  ASSERT_FALSE(isError(call("send_input", {{"type", "keys"}, {"keys", json::array({"Ctrl", 3, "C"})}})));
  EXPECT_EQ(queued().back().kind, ZrvSyntheticInput::KeyPress);
  EXPECT_EQ(queued().back().label, "Ctrl+C");
  EXPECT_EQ(queued().back().keys.size(), 2u);

  // Seven steps, each of which must become one action in the same order. Several leave out
  // optional values to show the defaults, and the first has a target outside the window, which is
  // limited to (1279, 719) as for a click.
  const json steps = json::array({{{"op", "move"}, {"x", 99999}, {"y", 1e30}},
                                  {{"op", "down"}},
                                  {{"op", "keyDown"}, {"key", "Shift"}},
                                  {{"op", "scroll"}, {"x", 5}, {"y", 6}, {"amount", 2}},
                                  {{"op", "wait"}},
                                  {{"op", "up"}, {"button", "right"}},
                                  {{"op", "keyUp"}, {"key", "Shift"}}});
  // The key chord above is still waiting in the queue, so the sequence does not start at index 0.
  const std::size_t before = queued().size();
  ASSERT_FALSE(isError(call("send_input", {{"type", "sequence"}, {"steps", steps}})));
  // The reads below index up to before + 5, so they need this count to hold.
  ASSERT_EQ(queued().size(), before + 7);
  const ZrvSyntheticInput::Action& move = queued()[before];
  EXPECT_EQ(move.kind, ZrvSyntheticInput::Move);
  EXPECT_EQ(move.endX, 1279);
  EXPECT_EQ(move.endY, 719);
  EXPECT_FLOAT_EQ(move.duration, 0.5f) << "a move without seconds glides for half a second";
  EXPECT_EQ(queued()[before + 3].kind, ZrvSyntheticInput::Scroll);
  EXPECT_FLOAT_EQ(queued()[before + 3].amount, 2.0f);
  EXPECT_EQ(queued()[before + 4].kind, ZrvSyntheticInput::Wait);
  EXPECT_FLOAT_EQ(queued()[before + 4].duration, 0.0f);
  EXPECT_EQ(queued()[before + 5].button, OgreBites::BUTTON_RIGHT);
}

TEST_F(McpScreenToolsGlTest, aRefusedRequestQueuesNothing) {
  // Never drawn, so it has no bounds: it supplies the case of a target that exists but cannot be
  // clicked.
  addLabel("Hidden");
  const std::string clickNeeds =
      "send_input type 'click' requires 'x' and 'y' window pixels, or target:'<2D element name>' from get_ui_info.";
  struct Case {
    json arguments;
    std::string error;
  };
  // Type names are matched with case, so "Click" is unknown. The sequences with a bad last step
  // matter most: their first steps are valid, and the empty queue at the end of the test shows
  // that these were not queued ahead of the refusal.
  const Case cases[] = {
      {json::object(), "Unknown send_input type " + kDash + " use keys | click | drag | scroll | sequence."},
      {{{"type", "Click"}}, "Unknown send_input type " + kDash + " use keys | click | drag | scroll | sequence."},
      {{{"type", "keys"}, {"keys", "Ctrl"}}, "send_input type 'keys' requires a non-empty 'keys' array."},
      {{{"type", "keys"}, {"keys", json::array()}}, "Provide at least one key name."},
      {{{"type", "keys"}, {"keys", {"Ctrl", "Nope"}}}, "Unknown key name: Nope"},
      {{{"type", "click"}, {"x", 5}}, clickNeeds},
      {{{"type", "click"}, {"target", "Ghost"}},
       "No live 2D element named 'Ghost' " + kDash + " see get_ui_info for the current names."},
      {{{"type", "click"}, {"target", "Hidden"}},
       "2D element 'Hidden' has no on-screen bounds (hidden or not drawn yet) " + kDash +
           " check get_ui_info visible/screenBounds."},
      {{{"type", "drag"}, {"fromX", 1}, {"fromY", 1}, {"toX", 1}},
       "send_input type 'drag' requires 'fromX', 'fromY', 'toX' and 'toY' window pixels."},
      {{{"type", "scroll"}, {"y", 1}}, "send_input type 'scroll' requires 'x' and 'y' window pixels."},
      {{{"type", "scroll"}, {"x", 1}, {"y", 1}}, "Provide a non-zero scroll amount."},
      {{{"type", "sequence"}, {"steps", json::array()}},
       "send_input type 'sequence' requires a non-empty 'steps' array."},
      {{{"type", "sequence"}, {"steps", {{{"op", "move"}}, {{"op", "down"}}, {{"op", "jump"}}}}},
       "Unknown sequence step op 'jump' " + kDash + " use move | down | up | keyDown | keyUp | scroll | wait."},
      {{{"type", "sequence"}, {"steps", {{{"op", "move"}}, {{"op", "keyDown"}, {"key", "Nope"}}}}},
       "Unknown key name: Nope"},
  };
  for (const Case& c : cases) {
    const json result = call("send_input", c.arguments);
    EXPECT_TRUE(isError(result)) << c.arguments;
    EXPECT_EQ(textOf(result), c.error) << c.arguments;
  }
  // A value of the wrong JSON type is no refusal with a text but an exception, which call() lets
  // through. The second and third requests have a good step before the bad one, so they too would
  // leave an action behind if steps were queued one at a time.
  const json wrongTypes[] = {{{"type", "click"}, {"x", "5"}, {"y", 1}},
                             {{"type", "sequence"}, {"steps", {{{"op", "move"}}, 7}}},
                             {{"type", "sequence"}, {"steps", {{{"op", "move"}}, {{"op", "move"}, {"x", "1"}}}}}};
  for (const json& arguments : wrongTypes) EXPECT_THROW(call("send_input", arguments), json::type_error) << arguments;
  // One check serves all cases above: no frame has been drawn since the start, so an action queued
  // by any of them would still be here.
  EXPECT_TRUE(queued().empty());
}

TEST_F(McpScreenToolsGlTest, screenshotsFitTheirLimitsAtTheWindowsAspect) {
  frames(2);
  struct Case {
    json arguments;
    int width;
    int height;
  };
  // Each side is limited first, then the picture is fitted inside at 16:9. A width of 10 is raised
  // to 64, giving 64 x 36. 5000 x 5000 is cut to 2048 wide, which makes 1152 high. With 1e30 and
  // -1e30 the height is raised to 64 and becomes the tighter limit: 64 * 16 / 9 = 113.8, about 114
  // wide.
  const Case cases[] = {
      {json::object(), 1280, 720},
      {{{"width", 10}}, 64, 36},
      {{{"width", 5000}, {"height", 5000}}, 2048, 1152},
      {{{"width", 1e30}, {"height", -1e30}}, 114, 64},
  };
  for (const Case& c : cases) {
    const json result = call("get_screenshot", c.arguments);
    ASSERT_FALSE(isError(result)) << c.arguments;
    ASSERT_EQ(result["content"].size(), 1u);
    const Picture picture = pictureOf(result["content"][0]);
    // One pixel of tolerance, because a fitted side such as 113.8 may be cut or rounded.
    EXPECT_NEAR(picture.width, c.width, 1) << c.arguments;
    EXPECT_NEAR(picture.height, c.height, 1) << c.arguments;
  }
  const std::string provideBoth =
      "Provide both 'cameraPosition' and 'lookAt' together, or neither (to use the live editor camera).";
  // The second request breaks two rules, a lone lookAt and an overlay with a custom view; the
  // missing half of the pair is reported first. An empty object counts as given, as the third
  // request shows.
  const std::pair<json, std::string> refusals[] = {
      {{{"cameraPosition", {{"x", 1}}}}, provideBoth},
      {{{"lookAt", json::object()}, {"includeOverlay", true}}, provideBoth},
      {{{"cameraPosition", json::object()}, {"lookAt", json::object()}, {"includeOverlay", true}},
       "includeOverlay captures the live window and can't be combined with a custom cameraPosition/lookAt. Use one "
       "or the other."},
  };
  for (const auto& [arguments, error] : refusals) EXPECT_EQ(textOf(call("get_screenshot", arguments)), error);
  EXPECT_THROW(call("get_screenshot", {{"width", "big"}}), json::type_error);
}

TEST_F(McpScreenToolsGlTest, aViewpointCaptureLeavesTheCameraWhereItWas) {
  frames(2);
  // Copies taken before the capture, in world space, so a change to a parent node of the camera
  // would show up as well.
  const Ogre::Vector3 position = engine->getCamera()->getDerivedPosition();
  const Ogre::Quaternion orientation = engine->getCamera()->getDerivedOrientation();
  // The empty lookAt is accepted as a point, though it names no coordinate; the call succeeds and
  // yields a picture.
  const json result = call("get_screenshot", {{"cameraPosition", {{"x", 500}, {"y", 300}, {"z", -200}}},
                                              {"lookAt", json::object()}});
  ASSERT_FALSE(isError(result)) << textOf(result);
  EXPECT_GT(pictureOf(result["content"][0]).width, 0);
  EXPECT_TRUE(engine->getCamera()->getDerivedPosition().positionEquals(position, 1e-4f));
  EXPECT_TRUE(engine->getCamera()->getDerivedOrientation().equals(orientation, Ogre::Radian(1e-4f)));
}

TEST_F(McpScreenToolsGlTest, onlyTheWindowCaptureShowsTheUiDrawnOverTheScene) {
  // An opaque magenta panel over the top left quarter of the window. The point (0.25, 0.25) is
  // pixel (320, 180), in the middle of it, and (0.75, 0.75) is pixel (960, 540), well outside.
  engine->hostUi = [] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(640, 360));
    // Pushed before Begin, since that is where ImGui draws the window background, and popped after
    // End so that the style stack is balanced in each frame.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(255, 0, 255, 255));
    ImGui::Begin("Panel", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::End();
    ImGui::PopStyleColor();
  };
  frames(3);
  // The thresholds are loose because JPEG does not keep colours exactly.
  const auto magenta = [](const std::array<int, 3>& rgb) { return rgb[0] > 200 && rgb[1] < 60 && rgb[2] > 200; };
  const Picture window = pictureOf(call("get_screenshot", {{"includeOverlay", true}})["content"][0]);
  const Picture scene = pictureOf(call("get_screenshot", json::object())["content"][0]);
  // Fatal, because at() must not be called on an empty picture.
  ASSERT_GT(window.width, 0);
  ASSERT_GT(scene.width, 0);
  EXPECT_TRUE(magenta(window.at(0.25f, 0.25f)));
  EXPECT_FALSE(magenta(scene.at(0.25f, 0.25f)));
  EXPECT_FALSE(magenta(window.at(0.75f, 0.75f)));
}

TEST_F(McpScreenToolsGlTest, aBurstTakesItsFramesAsJobsAndPausesBetweenThem) {
  frames(2);
  struct Case {
    json arguments;
    std::size_t images;
  };
  // The frame count is cut to a whole number and held between 2 and 24: 1 gives 2, 100 gives 24,
  // 5.9 gives 5, and 8 is the default. The value true is taken as the number 1 and so raised to 2.
  // A negative interval means no pause at all.
  const Case cases[] = {{{{"frames", 1}}, 2}, {{{"frames", 100}}, 24}, {{{"frames", 5.9}}, 5}, {json::object(), 8},
                        {{{"frames", true}, {"intervalSeconds", -1}}, 2}};
  for (const Case& c : cases) {
    pauses.clear();
    // The burst posts each frame as a job for the main thread, so it has to go through agentCall,
    // which keeps pumping while the tool waits.
    const json result = agentCall("get_screenshot_burst", c.arguments);
    ASSERT_EQ(result["content"].size(), c.images) << c.arguments << textOf(result);
    EXPECT_FALSE(result.contains("isError"));
    const Picture last = pictureOf(result["content"].back());
    EXPECT_LE(last.width, 480) << "absent sizes are limited to 480 x 300";
    EXPECT_LE(last.height, 300);
    // One side must reach its limit, or the picture would be smaller than it need be. At 16:9 that
    // is the width: 480 x 270.
    EXPECT_TRUE(last.width == 480 || last.height == 300);
    // The 0.15 is the tool's interval when none is given; here it matters only that it is above
    // zero. Pauses lie between frames, so there is one fewer than there are pictures.
    const bool paused = c.arguments.value("intervalSeconds", 0.15) > 0;
    EXPECT_EQ(pauses.size(), paused ? c.images - 1 : 0) << c.arguments;
  }
  pauses.clear();
  // The interval of 10 seconds is cut to 2, and three frames have two pauses. The width replaces
  // its own default only, so the height stays limited to 300, and 300 * 16 / 9 is 533.
  const json slow = agentCall("get_screenshot_burst", {{"frames", 3}, {"intervalSeconds", 10}, {"width", 640}});
  ASSERT_EQ(slow["content"].size(), 3u);
  EXPECT_EQ(pauses, (std::vector<std::chrono::nanoseconds>(2, std::chrono::seconds(2))));
  EXPECT_EQ(pictureOf(slow["content"][0]).width, 533) << "640 x 300 at 16:9";

  const std::string failed = "Tool 'get_screenshot_burst' failed: ";
  // rfind with position 0 asks whether the text starts with the prefix; the rest is the library's
  // wording and is left open. Note that true is refused as an interval, though it passes as a
  // frame count.
  EXPECT_EQ(textOf(agentCall("get_screenshot_burst", {{"frames", "x"}})).rfind(failed, 0), 0u);
  EXPECT_EQ(textOf(agentCall("get_screenshot_burst", {{"intervalSeconds", true}})).rfind(failed, 0), 0u);
  EXPECT_EQ(textOf(agentCall("get_screenshot_burst", json())).rfind(failed, 0), 0u);
  EXPECT_EQ(textOf(agentCall("get_screenshot_burst", {{"cameraPosition", json::object()}})),
            textOf(call("get_screenshot", {{"cameraPosition", json::object()}})))
      << "a frame's own refusal is the burst's answer";
}

TEST_F(McpScreenToolsGlTest, aBurstFrameThatTimesOutEndsTheBurstWithItsIndex) {
  frames(2);
  // The limit appears in the expected message as whole seconds, "1s", so the two must change
  // together. It also sets how long this test takes.
  server->jobLimitMs = 1000;
  // The first pause comes after the first frame's job: later jobs never run.
  server->sleepFor = [this](std::chrono::nanoseconds) { mainThreadBlocked = true; };
  // Indexes count from 0: frame 0 is taken before the first pause, and frame 1 is the one whose
  // job is left waiting. The whole burst then ends as an error.
  const json result = agentCall("get_screenshot_burst", {{"frames", 4}});
  EXPECT_TRUE(isError(result));
  EXPECT_EQ(textOf(result), "Burst frame 1 failed: editor did not respond within 1s (a native dialog may be open)");
  // Runs whatever the dispatcher still holds now, while the engine and the fixture are still
  // there, instead of leaving it for TearDown.
  server->dispatcher.pump();
}

TEST_F(McpScreenToolsGlTest, theSceneListAndRenderStatesReportEveryLiveObject) {
  // Four objects in a fixed order, which the indexes below rely on: a cube without an id, a second
  // cube with id 7, one without a scene node, and one whose name holds a byte that is not valid
  // UTF-8.
  TestSceneObject& first = addObject("Cube");
  first.giveEntity();
  first.getNode()->setPosition(1.5f, 2.0f, -3.0f);
  addObject("Cube").setXmlId(7);
  addNodelessObject("Lamp");
  addObject("Bad\xFFName");

  const json list = json::parse(textOf(call("get_scene_info", json::object())));
  EXPECT_EQ(list["playStatus"], "stopped");
  ASSERT_EQ(list["objectCount"], 4);
  EXPECT_EQ(list["objects"][0]["id"], "-1");
  // These coordinates can be held exactly in binary, so they compare equal after the trip through
  // float and text.
  EXPECT_EQ(list["objects"][0]["position"], json::array({1.5, 2.0, -3.0}));
  EXPECT_EQ(list["objects"][1]["id"], "7");
  EXPECT_EQ(list["objects"][2]["name"], "Lamp");
  // Without a node there is no position to tell; the key is left out, but the object is still
  // listed.
  EXPECT_FALSE(list["objects"][2].contains("position"));
  // The stray byte becomes U+FFFD, the replacement character, so the answer stays valid JSON and
  // can be parsed at all.
  EXPECT_EQ(list["objects"][3]["name"], "Bad\xEF\xBF\xBDName");
  // Pins the layout as well as the values: the answer is indented by two spaces, one member to a
  // line.
  EXPECT_NE(textOf(call("get_scene_info", json::object())).find("\n  \"objectCount\": 4,\n"), std::string::npos);

  const std::string cubes = textOf(call("get_render_state", {{"name", "Cube"}}));
  EXPECT_EQ(cubes.rfind("[id=-1 name=Cube] ", 0), 0u) << cubes;
  EXPECT_NE(cubes.find("\n[id=7 name=Cube] "), std::string::npos) << cubes;
  // One line per match, each ended by a line break, so two cubes make exactly two.
  EXPECT_EQ(std::count(cubes.begin(), cubes.end(), '\n'), 2);
  EXPECT_EQ(textOf(call("get_render_state", {{"id", 7}})), textOf(call("get_render_state", {{"id", "7"}})));
  // A fractional id is cut to its whole part, so 7.9 finds the object with id 7. Numbers and
  // strings are both accepted as ids.
  EXPECT_EQ(textOf(call("get_render_state", {{"id", 7.9}})), textOf(call("get_render_state", {{"id", "7"}})));
  // Three of the four objects have no id of their own and share -1, so this id does not pick out a
  // single object.
  const std::string unnamed = textOf(call("get_render_state", {{"id", -1}}));
  EXPECT_EQ(std::count(unnamed.begin(), unnamed.end(), '\n'), 3) << "every object without an element is -1";

  const std::string noMatch =
      "No live 3D object matches " + kDash + " see get_scene_info for the current names and ids.";
  const std::string exactlyOne =
      "get_render_state requires exactly one of 'name' or 'id' (as get_scene_info reports them).";
  // Names are matched with case here, unlike in the editor's own tree. Empty strings count as not
  // given, which is why the last request gets the same answer as one with no arguments.
  const std::pair<json, std::string> refusals[] = {
      {{{"id", "012"}}, noMatch},
      {{{"name", "cube"}}, noMatch},
      {{{"id", 1e30}}, noMatch},
      {{{"name", "Cube"}, {"id", 7}}, exactlyOne},
      {json::object(), exactlyOne},
      {{{"name", ""}, {"id", ""}}, exactlyOne},
  };
  for (const auto& [arguments, error] : refusals) {
    const json result = call("get_render_state", arguments);
    EXPECT_TRUE(isError(result)) << arguments;
    EXPECT_EQ(textOf(result), error) << arguments;
  }
  EXPECT_THROW(call("get_render_state", {{"id", json::array()}}), json::type_error);
}

TEST_F(McpScreenToolsGlTest, theUiListGivesBothSpacesAndNullForANeverDrawnElement) {
  ZrvButton& shown = addButton("Start");
  shown.setX(400);
  shown.setY(300);
  shown.setXmlId(12);
  frames(2);
  // Added after the frames on purpose: the direct calls below draw none, so this label is listed
  // without having been placed.
  addLabel("Late\xFF");
  const json list = json::parse(textOf(call("get_ui_info", json::object())));
  EXPECT_EQ(list["playStatus"], "stopped");
  EXPECT_EQ(list["uiSpace"].get<std::string>().rfind("position is the game's fixed 1280x720 virtual UI space", 0), 0u);
  ASSERT_EQ(list["elementCount"], 2);
  const json& start = list["elements"][0];
  EXPECT_EQ(start["id"], "12");
  // The position is given back as it was set, in the game's virtual space, while screenBounds are
  // checked only for order, since they depend on how the UI is laid out.
  EXPECT_EQ(start["position"], (json{{"x", 400.0}, {"y", 300.0}}));
  ASSERT_TRUE(start["screenBounds"].is_object());
  EXPECT_LT(start["screenBounds"]["left"].get<float>(), start["screenBounds"]["right"].get<float>());
  EXPECT_EQ(start["visible"], true);
  EXPECT_TRUE(list["elements"][1]["screenBounds"].is_null());
  EXPECT_EQ(list["elements"][1]["name"], "Late\xEF\xBF\xBD");
}

// A button of a level the screen does not show keeps the rectangle it was
// placed in, but is not there for an agent to see or click.
TEST_F(McpScreenToolsGlTest, anElementOfALevelNotShownHasNoBoundsAndIsNotClicked) {
  ZrvButton& away = addButton("Away");
  away.setLevel("Away");
  away.setX(400);
  away.setY(300);
  for (const char* level : {"Here", "Away"}) engine->addLevelIfNotExists(level);
  // Both levels exist, so the button is hidden because another level is current, not because its
  // own is unknown.
  engine->setLevel("Here");
  frames(2);
  const json hidden = json::parse(textOf(call("get_ui_info", json::object())));
  ASSERT_EQ(hidden["elementCount"], 1);
  EXPECT_TRUE(hidden["elements"][0]["screenBounds"].is_null());
  EXPECT_EQ(textOf(agentCall("click_element", {{"name", "Away"}, {"kind", "game"}})),
            "Game element 'Away' has no on-screen bounds (hidden or not drawn yet) " + kDash + " see get_ui_info.");
  EXPECT_TRUE(queued().empty());

  // The same button after the switch alone: it now has bounds and can be clicked, so the level was
  // the sole reason for the refusal above.
  engine->setLevel("Away");
  frames(2);
  const json shown = json::parse(textOf(call("get_ui_info", json::object())));
  EXPECT_TRUE(shown["elements"][0]["screenBounds"].is_object());
  EXPECT_FALSE(isError(agentCall("click_element", {{"name", "Away"}, {"kind", "game"}})));
}

TEST_F(McpScreenToolsGlTest, clickElementPressesAGameButtonWhileTheGameRuns) {
  // The button's handler name, "go", is looked up in this table; its one entry counts the clicks
  // in a Lua global that the test reads back.
  ASSERT_TRUE(LuaState::run(engine->getLua(), R"(
      clicks = 0
      main = {globalVars = {functions = {go = {{event = function() clicks = clicks + 1 end}}}}})"));
  ZrvButton& go = addButton("Go");
  go.setOnClick("go");
  go.setX(300);
  go.setY(200);
  go.setXmlId(5);
  // The button needs its bounds from a drawn frame before a click can be aimed at it.
  frames(2);
  engine->setRunning(true);
  engine->setPlayStatus(Playing);

  // With no kind given, the game's elements are searched even though the editor's are not tracked
  // during a game.
  const json byName = agentCall("click_element", {{"name", "Go"}});
  ASSERT_FALSE(isError(byName)) << textOf(byName);
  EXPECT_EQ(textOf(byName).rfind("Clicked Go at ", 0), 0u);
  // The first click has to be played out before the second is queued, so that the two arrive as
  // separate presses.
  play();
  const json byId = agentCall("click_element", {{"id", "5"}, {"kind", "game"}});
  ASSERT_FALSE(isError(byId)) << textOf(byId);
  play();
  // Waits for at least two, as the handler may run some frames after the input; the exact check
  // further down then catches a click that was counted twice.
  EXPECT_TRUE(framesUntil([this] {
    const auto counted = LuaState::run(engine->getLua(), "return clicks");
    return counted && counted.values.front().as<int>() >= 2;
  })) << "the two clicks";
  const auto clicks = LuaState::run(engine->getLua(), "return clicks");
  ASSERT_TRUE(clicks);
  EXPECT_EQ(clicks.values.front().as<int>(), 2);

  const std::string untracked = "No game element matched, and the editor UI isn't tracked while a game runs " + kDash +
                                " stop the game to click editor widgets, or recheck the name/id (get_ui_info / "
                                "get_editor_ui).";
  // Go exists as a game element, but kind "editor" rules that out, so the answer is the same as
  // for a name that matches nothing.
  EXPECT_EQ(textOf(agentCall("click_element", {{"name", "Go"}, {"kind", "editor"}})), untracked);
  EXPECT_EQ(textOf(agentCall("click_element", {{"name", "Gone"}})), untracked);
  addLabel("Hint");
  EXPECT_EQ(textOf(agentCall("click_element", {{"name", "Hint"}})),
            "Game element 'Hint' has no on-screen bounds (hidden or not drawn yet) " + kDash + " see get_ui_info.");
  EXPECT_TRUE(queued().empty());
  EXPECT_EQ(textOf(agentCall("click_element", {{"name", "Gone"}, {"kind", "game"}})),
            "No game element matches 'Gone' " + kDash + " see get_editor_ui / get_ui_info for the current names.");
  EXPECT_EQ(textOf(agentCall("get_editor_ui", json::object())),
            "The editor UI is tracked in edit mode only " + kDash +
                " a game is running. Stop the game (stop_game) to inspect the editor, or use get_ui_info for the "
                "running game's 2D elements.");
  EXPECT_EQ(textOf(agentCall("type_text", {{"name", "Field"}, {"text", "x"}})),
            "type_text works in edit mode only " + kDash + " a game is running.");
  // Put back before TearDown, so that the engine is not taken down with a game running.
  engine->setRunning(false);
  engine->setPlayStatus(Stopped);
}

namespace {

// A panel drawn through the recorded widgets, as the editor's panels are,
// over a game with its own 2D elements.
class McpUiActionsGlTest : public McpScreenToolsGlTest {
 protected:
  void SetUp() override {
    McpScreenToolsGlTest::SetUp();
    if (HasFatalFailure()) return;
    // Drawn again in every frame at a fixed place and size, so that a position found in one frame
    // is still right when the click is played later. The lambda uses this fixture's fields, which
    // hold the widgets' state between frames.
    engine->hostUi = [this] {
      ImGui::SetNextWindowPos(ImVec2(100, 100));
      ImGui::SetNextWindowSize(ImVec2(400, 300));
      // ImGui shows the text before ## and uses the whole string for the window's identity; the
      // tree test expects the shown part as the name.
      ImGui::Begin("Tools Panel##tools");
      if (RecordedWidgets::button("Apply")) ++applied;
      RecordedWidgets::inputText("Title", title);
      RecordedWidgets::checkbox("Snap", &snap);
      // "Far" is drawn in the first frame a capture records, then the list
      // scrolls it away: the capture saw it, the last frame did not.
      const std::size_t recorded = tracker.getRecords().size();
      // While a capture is off, the count stays at what the last one left. A drop while armed
      // therefore means that the records have started over. It takes an earlier capture to see
      // this: with recordsBefore at 0, no count can be smaller.
      const bool firstRecordedFrame = tracker.armed && recorded < recordsBefore;
      recordsBefore = recorded;
      ImGui::BeginChild("List", ImVec2(0, 100), true);
      ImGui::Dummy(ImVec2(10, 20));
      // Counts into the same field as Apply, so a press of the wrong button would show up in the
      // test's total.
      if (RecordedWidgets::button("Far")) ++applied;
      ImGui::Dummy(ImVec2(10, 400));
      // Set after Far has been drawn and recorded in this frame, and not reset, so the list stays
      // scrolled from then on.
      if (firstRecordedFrame && scrollAfterCapture) scrolledDown = true;
      // The list is 100 high and Far lies about 20 below its top, so a scroll of 300 takes it out
      // of view; the 400 high filler gives the list room to scroll that far. ImGui applies the new
      // position in the next frame.
      ImGui::SetScrollY(scrolledDown ? 300.0f : 0.0f);
      ImGui::EndChild();
      ImGui::End();
    };
    frames(3);
  }
  // Every component of a get_editor_ui answer, depth first.
  static void collect(const json& components, std::vector<json>& into) {
    // A parent goes in before its children. The components are copied, so the collected ones do
    // not depend on the tree.
    for (const json& component : components) {
      into.push_back(component);
      if (component.contains("children")) collect(component["children"], into);
    }
  }
  json editorUi(const json& arguments) {
    const json result = agentCall("get_editor_ui", arguments);
    // Checked for refusals too: whatever get_editor_ui answers, it must not leave the recorder
    // running.
    EXPECT_FALSE(tracker.armed) << arguments;
    // A refusal is plain text and not JSON, so the result is handed back as it is and the caller
    // reads it with textOf.
    if (isError(result)) return result;
    return json::parse(textOf(result));
  }

  // Presses of Apply and Far together.
  int applied = 0;
  bool scrollAfterCapture = false;
  bool scrolledDown = false;
  std::size_t recordsBefore = 0;
  std::string title = "old";
  bool snap = true;
};

}  // namespace

TEST_F(McpUiActionsGlTest, theEditorTreeNamesEveryComponentByATenCharacterId) {
  const json tree = editorUi(json::object());
  ASSERT_TRUE(tree.contains("components")) << tree;
  EXPECT_EQ(tree["space"].get<std::string>().rfind("screenBounds are window pixels", 0), 0u);
  std::vector<json> all;
  collect(tree["components"], all);
  // These point into the vector filled above, which must not grow while they are in use.
  const json* panel = nullptr;
  const json* snapBox = nullptr;
  for (const json& component : all) {
    const std::string id = component["id"];
    // Two characters for "0x" and eight upper-case hexadecimal digits, so leading zeros are kept.
    ASSERT_EQ(id.size(), 10u) << id;
    EXPECT_EQ(id.substr(0, 2), "0x");
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF", 2), std::string::npos) << id;
    if (component["name"] == "Tools Panel") panel = &component;
    if (component["name"] == "Snap") snapBox = &component;
  }
  ASSERT_NE(panel, nullptr) << "a panel is named without its ## suffix";
  EXPECT_FALSE(panel->contains("enabled")) << "only widgets tell enabled and checked";
  ASSERT_NE(snapBox, nullptr);
  EXPECT_EQ((*snapBox)["checked"], true);
  EXPECT_EQ((*snapBox)["enabled"], true);
  EXPECT_EQ((*snapBox)["type"], "checkbox");

  // The name is matched without regard to case, and depth 0 keeps the component itself but drops
  // its children.
  const json shallow = editorUi({{"name", "tOOLS pANEL"}, {"depth", 0}});
  ASSERT_EQ(shallow["componentCount"], 1) << shallow;
  EXPECT_EQ(shallow["components"][0]["id"], (*panel)["id"]);
  EXPECT_FALSE(shallow["components"][0].contains("children"));
  // Turns the hexadecimal id into a number, past its "0x", so that the next call can pass the same
  // id in decimal. An enormous depth is taken as a limit that cuts nothing off at the first level.
  const std::uint32_t id = std::stoul((*panel)["id"].get<std::string>().substr(2), nullptr, 16);
  const json byDecimalId = editorUi({{"id", std::to_string(id)}, {"depth", 1e30}});
  ASSERT_EQ(byDecimalId["componentCount"], 1) << byDecimalId;
  EXPECT_EQ(byDecimalId["components"][0]["id"], (*panel)["id"]);
  EXPECT_TRUE(byDecimalId["components"][0].contains("children"));

  EXPECT_EQ(textOf(editorUi({{"name", "Nope"}})),
            "No editor component matches 'Nope' " + kDash + " call get_editor_ui with no name/id to list them.");
  // Zero is a proper id that happens to match nothing, so it is refused; the text without a digit
  // further down counts as no id at all.
  EXPECT_EQ(textOf(editorUi({{"id", "0x0"}})),
            "No editor component matches id 0x0 " + kDash + " call get_editor_ui with no name/id to list them.");
  EXPECT_EQ(editorUi({{"id", "0xZZ"}})["componentCount"], tree["componentCount"]) << "no digit: the whole tree";
}

TEST_F(McpUiActionsGlTest, clickElementPrefersTheEditorAndRunsTheButtonOnceTheInputHasPlayed) {
  // Game buttons with the same names as the panel's, placed at (1000, 600), far outside the panel,
  // which ends at (500, 400). A click sent to the wrong one could not press the editor's button.
  for (const char* name : {"Apply", "Far"}) {
    ZrvButton& game = addButton(name);
    game.setX(1000);
    game.setY(600);
  }
  frames(2);
  // The test makes a capture of its own to learn where Apply is; the tool must report that same
  // point, cut to whole pixels, and disarm the recorder when it is done.
  tracker.arm();
  frames(2);
  const ZrvImguiUiTracker::UiTarget apply = tracker.findTarget("Apply", 0, false, false);
  ASSERT_TRUE(apply.visible);
  const json result = agentCall("click_element", {{"name", "apply"}});
  ASSERT_FALSE(isError(result)) << textOf(result);
  EXPECT_FALSE(tracker.armed);
  EXPECT_EQ(textOf(result), "Clicked Apply at " + std::to_string(static_cast<int>(apply.center.x)) + "," +
                                std::to_string(static_cast<int>(apply.center.y)) + ". " + ZrvMcpTools::kQueuedText);
  EXPECT_EQ(applied, 0) << "nothing is pressed before the queue plays";
  play();
  // Waiting for any press and then asking for exactly one tells a late press from a doubled one.
  EXPECT_TRUE(framesUntil([this] { return applied > 0; })) << "Apply";
  EXPECT_EQ(applied, 1);

  scrollAfterCapture = true;
  // Two frames follow each pump, so the frame that records Far is followed by one with the list
  // scrolled before the next job looks at it.
  const json far = agentCall("click_element", {{"name", "Far"}}, 2);
  EXPECT_EQ(textOf(far), "Editor component 'Far' is scrolled out of view " + kDash +
                             " scroll its panel (send_input type 'scroll') and retry.")
      << "the game's own Far is not clicked instead";
  // With no kind given, the message speaks of an "auto" element; with one, it names that kind.
  EXPECT_EQ(textOf(agentCall("click_element", {{"name", "Ghost"}})),
            "No auto element matches 'Ghost' " + kDash + " see get_editor_ui / get_ui_info for the current names.");
  EXPECT_EQ(textOf(agentCall("click_element", {{"name", "Ghost"}, {"kind", "editor"}})),
            "No editor element matches 'Ghost' " + kDash + " see get_editor_ui / get_ui_info for the current names.");
  EXPECT_EQ(textOf(agentCall("click_element", json::object())),
            "click_element needs 'name' or 'id' (from get_editor_ui or get_ui_info).");
  EXPECT_TRUE(queued().empty());
  // Still the one press of Apply from above: none of the refused clicks reached Far.
  EXPECT_EQ(applied, 1);
}

TEST_F(McpUiActionsGlTest, typeTextReplacesAFieldOrInsertsAtTheCursor) {
  // Without append, the typed text takes the place of the whole content, "old".
  const json replaced = agentCall("type_text", {{"name", "Title"}, {"text", "new"}});
  ASSERT_FALSE(isError(replaced)) << textOf(replaced);
  EXPECT_EQ(textOf(replaced), std::string("Typing into Title: \"new\". ") + ZrvMcpTools::kQueuedText);
  play();
  EXPECT_TRUE(framesUntil([this] { return title == "new"; })) << title;
  // A click elsewhere first, so that the next one is no double click
  // (which selects the whole field).
  ASSERT_FALSE(isError(call("send_input", {{"type", "click"}, {"x", 20}, {"y", 700}})));
  play();
  // Appending types at the cursor and leaves the content in place, so "er" turns "new" into
  // "newer".
  ASSERT_FALSE(isError(agentCall("type_text", {{"name", "Title"}, {"text", "er"}, {"append", true}})));
  play();
  EXPECT_EQ(title, "newer") << "the click leaves the cursor after the short text";

  // Apply is a widget of the wrong type and is told so by name, while Tools Panel is a window,
  // which does not match as an input at all.
  const std::pair<json, std::string> refusals[] = {
      {{{"name", "Title"}}, "type_text needs 'text' to type."},
      {{{"text", "x"}}, "type_text needs 'name' or 'id' of an input component (get_editor_ui)."},
      {{{"name", "Apply"}, {"text", "x"}},
       "Component 'Apply' is not a text input " + kDash +
           " use click_element for it, or pick an 'input' component from get_editor_ui."},
      {{{"name", "Tools Panel"}, {"text", "x"}},
       "No editor input matches 'Tools Panel' " + kDash + " call get_editor_ui (interactiveOnly:true) to list inputs."},
  };
  for (const auto& [arguments, error] : refusals) {
    EXPECT_EQ(textOf(agentCall("type_text", arguments)), error) << arguments;
    EXPECT_FALSE(tracker.armed) << arguments;
  }
  EXPECT_TRUE(queued().empty());
}

TEST_F(McpUiActionsGlTest, anArgumentOfTheWrongTypeLeavesTheRecorderDisarmed) {
  // In the second and third calls the name is good and a later argument is wrong, so a recorder
  // armed before that argument was read would stay armed.
  const std::pair<std::string, json> calls[] = {
      {"click_element", {{"name", 5}}},
      {"click_element", {{"name", "Apply"}, {"holdSeconds", "long"}}},
      {"type_text", {{"name", "Title"}, {"text", "x"}, {"append", "yes"}}},
      {"get_editor_ui", {{"depth", "all"}}},
  };
  for (const auto& [name, arguments] : calls) {
    const json result = agentCall(name, arguments);
    EXPECT_TRUE(isError(result));
    // Compares only the start, which is the JSON library's own prefix for a type error; what
    // follows names the types and differs from call to call.
    EXPECT_EQ(textOf(result).rfind("[json.exception.type_error.302] type must be ", 0), 0u) << textOf(result);
    EXPECT_FALSE(tracker.armed) << name << " " << arguments;
  }
  EXPECT_TRUE(queued().empty());
}
