/*
 * Plays small game documents frame by frame and checks what tweens, animation clips and camera
 * commands leave behind in Lua and in the Ogre scene. Tests start a game with playWithoutErrors or
 * build one for the editor with buildInEditMode, then advance it with frame and read script values
 * through eval. The tween documents count finished child blocks in the variable done, which
 * valuesUntilDone polls. A test that plays twice stops the first game before the next.
 */
#include "engine/camera/ZrvGameCameraController.h"
#include "engine/core/DocumentPlayFixture.h"
#include "engine/models/ModelFixtures.h"
#include "engine/models/ResourceFolder.h"
#include "engine/models/ZrvModel.h"
#include "engine/scene/ZrvBase3D.h"

#include <OgreAnimationState.h>
#include <OgreCamera.h>
#include <OgreSceneNode.h>
#include <gmock/gmock.h>

#include <cmath>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Games that tween, load clips and drive the camera, played on the headless
// timed engine at 60 frames a second with the shipped schema.
class AnimationCameraPlayTest : public DocumentPlayTest {
 protected:
  void SetUp() override {
    DocumentPlayTest::SetUp();
    engine->setupEditorCamera();
  }
  void TearDown() override {
    // A test may leave its game running or fail halfway, so it is stopped before the base class
    // tears the engine down.
    if (engine && engine->isRunning()) stopGame();
    DocumentPlayTest::TearDown();
  }
  void playWithoutErrors(const std::string& body) {
    playDocument(body);
    EXPECT_EQ(luaErrors(), std::vector<std::string>{});
  }
  // Builds the document as the editor shows it, with its fly camera.
  void buildInEditMode(const std::string& body) {
    // Empties the store so a second build in the same test starts from its own document alone.
    store->clear();
    // A failed ASSERT leaves just this helper; the calling test goes on.
    ASSERT_TRUE(store->addSourceFile("<Quillmoor3D>" + body + "</Quillmoor3D>"));
    ::testing::internal::CaptureStdout();
    engine->updateScript(false, nullptr, false);
    ASSERT_TRUE(framesUntilLoaded()) << "the game did not build";
    printed = ::testing::internal::GetCapturedStdout();
    ASSERT_FALSE(engine->isRunning());
  }
  void frames(int count) {
    for (int index = 0; index < count; ++index) frame();
  }
  // The animated value as the game loaded, then after every frame until
  // `done` is 1, at most `limit` frames.
  std::vector<double> valuesUntilDone(const std::string& value, int limit) {
    // The first entry is taken before a frame is played, so values[0] is the state right after
    // loading.
    std::vector<double> seen{std::stod(eval(value))};
    for (int count = 0; eval("done") != "1" && count < limit; ++count) {
      frame();
      seen.push_back(std::stod(eval(value)));
    }
    return seen;
  }
  // The ends of its range a tween from 0 to `end` reached, in order: "E"
  // for the end value, "0" for the start (each stay counted once).
  static std::string endsReached(const std::vector<double>& values, double end) {
    // Values 0, 50, 100, 50, 0 give 0E0. last is overwritten between the ends too, so reaching 100
    // again after a jump back counts as a second E.
    std::string ends;
    char last = ' ';
    for (double value : values) {
      const char at = std::abs(value - end) < 0.01 ? 'E' : std::abs(value) < 0.01 ? '0' : ' ';
      if (at != ' ' && at != last) ends += at;
      last = at;
    }
    return ends;
  }
  Ogre::Vector3 cameraPosition() { return engine->getCamNode()->getPosition(); }

  ResourceFolder folder;
};

}  // namespace

TEST_F(AnimationCameraPlayTest, aCubesXMovesLinearlyAndItsBlockRunsOnceAtTheEnd) {
  playWithoutErrors(R"(<Cube name="Player"/>
    <Animate property="Player.x" endValue="100" seconds="1"><Increment var="done"/></Animate>)");
  // The tween started in the frame the game loaded in, which moved it by
  // one step already.
  const std::vector<double> values = valuesUntilDone("main.globalVars.Player.x", 120);
  // One step is 100 / 60, about 1.667, and entry 0 already holds it; the last entry is left to the
  // exact check below.
  for (std::size_t index = 0; index + 1 < values.size(); ++index) {
    EXPECT_NEAR(values[index], (index + 1) * 100.0 / 60, 1e-3) << index;
  }
  EXPECT_NEAR(values[29], 50.0, 1.0) << "half a second in";
  EXPECT_EQ(values.back(), 100.0);
  EXPECT_NEAR(values.size(), 60u, 1u);
  // Half a second more shows that the child block does not run again.
  frames(30);
  EXPECT_EQ(eval("done"), "1");
  EXPECT_FLOAT_EQ(engine->getModelByName("Player")->getNode()->getPosition().x, 100.0f);
}

TEST_F(AnimationCameraPlayTest, twoPassesOutAndTwoBackComeBeforeTheBlock) {
  // Each form yields two whole passes, the fraction being dropped, and the last is worked out as
  // an expression.
  for (const char* repeat : {"2", "2.5", "5 / 2"}) {
    SCOPED_TRACE(repeat);
    playWithoutErrors(std::string(R"(<Cube name="Player"/>
      <Animate property="Player.x" endValue="100" goBack="1" repeatCount=")") +
                      repeat + R"("><Increment var="done"/></Animate>)");
    const std::vector<double> values = valuesUntilDone("main.globalVars.Player.x", 400);
    // Two passes out and two back, with jumps between equal passes. The starts of the outward
    // passes are missing because their first recorded value is already about 1.667.
    EXPECT_EQ(endsReached(values, 100.0), "EE00");
    // Four passes at the default one second make 4 * 60 = 240 values.
    EXPECT_NEAR(values.size(), 240u, 4u);
    EXPECT_EQ(values.back(), 0.0);
    EXPECT_EQ(eval("done"), "1");
    stopGame();
  }
}

TEST_F(AnimationCameraPlayTest, aVariableMovesWhateverItIsNamed) {
  // Named like the proxy's parameters once were, the variable never moved.
  for (const char* variable : {"v", "k", "t"}) {
    SCOPED_TRACE(variable);
    const std::string name = variable;
    playWithoutErrors("<Set var=\"" + name + "\" value=\"0\"/><Animate property=\"" + name +
                      "\" endValue=\"10\"><Increment var=\"done\"/></Animate>");
    frames(30);
    // Counting the step taken while loading, 31 steps have run: 31 * 10 / 60 is about 5.17.
    EXPECT_NEAR(std::stod(eval(name)), 5.0, 0.2);
    frames(31);
    EXPECT_EQ(eval(name), "10.0");
    EXPECT_EQ(eval("done"), "1");
    stopGame();
  }
}

TEST_F(AnimationCameraPlayTest, aModelLoadsAClipFromAnAnimationFileAndPlaysIt) {
  folder.write("hero.gltf", ModelFixtures::gltfTwoBoneSkin({{"Idle", 1.0f, 2.0f}}));
  // The clip's own name differs from the one asked for, and its 2 seconds from Idle's 1, so name
  // and length below show which clip plays.
  folder.write("hop.gltf", ModelFixtures::gltfTwoBoneSkin({{"Anything", 2.0f, 10.0f}}, false));
  playWithoutErrors(R"(<Model name="Hero" fileName="hero.gltf">
      <LoadAnimation fileName="Hop.gltf" name="hop"/><LoadAnimation fileName="missing.gltf" name="gone"/></Model>)");
  EXPECT_EQ(logCount("loadAnimation: Successfully loaded animation 'hop' from hop.gltf"), 1);
  EXPECT_EQ(logCount("loadAnimation: Resource not found: missing.gltf"), 1);
  auto* hero = dynamic_cast<ZrvModel*>(engine->getModelByName("Hero"));
  ASSERT_NE(hero, nullptr);
  run("main.globalVars.Hero.PlayAnimation = 'hop'");
  ASSERT_NE(hero->getCurrentAnimationState(), nullptr);
  EXPECT_EQ(hero->getCurrentAnimationState()->getAnimationName(), "hop");
  EXPECT_FLOAT_EQ(hero->getCurrentAnimationState()->getLength(), 2.0f);
  frames(30);
  EXPECT_NEAR(hero->getCurrentAnimationState()->getTimePosition(), 0.5f, 0.02f);
}

TEST_F(AnimationCameraPlayTest, aFollowCameraTracksThePlayerAndTheBlocksObjectsRideWithIt) {
  engine->enableZAxisFlip = false;
  const std::string game = R"(<Cube name="Player" x="40" z="-30"/>
    <CameraController controllerType="follow" lookAtObject="Player" distance="300"><Cube name="Hat"/></CameraController>)";
  playWithoutErrors(game);
  auto controller = engine->getGameCameraController();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->getControllerType(), "follow");
  const Ogre::Vector3 player(40, 0, -30);
  const Ogre::Vector3 start = cameraPosition();
  frame();
  // The follow camera starts tilted and eases down to the level of its
  // target, at the distance given.
  ASSERT_NE(cameraPosition(), start);
  const Ogre::Vector3 offset = cameraPosition() - player;
  EXPECT_GT(offset.y, 0.0f);
  // During the descent the height is 600 * sin(tilt) and the horizontal distance 300 * cos(tilt),
  // so the tilt is recovered from the height: at 30 degrees, 300 up and about 259.8 across.
  EXPECT_NEAR(Ogre::Vector2(offset.x, offset.z).length(), 300.0f * std::cos(std::asin(offset.y / 600.0f)), 0.01f);
  frames(120);
  EXPECT_NEAR(cameraPosition().distance(player), 300.0f, 0.05f);

  ZrvBase3D* hat = engine->getModelByName("Hat");
  ASSERT_NE(hat, nullptr);
  ASSERT_NE(hat->getNode()->getParentSceneNode(), nullptr);
  EXPECT_EQ(hat->getNode()->getParentSceneNode()->getName(), "GamePlayerNode");
  stopGame();

  // The same document built for the editor has to set up the editor's own camera controller with
  // the kind and distance.
  buildInEditMode(game);
  EXPECT_EQ(luaErrors(), std::vector<std::string>{});
  EXPECT_NE(engine->getModelByName("Hat"), nullptr);
  EXPECT_EQ(engine->getCameraController()->getControllerType(), "follow");
  EXPECT_FLOAT_EQ(engine->getCameraController()->getDistance(), 300.0f);
}

TEST_F(AnimationCameraPlayTest, setCameraPlacesTheCameraAndMoveCameraRaisesIt) {
  engine->enableZAxisFlip = false;
  playWithoutErrors(R"(<SetCamera fov="60" pitch="-15" x="0" y="10" z="-20"/>)");
  EXPECT_EQ(cameraPosition(), Ogre::Vector3(0, 10, -20));
  EXPECT_NEAR(engine->getCamera()->getFOVy().valueDegrees(), 60.0f, 1e-3f);
  stopGame();

  playWithoutErrors(R"(<SetCamera x="0" y="10" z="-20"/><MoveCamera moveUp="2"/>)");
  // moveUp adds to the y that SetCamera has just set: 10 + 2 = 12.
  EXPECT_EQ(cameraPosition(), Ogre::Vector3(0, 12, -20));
}

TEST_F(AnimationCameraPlayTest, aMoveCameraInEditModeChangesNothingAndTheGameIsStillBuilt) {
  buildInEditMode(R"(<Cube name="Before"/>)");
  // The place after a build without a camera command serves as the reference.
  const Ogre::Vector3 placed = cameraPosition();
  buildInEditMode(R"(<MoveCamera moveUp="2" moveFarward="5"/><Cube name="After"/>)");
  EXPECT_EQ(luaErrors(), std::vector<std::string>{});
  EXPECT_EQ(cameraPosition(), placed);
  // After stands behind MoveCamera in the document, so its presence shows that the script ran past
  // that command.
  EXPECT_NE(engine->getModelByName("After"), nullptr);
}
