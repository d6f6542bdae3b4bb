// Assets dragged from the library into the 3D view: the highlighted object
// and the preview while hovering, what a release makes of each asset type,
// cancels, one undo step per drop, and objects that go away mid-drag.
#include "editor/assetlibrary/AssetLibraryPanelGlFixture.h"
#include "editor/attributes/PixelProbe.h"
#include "engine/core/ScreenMapping.h"
#include "engine/document/ZrvEditGroup.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/input/ZrvInputStep.h"
#include "engine/scene/ZrvBase3D.h"

#include <OgreCamera.h>
#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <OgreSceneNode.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <pugixml.hpp>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

using Panel = AssetLibraryPanel;

// A cube above the horizon, and a group whose two cubes hang one and two
// levels below it, right of the library window; one more cube behind the
// window. Turned by 45 degrees, the cubes leave sky between them and the
// ends of their boxes' top edges.
constexpr const char* kScene = R"(
    <Cube name="behind" x="-300" y="200" z="300" rotationY="45" width="120" height="120" depth="120"/>
    <Cube name="box" x="150" y="250" z="300" rotationY="45" width="120" height="120" depth="120"/>
    <Group name="Pack" x="450" y="250" z="300">
      <Cube name="left" x="-90" rotationY="45" width="80" height="80" depth="80"/>
      <Group name="inner"><Cube name="right" x="90" rotationY="45" width="80" height="80" depth="80"/></Group>
    </Group>)";

// A triangle eight units high: its automatic scale is 50.
constexpr const char* kCrateObj = "v 0 0 0\nv 2 0 0\nv 0 8 0\nf 1 2 3\n";

// Each test opens a scene, plays synthetic mouse and key steps through the engine, then compares
// the panel's own fields with what was really drawn and with the document. The helpers that hold
// an ASSERT return void, and a failure there leaves just the helper, so tests check again for the
// state they depend on, such as an active drag.
class AssetLibraryDragGlTest : public AssetLibraryPanelGlTest {
 protected:
  void SetUp() override {
    AssetLibraryPanelGlTest::SetUp();
    // An ASSERT that fails in the base set-up returns from that function alone; without this check
    // the lines below would run on a fixture that is not ready.
    if (HasFatalFailure()) return;
    standInShell();
    // As in the editor: an undone document runs again. The clock stands
    // still, so only edit groups end undo steps.
    store->setOnSnapshotApplied([this](const std::string& text) {
      store->updateSourceFile(text);
      engine->updateScript(false, nullptr, false);
    });
    store->setClock([] { return 100.0; });
    putLocal("textures", "grid.png");
    putLocal("textures", "dots.png");
    serve("/editor/models/crate.obj", kCrateObj);
    // The list names barrel.obj, but only crate.obj has a body served here; a test that drags the
    // barrel has to serve its file itself.
    replyTo("getModels", R"({"models":["barrel.obj","crate.obj"]})");
    replyTo("getSounds", R"({"sounds":["beep.wav"]})");
  }
  // The order matters: first the downloads end, then recording stops, then the callbacks that hold
  // this fixture are taken off, and the store is emptied before the base class takes the engine
  // down.
  void TearDown() override {
    // A held download ends before the members its answer reads go.
    letTheModelFileThrough();
    // The engine is missing when the set-up failed early, and TearDown runs even then.
    if (engine) framesUntil([this] { return !engine->getHttpClient()->hasActiveRequests(); });
    store->setHistoryEnabled(false);
    store->clearHistoryState();
    // The store comes from getInstance and is shared between tests, so a callback left on it would
    // still point at this fixture after its end.
    store->setOnSnapshotApplied(nullptr);
    store->setClock(nullptr);
    store->clear();
    AssetLibraryPanelGlTest::TearDown();
  }

  // A lit scene of `body`, run as the editor runs it; the undo history
  // starts here.
  void open(const std::string& body) {
    // What the last scene still loads lands before the next one is made.
    ASSERT_TRUE(framesUntil([this] { return !engine->getHttpClient()->hasActiveRequests(); }));
    frames(3);
    store->clear();
    ASSERT_TRUE(store->addSourceFile("<Quillmoor3D><DirectionalLight name=\"sun\"/>" + body + "</Quillmoor3D>"));
    bool loaded = false;
    engine->updateScript(false, [&loaded] { loaded = true; }, false);
    ASSERT_TRUE(framesUntil([&loaded] { return loaded; }));
    frames(3);
    // Recording is switched on only once the scene has loaded. A test that opens one scene per
    // case comes here with the history still on from the case before, so resetHistory also drops
    // whatever the reload recorded; after it canUndo tells of the test's own edits alone.
    store->setHistoryEnabled(true);
    store->resetHistory();
    settleLists();
  }
  // The document runs again after an undo; true once `name` is back.
  bool backInTheScene(const std::string& name) {
    // Waits for the script loads to end as well as for the name, because callers go on to aim the
    // mouse at the object.
    const bool back =
        framesUntil([this, &name] { return engine->scriptLoadsInFlight == 0 && engine->getModelByName(name); });
    // Its bounds are those of a drawn frame.
    frames(2);
    return back;
  }

  // The lookups from here on start at the store's current document each time. An undo puts the
  // document's text back, so nodes are looked up again after one instead of being kept.
  pugi::xml_node root() { return store->getMainSourceFile()->document_element(); }
  // Searches all depths and gives the first match, or an empty node that tests as false, which is
  // how the tests ask whether an element exists.
  pugi::xml_node named(const std::string& name) {
    return root().find_node([&name](const pugi::xml_node& node) { return name == node.attribute("name").value(); });
  }
  // A missing element or id gives -1, the same value dropTargetId has when nothing is targeted.
  int idOf(const std::string& name) { return named(name).attribute("id").as_int(-1); }
  // Gives an empty text for a missing attribute and for a missing element alike, so a check
  // against "" does not prove that the element is there.
  std::string attributeOf(const std::string& name, const char* attribute) {
    return named(name).attribute(attribute).value();
  }
  // Collects the elements of this tag at any depth. The result is a snapshot that does not grow
  // with the document, so wait conditions call this again on each pass.
  std::vector<pugi::xml_node> elements(const std::string& command) {
    std::vector<pugi::xml_node> found;
    for (const pugi::xpath_node& each : root().select_nodes(("//" + command).c_str())) found.push_back(each.node());
    return found;
  }
  // The edit an editor, an undo or an agent makes: the live objects torn
  // down in place, then the element taken out, as one undo step.
  void removeLive(pugi::xml_node element) {
    ASSERT_TRUE(element);
    // Taken first, because the element no longer leads to its parent once it is removed.
    pugi::xml_node parent = element.parent();
    // The group lasts until the function returns, so one undo brings the element back whole.
    ZrvEditGroup group(store);
    // The live objects and the registration are found through the element, so both go while it is
    // still in the document; removeChild, which ends the element, comes last.
    engine->destroyObjectSubtree(element);
    store->unregisterSubtree(element);
    store->removeChild(parent, element);
  }

  // The result is a window pixel and serves both as a mouse position and as a place to read in the
  // image from window().
  ImVec2 onScreen(const Ogre::Vector3& world) {
    Ogre::Vector2 pixel;
    EXPECT_TRUE(ScreenMapping::projectToWindow(*engine->getCamera(), world, pixel));
    return ImVec2(pixel.x, pixel.y);
  }
  // Reads the bounds the scene node worked out at its last update, so the scene must have run some
  // frames since the object was made or moved.
  Ogre::AxisAlignedBox boundsOf(const std::string& name) {
    ZrvBase3D* object = engine->getModelByName(name);
    EXPECT_TRUE(object && object->getNode()) << name;
    return object && object->getNode() ? object->getNode()->_getWorldAABB() : Ogre::AxisAlignedBox();
  }
  // Low on the object's front, away from the top of its box.
  ImVec2 hoverOver(const std::string& name) {
    const Ogre::AxisAlignedBox box = boundsOf(name);
    const Ogre::Vector3 centre = box.getCenter();
    // With a half height of 60 the point lies 18 units below the centre. The box's nearest z is
    // right for a cube turned by 45 degrees too, as its vertical edge facing the camera lies in
    // the middle of the box's front.
    return onScreen(Ogre::Vector3(centre.x, centre.y - 0.3f * box.getHalfSize().y, box.getMinimum().z));
  }
  // A point on the top front edge of the object's bounding box, `along`
  // its half length right of the middle: sky while no box is drawn.
  ImVec2 topEdgeOf(const std::string& name, float along) {
    const Ogre::AxisAlignedBox box = boundsOf(name);
    // For a cube 120 wide turned by 45 degrees, half the box's length is about 85, so 0.7 lands
    // about 59 units right of the middle. The cube's own surface is far behind the box's front
    // there, which leaves the point clear of the cube.
    return onScreen(Ogre::Vector3(box.getCenter().x + along * box.getHalfSize().x, box.getMaximum().y,
                                  box.getMinimum().z));
  }
  // Copies the whole window as shown, user interface included, so a probed point must not lie
  // under the library window.
  Ogre::Image window() {
    Ogre::RenderWindow& shown = *engine->getWindow();
    Ogre::Image image(Ogre::PF_BYTE_RGBA, shown.getWidth(), shown.getHeight());
    shown.copyContentsToMemory(Ogre::Box(0, 0, shown.getWidth(), shown.getHeight()), image.getPixelBox());
    return image;
  }
  // Whether a white line, a bounding box's edge, crosses the few pixels
  // above and below `at`.
  bool boxShownAt(ImVec2 at) {
    const Ogre::Image image = window();
    const auto x = static_cast<std::size_t>(at.x);
    // Seven rows of a single column are enough: the edge runs across the column, and the spare
    // rows take up the rounding of the projected point.
    for (auto y = static_cast<std::size_t>(at.y) - 3; y <= static_cast<std::size_t>(at.y) + 3; ++y) {
      if (nearBytes(image.getColourAt(x, y, 0), 255, 255, 255, 30)) return true;
    }
    return false;
  }
  // What the drag preview drew last frame, without spaces; empty when it
  // was not drawn.
  static std::string previewText() {
    ImGuiWindow* window = ImGui::FindWindowByName("##assetLibraryDragPreview");
    // ImGui keeps a window it has once made, so finding it by name does not mean it was drawn;
    // Active tells that. Before the first drag there is no window at all.
    return window && window->Active ? drawnText(window) : "";
  }

  void play(const std::vector<ZrvInputStep>& steps) {
    std::string error;
    ASSERT_TRUE(engine->queueSyntheticSequence(steps, error)) << error;
    playQueued();
  }
  // As the helpers below use them, op 0 moves the pointer, 1 and 2 press and release a mouse
  // button, 3 and 4 press and release a key, and 6 carries nothing but a duration.
  static ZrvInputStep step(int op, float seconds = 0.0f) {
    ZrvInputStep made;
    made.op = op;
    made.seconds = seconds;
    return made;
  }
  static ZrvInputStep moveStep(ImVec2 to, float seconds) {
    ZrvInputStep made = step(0, seconds);
    made.x = static_cast<int>(to.x);
    made.y = static_cast<int>(to.y);
    return made;
  }
  // Presses on the cell of `label` and moves to `to` with the button held.
  void dragFrom(const std::string& label, ImVec2 to) {
    ImVec2 cell;
    ASSERT_TRUE(settledAt(label, cell)) << label;
    // The button stays down at the end, so a caller has to follow with release(), even after a
    // cancelled drag; until then the panel refuses a new one.
    play({moveStep(cell, 0.05f), step(1), moveStep(to, 0.3f), step(6, 0.1f)});
  }
  void moveTo(ImVec2 to) { play({moveStep(to, 0.2f), step(6, 0.1f)}); }
  // Lifts the left button wherever the pointer is. After a cancel it drops nothing and only ends
  // the held press.
  void release() { play({step(2), step(6, 0.1f)}); }
  void pressEscape() {
    ZrvInputStep down = step(3);
    down.key = "Esc";
    ZrvInputStep up = step(4);
    up.key = "Esc";
    play({down, step(6, 0.05f), up});
  }
  // Plays while the left button is still held by dragFrom, which makes it a cancel and not a plain
  // click.
  void clickRight() {
    ZrvInputStep down = step(1);
    down.button = OgreBites::BUTTON_RIGHT;
    ZrvInputStep up = step(2);
    up.button = OgreBites::BUTTON_RIGHT;
    play({down, step(6, 0.05f), up});
  }

  // Whether the nearest entity under the window point is the object's.
  bool nearestUnder(ImVec2 at, const std::string& name) {
    const std::vector<std::string> hits = engine->getEntitiesUnderScreenPoint(
        static_cast<int>(at.x), static_cast<int>(at.y), SceneObject, true, 0, true);
    return !hits.empty() && hits.front() == engine->getModelByName(name)->getEntityName();
  }

  // The download of `path` waits until the test lets it through.
  void holdTheModelFile(const std::string& path) {
    {
      const std::lock_guard<std::mutex> lock(gateMutex);
      // The gate is closed before the handler that waits on it is installed, so no request for the
      // path can find it still open from an earlier case.
      modelLetThrough = false;
    }
    server.setHandler([this, path](const StubRequest& request) {
      if (request.path == path) {
        std::unique_lock<std::mutex> lock(gateMutex);
        // The condition lets a request through at once when the gate was opened before it came,
        // and ignores wake-ups without cause. The time limit frees the server should a test never
        // open the gate.
        gateOpened.wait_for(lock, std::chrono::seconds(30), [this] { return modelLetThrough; });
      }
      // The lock ends with the block above, so it is not held while the answer is made; requests
      // for other paths never wait.
      return answer(request);
    });
  }
  void letTheModelFileThrough() {
    {
      const std::lock_guard<std::mutex> lock(gateMutex);
      // Changed under the mutex the handler waits with, so a request that is just about to sleep
      // cannot miss the opening. TearDown calls this whether or not a download is held.
      modelLetThrough = true;
    }
    gateOpened.notify_all();
  }

  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
  // Sky, right of the cubes.
  const ImVec2 emptySpace{1750, 120};
  // The gate of a held download.
  std::mutex gateMutex;
  std::condition_variable gateOpened;
  bool modelLetThrough = false;
};

enum class Ending { OverTheCube, OverEmptySpace, OverThePanel, Escape, RightClick };

// Every case hovers the same cube first and checks the full highlight, then ends differently.
// Empty space still makes a material but textures nothing, while the panel, Escape and the right
// click must leave the document as it was.
TEST_F(AssetLibraryDragGlTest, aTextureTexturesTheCubeItIsReleasedOnAndOnlyAReleaseInTheSceneMakesAMaterial) {
  struct Case {
    const char* name;
    Ending ending;
    bool materialMade;
    bool cubeTextured;
  };
  const Case cases[] = {
      {"over the cube", Ending::OverTheCube, true, true},
      {"over empty space", Ending::OverEmptySpace, true, false},
      {"over the panel", Ending::OverThePanel, false, false},
      {"after Escape", Ending::Escape, false, false},
      {"after a right click", Ending::RightClick, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(kScene);
    selected.clear();
    clickLabel("Local");
    // Measured before the drag and used to the end of the case, since neither the camera nor the
    // cube moves.
    const ImVec2 edge = topEdgeOf("box", 0.7f);
    ASSERT_FALSE(boxShownAt(edge)) << "no box before the drag";

    dragFrom("grid.png", hoverOver("box"));
    EXPECT_TRUE(framesUntil([&] {
      return panel->dragActive && panel->dropTargetId == idOf("box") && boxShownAt(edge) &&
             previewText() == "grid.pngApplyto:box";
    })) << "the drag over the cube";
    ASSERT_TRUE(panel->dragActive);
    // The wait above only says that the whole combination was not reached; these separate checks
    // show which part of it failed.
    EXPECT_EQ(panel->dropTargetId, idOf("box"));
    EXPECT_TRUE(boxShownAt(edge)) << "the hovered cube's bounding box";
    EXPECT_EQ(previewText(), "grid.pngApplyto:box");

    switch (c.ending) {
      case Ending::OverTheCube:
        break;
      case Ending::OverEmptySpace:
        moveTo(emptySpace);
        break;
      // The cube "behind" lies under this very point, as nearestUnder confirms. A drag that looked
      // through the library window would target it, and the texture check at the end of the case
      // would notice.
      case Ending::OverThePanel:
        // The cell the drag began on is still ImGui's active item here.
        ASSERT_TRUE(nearestUnder(hoverOver("behind"), "behind"));
        moveTo(hoverOver("behind"));
        break;
      case Ending::Escape:
        pressEscape();
        EXPECT_TRUE(framesUntil([this] { return !panel->dragActive; })) << "Escape";
        break;
      case Ending::RightClick:
        clickRight();
        EXPECT_TRUE(framesUntil([this] { return !panel->dragActive; })) << "the right click";
        break;
    }
    if (c.ending != Ending::OverTheCube) {
      EXPECT_TRUE(framesUntil([&] {
        // Only the "Apply to" part must go before the release: over the panel or empty space the
        // drag is still alive and may go on showing the asset's name.
        return !boxShownAt(edge) && panel->dropTargetId == -1 && previewText().find("Applyto:") == std::string::npos;
      })) << "the cube is no target";
      EXPECT_FALSE(boxShownAt(edge)) << "the box goes before the release";
      EXPECT_EQ(panel->dropTargetId, -1);
      EXPECT_THAT(previewText(), Not(HasSubstr("Applyto:")));
    }
    release();
    EXPECT_TRUE(framesUntil([&] {
      return !panel->dragActive && !boxShownAt(edge) && previewText().empty() &&
             elements("Material").size() == (c.materialMade ? 1u : 0u);
    })) << "the drag's end";
    EXPECT_FALSE(panel->dragActive);
    EXPECT_FALSE(boxShownAt(edge)) << "no box after the end";
    EXPECT_EQ(previewText(), "");

    const std::vector<pugi::xml_node> materials = elements("Material");
    ASSERT_EQ(materials.size(), c.materialMade ? 1u : 0u);
    if (c.materialMade) {
      // The scene starts without materials, so the first generated name is material1.
      EXPECT_STREQ(materials[0].attribute("name").value(), "material1");
      EXPECT_STREQ(materials[0].attribute("picture").value(), "local:grid.png");
    }
    EXPECT_EQ(attributeOf("box", "texture"), c.cubeTextured ? "material1" : "");
    EXPECT_EQ(attributeOf("behind", "texture"), "") << "the window hides it";
    // Just a drop that textures an object reports a selection; the material made over empty space
    // selects nothing.
    EXPECT_EQ(selected, c.cubeTextured ? std::vector<int>{idOf("box")} : std::vector<int>{});
    // After a cancelled drag the history must still be empty, which catches any write to the
    // document, not only a new material.
    EXPECT_EQ(store->canUndo(), c.materialMade) << "nothing else was written";
  }
}

TEST_F(AssetLibraryDragGlTest, aTextureDropIsOneUndoStepAndTheSamePictureDroppedAgainReusesItsMaterial) {
  open(R"(<Material name="old" color="0x336699"/>
      <Cube name="box" x="120" y="250" width="120" height="120" depth="120" texture="old"/>)");
  clickLabel("Local");
  const auto dropOnTheCube = [this] {
    // The panel reports each drop on the cube by a selection. That is the one sign that works for
    // a repeated drop too, which leaves the material and the texture as they are.
    const std::size_t before = selected.size();
    dragFrom("grid.png", hoverOver("box"));
    release();
    EXPECT_TRUE(framesUntil([&] { return selected.size() > before; })) << "no drop on the cube";
  };
  dropOnTheCube();
  ASSERT_EQ(elements("Material").size(), 2u);
  EXPECT_EQ(attributeOf("box", "texture"), "material1");
  // The next edit, at once: the drop's step is closed already.
  pugi::xml_node box = named("box");
  // The clock stands still, so this edit would join the drop's step if that were left open. The
  // two undos below tell them apart: the first turns y from 260 back to 250 and keeps material1,
  // the second removes material1 and restores "old".
  store->setAttribute(box, "y", "260");

  ASSERT_TRUE(store->undo());
  EXPECT_EQ(attributeOf("box", "y"), "250");
  EXPECT_TRUE(named("material1"));
  EXPECT_EQ(attributeOf("box", "texture"), "material1");
  ASSERT_TRUE(store->undo());
  EXPECT_FALSE(named("material1")) << "the material and the cube's texture go together";
  EXPECT_EQ(attributeOf("box", "texture"), "old");
  // The undo runs the document again, and the next drop needs the new cube's bounds to aim at.
  ASSERT_TRUE(backInTheScene("box"));

  dropOnTheCube();
  dropOnTheCube();
  const std::vector<pugi::xml_node> materials = elements("Material");
  // "old" and one material1: the first of these two drops makes it anew after the undo, the second
  // finds it by its picture.
  ASSERT_EQ(materials.size(), 2u) << "one material for the picture";
  EXPECT_STREQ(materials[1].attribute("name").value(), "material1");
  EXPECT_STREQ(materials[1].attribute("picture").value(), "local:grid.png");
  EXPECT_EQ(attributeOf("box", "texture"), "material1");
  // One entry for each of the three drops, all the same id, so the cube keeps its id through the
  // undo.
  EXPECT_EQ(selected, std::vector<int>(3, idOf("box")));
}

TEST_F(AssetLibraryDragGlTest, modelSoundAndVideoDragsShowNoTargetAndMakeTheirElementWhereverReleased) {
  struct Case {
    const char* tab;
    const char* source;
    const char* cell;
    const char* command;
    const char* fileName;
  };
  putLocal("videos", "clip.mp4");
  // A public asset is written by its bare file name and a local one with "local:" in front. The
  // videos row has no source to click.
  const Case cases[] = {
      {"Models", "Public", "crate.obj", "Model", "crate.obj"},
      {"Sounds", "Public", "beep.wav", "LoadSound", "beep.wav"},
      {"Videos", nullptr, "clip.mp4", "Video", "local:clip.mp4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    open(kScene);
    selected.clear();
    clickLabel(c.tab);
    if (c.source) clickLabel(c.source);
    settleLists();
    const ImVec2 edge = topEdgeOf("box", 0.7f);

    dragFrom(c.cell, hoverOver("box"));
    EXPECT_TRUE(framesUntil([&] { return panel->dragActive && previewText() == c.cell; })) << "no drag";
    ASSERT_TRUE(panel->dragActive);
    // The pointer is over a cube that would take a texture, so the missing target comes from the
    // asset's type and not from the place.
    EXPECT_EQ(panel->dropTargetId, -1);
    EXPECT_FALSE(boxShownAt(edge));
    EXPECT_EQ(previewText(), c.cell);
    release();

    EXPECT_TRUE(framesUntil([&] { return elements(c.command).size() == 1; })) << "no drop";
    const std::vector<pugi::xml_node> made = elements(c.command);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_STREQ(made[0].attribute("fileName").value(), c.fileName);
    EXPECT_EQ(selected, std::vector<int>{made[0].attribute("id").as_int(-1)});
    EXPECT_EQ(attributeOf("box", "texture"), "");
  }
}

TEST_F(AssetLibraryDragGlTest, aSoundAlreadyLoadedIsSelectedInsteadOfLoadedAgain) {
  // The scene already holds a sound with another file, so the panel has to compare files: just any
  // LoadSound must not count as the dropped one.
  open(R"(<LoadSound name="music" fileName="theme.wav"/>)");
  clickLabel("Sounds");
  settleLists();
  for (int drop = 0; drop < 2; ++drop) {
    dragFrom("beep.wav", emptySpace);
    release();
    EXPECT_TRUE(framesUntil([&] { return selected.size() == static_cast<std::size_t>(drop) + 1; })) << "no drop";
  }
  const std::vector<pugi::xml_node> sounds = elements("LoadSound");
  // "music" and one new sound after two drops; the second drop adds a selection but no element.
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_STREQ(sounds[1].attribute("name").value(), "sound1");
  EXPECT_STREQ(sounds[1].attribute("fileName").value(), "beep.wav");
  EXPECT_EQ(selected, std::vector<int>(2, idOf("sound1"))) << "made, then found by its file";
}

TEST_F(AssetLibraryDragGlTest, theNewIdIsReadFromItsLeadingDigitsAndAnAnswerWithoutAnyIsLoggedAndSelectsNothing) {
  struct Case {
    const char* answer;
    std::vector<int> selected;
    bool logged;
  };
  // In " 7 made" the space is skipped and reading stops after the digit, which gives 7. "none" has
  // no digit to start with, so it is logged and selects nothing.
  const Case cases[] = {
      {"", {}, false},
      {"none", {}, true},
      {" 7 made", {7}, false},
  };
  putLocal("videos", "clip.mp4");
  open("");
  clickLabel("Videos");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.answer + "\"");
    selected.clear();
    int made = 0;
    // Answers in place of the fixture's own callback, so no element is made and the answer alone
    // decides what is selected.
    panel->createBlockCallback = [&c, &made](const std::string&, const std::map<std::string, std::string>&) {
      ++made;
      return std::string(c.answer);
    };
    dragFrom("clip.mp4", emptySpace);
    release();
    EXPECT_TRUE(framesUntil([&] { return made == 1; })) << "no drop";
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(log.recorder().contains(std::string("AssetLibraryPanel: failed to parse block id: ") + c.answer),
              c.logged);
  }
}

TEST_F(AssetLibraryDragGlTest, aDroppedModelStandsAtTheDropPointAndItsScaleIsAnUndoStepOfItsOwn) {
  // The same model is put in the local store and served as a public one, so both cases expect the
  // same scale. The length comes from strlen, which keeps the text's closing zero out of the file.
  ASSERT_TRUE(FileManager::writeBinaryFile(LocalStorage::getAssetFilePath("models", "crate.obj"),
                                           std::vector<std::uint8_t>(kCrateObj, kCrateObj + std::strlen(kCrateObj))));
  struct Case {
    const char* source;
    const char* fileName;
  };
  for (const Case& c : {Case{"Public", "crate.obj"}, Case{"Local", "local:crate.obj"}}) {
    SCOPED_TRACE(c.source);
    open("");
    clickLabel("Models");
    clickLabel(c.source);
    settleLists();
    // On the ground, where no object stands.
    const ImVec2 drop(1500, 800);
    dragFrom("crate.obj", drop);
    release();
    EXPECT_TRUE(framesUntil([this] { return elements("Model").size() == 1; })) << "no drop";
    // Worked out from the same pixel the drop used. The texts are compared through coordinateText
    // because the document holds rounded values.
    const Ogre::Vector3 expected = engine->convert2DTo3D(drop);
    const std::vector<pugi::xml_node> models = elements("Model");
    ASSERT_EQ(models.size(), 1u);
    EXPECT_STREQ(models[0].attribute("fileName").value(), c.fileName);
    EXPECT_EQ(models[0].attribute("x").value(), Panel::coordinateText(expected.x));
    EXPECT_EQ(models[0].attribute("y").value(), Panel::coordinateText(expected.y));
    EXPECT_EQ(models[0].attribute("z").value(), Panel::coordinateText(expected.z));
    // Compares the number itself, so a fault in coordinateText cannot hide by appearing on both
    // sides of the text checks.
    EXPECT_NEAR(models[0].attribute("x").as_float(), expected.x, 0.01f);

    ASSERT_TRUE(framesUntil([&models] { return !models[0].attribute("scaleZ").empty(); }))
        << "scaled once its file has loaded";
    // The triangle is 8 units high, so a scale of 50 makes it 400 high; all three axes get the
    // same factor to keep its shape.
    for (const char* axis : {"scaleX", "scaleY", "scaleZ"}) EXPECT_STREQ(models[0].attribute(axis).value(), "50");
    ASSERT_TRUE(store->undo());
    ASSERT_EQ(elements("Model").size(), 1u) << "the first undo takes the scale only";
    // Looked up again, since `models` was filled before the undo put the document's text back.
    EXPECT_TRUE(elements("Model")[0].attribute("scaleX").empty());
    ASSERT_TRUE(store->undo());
    EXPECT_THAT(elements("Model"), IsEmpty());
  }
}

TEST_F(AssetLibraryDragGlTest, aModelRemovedOrAPanelGoneBeforeItsFileArrivesIsLeftAlone) {
  struct Case {
    const char* name;
    bool panelGone;
    // A file of its own each: a cached one would arrive at once.
    const char* file;
  };
  for (const Case& c : {Case{"the model removed", false, "crate.obj"}, Case{"the panel gone", true, "barrel.obj"}}) {
    SCOPED_TRACE(c.name);
    const std::string path = std::string("/editor/models/") + c.file;
    serve(path, kCrateObj);
    // The gate has to be closed before the drop, as the file may be asked for as soon as the
    // element exists.
    holdTheModelFile(path);
    open("");
    clickLabel("Models");
    settleLists();
    dragFrom(c.file, ImVec2(1500, 800));
    release();
    ASSERT_TRUE(framesUntil([this] { return elements("Model").size() == 1; })) << "no drop";
    // Shows that the case really stands between the drop and the file's arrival; with the scale
    // already written there would be nothing left to test.
    ASSERT_TRUE(elements("Model")[0].attribute("scaleX").empty()) << "the file is held back";
    if (c.panelGone) {
      // The panel that waits for the model goes while the download is still pending; the element
      // stays in the document and must not be scaled by a late answer.
      remakePanel();
    } else {
      removeLive(elements("Model")[0]);
    }
    // Taken after the removal, so the comparison below sees only what the arriving file changes.
    const std::string before = store->getMainSourceFileString(true, true);
    letTheModelFileThrough();
    ASSERT_TRUE(framesUntil([this] { return !engine->getHttpClient()->hasActiveRequests(); }));
    // A few more frames give a late write the chance to show itself.
    frames(5);
    // Without this check the test would also pass if the download had failed and nothing had ever
    // called back.
    EXPECT_TRUE(engine->getHttpClient()->isUrlInCache(server.baseUrl() + path)) << "the file did arrive";
    EXPECT_EQ(store->getMainSourceFileString(true, true), before) << "no scale written";
  }
}

TEST(AssetLibraryDragCoordinateTest, coordinatesKeepSixSignificantDigits) {
  struct Case {
    float value;
    const char* text;
  };
  // 12.345678 is cut to six digits and rounded to 12.3457; 1234567 has seven digits before the
  // point, so it turns to an exponent and loses the last one. Trailing zeros and a bare point are
  // not written, as in "250".
  const Case cases[] = {
      {12.345678f, "12.3457"}, {-0.5f, "-0.5"},           {250.0f, "250"},
      {0.0f, "0"},             {1234567.0f, "1.23457e+06"}, {-98765.43f, "-98765.4"},
  };
  for (const Case& c : cases) EXPECT_EQ(Panel::coordinateText(c.value), c.text) << c.value;
}

TEST_F(AssetLibraryDragGlTest, withModelChosenASubmodelLightsUpItsWholeModelAndTheDropTexturesAllOfIt) {
  open(kScene);
  clickLabel("Local");
  // Between the two cubes: only the whole model's box crosses there.
  const ImVec2 wholeEdge = topEdgeOf("Pack", 0.0f);
  const ImVec2 leftEdge = topEdgeOf("left", 0.7f);
  ASSERT_FALSE(boxShownAt(wholeEdge));
  ASSERT_FALSE(boxShownAt(leftEdge));

  dragFrom("grid.png", hoverOver("left"));
  EXPECT_TRUE(framesUntil([&] { return previewText() == "grid.pngApplyto:left" && boxShownAt(leftEdge); }))
      << "the drag over the left cube";
  EXPECT_EQ(previewText(), "grid.pngApplyto:left") << "Sub Model is the first choice";
  EXPECT_TRUE(boxShownAt(leftEdge));
  EXPECT_FALSE(boxShownAt(wholeEdge));
  pressEscape();
  // The cancel leaves the panel blocked until the button is up, so the drag in the loop below
  // could not start without this.
  release();

  clickLabel("Model");
  ASSERT_TRUE(framesUntil([this] { return panel->applyToWholeModel; })) << "Model";
  for (const char* part : {"left", "right"}) {
    SCOPED_TRACE(part);
    // The first part starts the drag and the second is reached by the same drag, so moving between
    // submodels of one model must change the target's id but keep the model's box and name.
    if (!panel->dragActive) {
      dragFrom("grid.png", hoverOver(part));
    } else {
      moveTo(hoverOver(part));
    }
    EXPECT_TRUE(framesUntil([&] {
      return panel->dropTargetId == idOf(part) && previewText() == "grid.pngApplyto:Pack" && boxShownAt(wholeEdge);
    })) << "the drag over the whole model";
    EXPECT_EQ(panel->dropTargetId, idOf(part)) << "the submodel's own id";
    EXPECT_EQ(previewText(), "grid.pngApplyto:Pack");
    EXPECT_TRUE(boxShownAt(wholeEdge));
  }
  // The button is let go over "right", yet "left" has to get the texture as well.
  release();
  EXPECT_TRUE(framesUntil([&] { return !boxShownAt(wholeEdge) && attributeOf("left", "texture") == "material1"; }))
      << "no drop";
  EXPECT_FALSE(boxShownAt(wholeEdge));
  EXPECT_EQ(attributeOf("left", "texture"), "material1");
  EXPECT_EQ(attributeOf("right", "texture"), "material1");
  EXPECT_EQ(attributeOf("Pack", "texture"), "") << "a group takes no texture";
  EXPECT_EQ(attributeOf("inner", "texture"), "");
  EXPECT_EQ(attributeOf("box", "texture"), "");
  // The selection is the whole model, not the cube under the pointer.
  EXPECT_EQ(selected, std::vector<int>{idOf("Pack")});
}

TEST_F(AssetLibraryDragGlTest, theHoveredObjectRemovedMidDragLeavesNoBoxAndItsUndoneReturnIsATargetAgain) {
  struct Case {
    const char* name;
    bool wholeModel;
    const char* hovered;
    const char* highlighted;
    float along;
  };
  // The whole-model case comes last because open makes a new scene but not a new panel: once
  // "Model" is chosen, nothing in the loop switches back.
  const Case cases[] = {
      {"the hovered cube", false, "box", "box", 0.7f},
      {"the whole model of the hovered submodel", true, "left", "Pack", 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(kScene);
    selected.clear();
    clickLabel("Local");
    if (c.wholeModel) clickLabel("Model");
    const ImVec2 hover = hoverOver(c.hovered);
    const ImVec2 edge = topEdgeOf(c.highlighted, c.along);
    dragFrom("grid.png", hover);
    ASSERT_TRUE(framesUntil([&] { return boxShownAt(edge); })) << "no box on the hovered object";

    removeLive(named(c.highlighted));
    frames(3);
    // The drag itself outlives its target; only the highlight, the target's id and the "Apply to"
    // line go.
    ASSERT_TRUE(panel->dragActive);
    EXPECT_FALSE(boxShownAt(edge));
    EXPECT_EQ(panel->dropTargetId, -1);
    EXPECT_EQ(previewText(), "grid.png");

    ASSERT_TRUE(store->undo());
    ASSERT_TRUE(backInTheScene(c.hovered));
    // The new object stands where the old one did, so a shift of four pixels stays on it and gives
    // the panel a fresh mouse move.
    moveTo(ImVec2(hover.x + 4, hover.y));
    EXPECT_TRUE(framesUntil([&] {
      return boxShownAt(edge) && previewText() == std::string("grid.pngApplyto:") + c.highlighted;
    })) << "the object made again";
    EXPECT_EQ(previewText(), std::string("grid.pngApplyto:") + c.highlighted);
    release();
    EXPECT_TRUE(framesUntil([&] { return !boxShownAt(edge) && attributeOf(c.hovered, "texture") == "material1"; }))
        << "no drop";
    EXPECT_FALSE(boxShownAt(edge));
    // The texture must land on the object made by the undo, which shows that the drag does not
    // hold on to the removed one.
    EXPECT_EQ(attributeOf(c.hovered, "texture"), "material1");
  }
}

TEST_F(AssetLibraryDragGlTest, aDragCancelledWithTheButtonHeldStartsNoOtherUntilTheButtonIsReleased) {
  open(kScene);
  clickLabel("Local");
  ASSERT_TRUE(framesUntil([this] { return shown("dots.png"); })) << "the local list";
  // Taken before the drag, so the pointer can be sent to this cell with the button still down.
  const ImVec2 otherCell = target("dots.png").center;
  const ImVec2 edge = topEdgeOf("box", 0.7f);
  dragFrom("grid.png", hoverOver("box"));
  clickRight();
  ASSERT_TRUE(framesUntil([this] { return !panel->dragActive; })) << "the right click";
  EXPECT_TRUE(panel->dragBlockedUntilRelease);

  // With the button held, going to another cell and 30 pixels on is the movement that would
  // otherwise begin a drag of dots.png; the cube comes last to show that no highlight returns
  // either.
  for (const ImVec2 at : {otherCell, ImVec2(otherCell.x + 30, otherCell.y + 30), hoverOver("box")}) {
    moveTo(at);
    EXPECT_FALSE(panel->dragActive);
    EXPECT_EQ(previewText(), "");
    EXPECT_FALSE(boxShownAt(edge));
  }
  release();
  EXPECT_TRUE(framesUntil([this] { return !panel->dragBlockedUntilRelease; })) << "the release";
  // The release after a cancel must not count as a drop, although the pointer is over the cube by
  // then.
  EXPECT_THAT(elements("Material"), IsEmpty());

  dragFrom("dots.png", hoverOver("box"));
  EXPECT_TRUE(framesUntil([this] { return panel->dragActive && previewText() == "dots.pngApplyto:box"; }))
      << "the next press drags again";
  EXPECT_EQ(previewText(), "dots.pngApplyto:box");
  release();
  ASSERT_TRUE(framesUntil([this] { return elements("Material").size() == 1; })) << "no drop";
  EXPECT_STREQ(elements("Material")[0].attribute("picture").value(), "local:dots.png");
}

TEST_F(AssetLibraryDragGlTest, anObjectWithoutATextureIsNeverTheTargetNorLetsOneBehindItBe) {
  // Water has no "texture"; the cube sunk below it shows through it.
  open(R"(<Water name="Lake" x="300" y="20" z="100" width="1000" height="1000"/>
      <Cube name="sunk" x="300" y="-80" z="100" width="100" height="100" depth="100"/>)");
  clickLabel("Local");
  const ImVec2 underWater = hoverOver("sunk");
  const std::vector<std::string> hits = engine->getEntitiesUnderScreenPoint(
      static_cast<int>(underWater.x), static_cast<int>(underWater.y), SceneObject, true, 0, true);
  // Settles the starting point: the ray meets the water first and the cube second, so a search
  // that skipped objects without a texture would reach the cube.
  ASSERT_THAT(hits, ElementsAre(engine->getModelByName("Lake")->getEntityName(),
                                engine->getModelByName("sunk")->getEntityName()));

  dragFrom("grid.png", underWater);
  ASSERT_TRUE(framesUntil([this] { return panel->dragActive; })) << "no drag";
  EXPECT_EQ(panel->dropTargetId, -1);
  for (const char* name : {"Lake", "sunk"}) {
    // Asks the scene nodes directly, which covers both objects without looking for an edge in the
    // picture.
    EXPECT_FALSE(engine->getModelByName(name)->getNode()->getShowBoundingBox()) << name;
  }
  EXPECT_EQ(previewText(), "grid.png");
  release();
  // The drop still makes the material, but no object gets it and nothing is selected.
  EXPECT_TRUE(framesUntil([this] { return elements("Material").size() == 1; })) << "as over empty space";
  EXPECT_EQ(attributeOf("Lake", "texture"), "");
  EXPECT_EQ(attributeOf("sunk", "texture"), "");
  EXPECT_THAT(selected, IsEmpty());
}

}  // namespace
