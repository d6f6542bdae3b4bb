// Levels of played games: where a game starts, what the log says about its
// levels, and which levels it knows, played on the headless timed engine
// with the shipped schema.
#include "engine/core/DocumentPlayFixture.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/scene/ZrvBase3D.h"
#include "testing/TitleScreenGame.h"

#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Gives the level tests two ways into the engine, a document shown for editing and a game being
// played, together with a rename that imitates typing and a filter for the log lines about levels.
class LevelsPlayTest : public DocumentPlayTest {
 protected:
  // The lights are the process's; the engine is the test's.
  void TearDown() override {
    // The light manager is a singleton that outlives the test, so its lights are cleared while the
    // engine is still there; left behind, they would leak into the next test.
    ZrvLightManager::getInstance()->clear();
    DocumentPlayTest::TearDown();
  }
  // Loads `body` as the editor shows it: the game built, not playing.
  void editDocument(const std::string& body) {
    // The store is emptied first so that the new document becomes the main source file, which is
    // where levelNamed looks.
    store->clear();
    ASSERT_TRUE(store->addSourceFile("<Quillmoor3D>" + body + "</Quillmoor3D>"));
    engine->updateScript(false, nullptr, false);
    ASSERT_TRUE(settled());
  }
  bool settled() { return framesUntilLoaded(); }
  // Searches only the direct children of the root element, and gives a null node when no level has
  // that name.
  pugi::xml_node levelNamed(const std::string& name) {
    return store->getMainSourceFile()->document_element().find_child_by_attribute("Level", "name", name.c_str());
  }
  // Renames the level as the properties panel does, a key at a time: the
  // document first, then its live object; then waits for the rebuild.
  void rename(const std::string& from, const std::string& to) {
    pugi::xml_node level = levelNamed(from);
    ASSERT_TRUE(level) << from;
    // The id and the node handle stay the same while the name changes, so the level needs to be
    // looked up only once, under its old name.
    const int id = level.attribute("id").as_int();
    // Renaming to "Extra" passes through "E", "Ex", "Ext" and "Extr", so the engine has to follow
    // a chain of names and not a single step from old to new. An empty new name would change
    // nothing.
    for (std::size_t typed = 1; typed <= to.size(); ++typed) {
      store->setAttribute(level, "name", to.substr(0, typed));
      EXPECT_TRUE(engine->updateLuaAttribute(id, "name", to.substr(0, typed), "string"));
    }
    // The rebuild happens in a later frame, so frames are run until the full new name is known and
    // loading has settled. The deadline turns a rebuild that never comes into a failed assertion
    // instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(engine->isLevelExists(to) && settled()) && std::chrono::steady_clock::now() < deadline) frame();
    ASSERT_TRUE(engine->isLevelExists(to)) << to;
    ASSERT_FALSE(engine->isLevelExists(from)) << from;
  }
  // The log's lines about entering levels, in their order.
  std::vector<std::string> levelLines() {
    std::vector<std::string> found;
    // Searching backwards from position 0 can match only at the start of the line. Both texts come
    // from setLevel, which stays silent when the level asked for is current and already entered,
    // so each "Setting level" line stands for a real entry.
    for (const std::string& line : ogre.log().lines()) {
      if (line.rfind("Setting level: ", 0) == 0 || line.rfind("Warning: Level ", 0) == 0) found.push_back(line);
    }
    return found;
  }
};

// A game whose every level holds a 3D object.
struct ThreeDGame {
  // The label shown in a failure's trace, the document's content, the level expected to be current
  // after the start, the exact log lines about levels, and the level names in the order they
  // become known.
  const char* what;
  const char* body;
  const char* start;
  std::vector<std::string> lines;
  std::vector<std::string> levels;
};

// The first object with a level makes that level current without a log line; the line appears when
// the level is entered. That is why the game with SetLevel logs only B, although A was current for
// a moment. A SetLevel placed before its level is known only warns and leaves the choice to the
// first object, here A.
const ThreeDGame kThreeDGames[] = {
    {"two levels of cubes",
     R"(<Level name="A"><Cube name="a"/></Level><Level name="B"><Cube name="b"/></Level>)",
     "A",
     {"Setting level: A"},
     {"A", "B"}},
    {"an object outside every level, before them",
     R"(<Cube name="free"/><Level name="B"><Sphere name="b"/></Level><Level name="A"><Cube name="a"/></Level>)",
     "B",
     {"Setting level: B"},
     {"B", "A"}},
    {"lights, labels and a group before each level's cube",
     R"(<Level name="A"><PointLight name="lamp"/><Label name="title" text="A"/><Group name="g"><Cube name="a"/></Group></Level>
        <Level name="B"><Label name="score" text="B"/><Cube name="b"/></Level>)",
     "A",
     {"Setting level: A"},
     {"A", "B"}},
    {"a level entered while the game loads",
     R"(<Level name="A"><Cube name="a"/></Level><Level name="B"><Cube name="b"/></Level><SetLevel name="B"/>)",
     "B",
     {"Setting level: B"},
     {"A", "B"}},
    {"the next level taken while the game loads",
     R"(<Level name="A"><Cube name="a"/></Level><Level name="B"><Cube name="b"/></Level><IncrementLevel/>)",
     "B",
     {"Setting level: B"},
     {"A", "B"}},
    {"a level asked for before its objects exist",
     R"(<SetLevel name="B"/><Level name="A"><Cube name="a"/></Level><Level name="B"><Cube name="b"/></Level>)",
     "A",
     {"Warning: Level B does not exist.", "Setting level: A"},
     {"A", "B"}},
    {"no level at all", R"(<Cube name="free"/>)", "", {}, {}},
};

}  // namespace

// Pinned: how these games start stays exactly as it was.
TEST_F(LevelsPlayTest, aGameWhoseLevelsAllHold3DObjectsStartsWhereItAlwaysDid) {
  for (const ThreeDGame& game : kThreeDGames) {
    SCOPED_TRACE(game.what);
    // One engine plays all the games in turn, so the log is cleared before each and the game
    // stopped after each; otherwise lines of the previous game would be compared too.
    ogre.log().clear();
    playDocument(game.body);
    EXPECT_EQ(luaErrors(), std::vector<std::string>{});
    EXPECT_EQ(engine->getCurLevel(), game.start);
    EXPECT_EQ(levelLines(), game.lines);
    EXPECT_EQ(engine->getLevelNames(), game.levels);
    stopGame();
  }
}

// Covers a game whose start level is a title screen of widgets: its texts must read the same in
// the edit view and in play, and the game must start there and not at a later level.
TEST_F(LevelsPlayTest, aTitleScreenOfWidgetsIsWhereTheGameStartsAndBothLevelsAreReached) {
  // What each text object shows, typed or set by the game, as the edit view
  // builds it and as the game plays it.
  const auto shown = [this](const char* name) {
    // The label is used only when the object has no text. An empty text counts as true in Lua and
    // is returned as it is.
    return eval("(function() local o = main.globalVars['" + std::string(name) + "'] return o.text or o.label end)()");
  };
  editDocument(kTitleScreenBody);
  for (const ShownText& text : kShownTexts) {
    EXPECT_EQ(shown(text.object), text.text) << text.object << " in the edit view";
  }
  // Entering a level in the edit view may log as well, so only lines from here on are compared
  // below.
  ogre.log().clear();
  playDocument(kTitleScreenBody);
  EXPECT_EQ(luaErrors(), std::vector<std::string>{});
  for (const ShownText& text : kShownTexts) {
    EXPECT_EQ(shown(text.object), text.text) << text.object;
    EXPECT_EQ(shown(text.twin), text.text) << text.twin;
  }
  EXPECT_EQ(engine->getCurLevel(), "Start");
  EXPECT_EQ(engine->getLevelNames(), (std::vector<std::string>{"Start", "Second"}));
  run("setLevel('Second')");
  // Going back to Start is logged a second time because Second is current by then; entering the
  // level already shown would add no line.
  run("setLevel('Start')");
  EXPECT_EQ(levelLines(), (std::vector<std::string>{"Setting level: Start", "Setting level: Second",
                                                     "Setting level: Start"}));
  stopGame();
}

TEST_F(LevelsPlayTest, incrementLevelWalksEveryLevelInDocumentOrderAndWraps) {
  // The levels hold different kinds of content, and the last holds none, because a level must be
  // known by its own element and not by the objects in it. The cube outside every level must add
  // no name.
  playDocument(R"(<Level name="Menu"><Label name="title" text="Menu"/></Level>
    <Level name="Dark"><PointLight name="lamp"/></Level>
    <Level name="Logic"><Function name="f"><IncrementLevel/></Function></Level>
    <Cube name="free"/>
    <Level name="Play"><Cube name="box"/></Level>
    <Level name="Empty"/>)");
  EXPECT_EQ(engine->getLevelNames(), (std::vector<std::string>{"Menu", "Dark", "Logic", "Play", "Empty"}));
  std::vector<std::string> visited{engine->getCurLevel()};
  // Five levels need five steps to come round: the fourth reaches Empty, and the fifth finds no
  // level after it and goes back to the front of the list, Menu.
  for (int step = 0; step < 5; ++step) {
    run("incrementLevel()");
    visited.push_back(engine->getCurLevel());
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"Menu", "Dark", "Logic", "Play", "Empty", "Menu"}));
  EXPECT_EQ(logCount("does not exist"), 0);
  stopGame();
}

// A level of lights and logic alone holds no object to choose it: the game
// starts where the first object is, and the level is reached from there.
TEST_F(LevelsPlayTest, aLevelOfLightsAndLogicIsReachedWithoutChoosingWhereTheGameStarts) {
  playDocument(R"(<Level name="Intro"><PointLight name="lamp"/><Function name="f"><SetLevel name="Main"/></Function></Level>
    <Level name="Main"><Cube name="box"/></Level>)");
  // Intro comes first in the list of names, yet Main is current: being known and being chosen as
  // the start are separate.
  EXPECT_EQ(engine->getCurLevel(), "Main");
  EXPECT_EQ(engine->getLevelNames(), (std::vector<std::string>{"Intro", "Main"}));
  run("setLevel('Intro')");
  EXPECT_EQ(engine->getCurLevel(), "Intro");
  // Leaving a level takes its objects out of the scene graph without destroying them, so the cube
  // can still be found by name.
  EXPECT_FALSE(engine->getModelByName("box")->getNode()->isInSceneGraph()) << "Main's cube left the scene";
  stopGame();
}

TEST_F(LevelsPlayTest, aRenamedLevelIsKnownByItsNewNameAndKeepsItsObjects) {
  editDocument(R"(<Level name="Start"><Label name="title" text="Title"/></Level>
    <Level name="Third"><Cube name="box"/></Level><Level name="Last"/>)");
  // Makes the level about to be renamed the one on show, so that the rebuild has to return to it
  // under its new name.
  engine->setLevel("Third");
  rename("Third", "Extra");
  // The renamed level keeps its place in the middle, because the names follow the document and not
  // the order of renaming.
  EXPECT_EQ(engine->getLevelNames(), (std::vector<std::string>{"Start", "Extra", "Last"}));
  EXPECT_EQ(engine->getCurLevel(), "Extra") << "the level shown is shown again";
  ASSERT_NE(engine->getModelByName("box"), nullptr);
  // The object has to carry the new name too: with the old one it would differ from the current
  // level and be taken out of the scene.
  EXPECT_EQ(engine->getModelByName("box")->getLevel(), "Extra");
  EXPECT_TRUE(engine->getModelByName("box")->getNode()->isInSceneGraph());

  // Now the renamed level is not the one on show, so the level to return to must stay Extra and
  // not become Title.
  rename("Start", "Title");
  EXPECT_EQ(engine->getLevelNames(), (std::vector<std::string>{"Title", "Extra", "Last"}));
  EXPECT_EQ(engine->getCurLevel(), "Extra") << "another level's rename keeps the level shown";
  EXPECT_EQ(logCount("is invalid"), 0);
  EXPECT_EQ(logCount("does not exist"), 0);
}

TEST_F(LevelsPlayTest, anAddedLevelIsKnownAtOnceAndItsRenameReachesTheEngine) {
  editDocument(R"(<Level name="Start"><Cube name="box"/></Level>)");
  // Adds the name and the document element, then runs that element alone. The live object this
  // creates is what the rename below reaches through the element's id; without it the first
  // attribute update would have no target.
  engine->addEditorLevel("Fourth");
  EXPECT_EQ(engine->getLevelNames(), (std::vector<std::string>{"Start", "Fourth"}));
  EXPECT_EQ(engine->getCurLevel(), "Start") << "adding a level does not enter it";
  rename("Fourth", "Fifth");
  EXPECT_EQ(engine->getLevelNames(), (std::vector<std::string>{"Start", "Fifth"}));
  // Entering the level shows that the new name is really usable: an unknown name would leave Start
  // current and log the warning counted below.
  engine->setLevel("Fifth");
  EXPECT_EQ(engine->getCurLevel(), "Fifth");
  EXPECT_EQ(logCount("is invalid"), 0);
  EXPECT_EQ(logCount("does not exist"), 0);
}
