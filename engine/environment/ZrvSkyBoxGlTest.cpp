/*
 * Checks the sky box in a real window by rendering frames and comparing pixels with the colours of
 * pictures written for each test. It also reads the scene manager's sky settings, counts OGRE's
 * resources across rebuilds, listens for the creation event and runs a Lua script. The fixture
 * puts the camera at the origin, keeps every sky it makes and clears them afterwards, since the
 * engine's state would otherwise pass from one test to the next. Later tests make the shader
 * programs fail to compile and let a second cube map manager use the same pictures.
 */
#include "engine/environment/ZrvSkyBox.h"

#include "engine/app/ZrvFarClipChangedEvent.h"
#include "engine/app/ZrvListenerMode.h"
#include "engine/app/ZrvSkyBoxEvent.h"
#include "engine/core/SuiteEngineWindow.h"
#include "engine/environment/CubeMapManager.h"
#include "engine/environment/SkyPictures.h"
#include "engine/scene/OfferedMembersProbe.h"
#include "engine/script/binding/LuaState.h"

#include <OgreCamera.h>
#include <OgreGpuProgramManager.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A centre pixel of this grey means that no sky was drawn.
const Ogre::ColourValue kBackground(0.2f, 0.2f, 0.2f);

// Walks the manager's resources and counts them; equal counts before and after a series of
// rebuilds show that nothing was left behind.
std::size_t resourceCount(Ogre::ResourceManager& manager) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : manager.getResourceIterator()) ++count;
  return count;
}

class ZrvSkyBoxTest : public SuiteEngineTest {
 protected:
  void SetUp() override {
    SuiteEngineTest::SetUp();
    // A fatal failure in the base SetUp() only returns from that function, so without this check
    // the lines below would use an engine that may not be there.
    if (HasFatalFailure()) return;
    engine->getWindow()->getViewport(0)->setBackgroundColour(kBackground);
    engine->getCamNode()->setPosition(0, 0, 0);
    engine->getCamera()->setFarClipDistance(10000);
    // Tests change the flip on the engine, so TearDown() puts this value back.
    flipBefore = engine->getEnableZAxisFlip();
  }
  void TearDown() override {
    for (const auto& sky : skies) sky->clear();
    skies.clear();
    engine->setEnableZAxisFlip(flipBefore ? 1 : 0);
    SuiteEngineTest::TearDown();
  }

  // Names only the first `named` faces, in the order right, left, top, bottom, front, back; 5
  // leaves the back empty. The sky is not yet in the scene. It is stored at once, so TearDown()
  // clears it even when an ASSERT ends the test early.
  std::shared_ptr<ZrvSkyBox> makeSky(const std::array<std::string, 6>& faces, int named = 6) {
    auto sky = std::make_shared<ZrvSkyBox>();
    skies.push_back(sky);
    sky->init();
    const std::array<void (ZrvSkyBox::*)(std::string), 6> setters = {
        &ZrvSkyBox::setRight, &ZrvSkyBox::setLeft, &ZrvSkyBox::setTop,
        &ZrvSkyBox::setBottom, &ZrvSkyBox::setFront, &ZrvSkyBox::setBack};
    for (int i = 0; i < named; ++i) ((*sky).*setters[i])(faces[i]);
    return sky;
  }
  // The centre pixel with the camera turned by `orientation`.
  Ogre::ColourValue look(const Ogre::Quaternion& orientation = Ogre::Quaternion::IDENTITY) {
    engine->getCamNode()->setOrientation(orientation);
    // Two frames, so that both buffers of a double-buffered window hold the new view before the
    // pixel is read. A call inside a failure message renders again.
    engine->getRoot()->renderOneFrame();
    engine->getRoot()->renderOneFrame();
    return GlTestWindow::pixelOf(*engine->getWindow(), cx, cy);
  }
  Ogre::SceneManager& scene() { return *engine->getSceneManager(); }

  SkyPictures pictures;
  std::vector<std::shared_ptr<ZrvSkyBox>> skies;
  bool flipBefore = true;
};

// An unturned camera looks along -Z. Turning -90 degrees about Y points it along +X, and 90
// degrees about X points it straight up.
const Ogre::Quaternion kAlongPlusX(Ogre::Degree(-90), Ogre::Vector3::UNIT_Y);
const Ogre::Quaternion kUp(Ogre::Degree(90), Ogre::Vector3::UNIT_X);

TEST_F(ZrvSkyBoxTest, BuildsWhenTheSixthFaceIsNamedInTheSceneAndAnnouncesItself) {
  const auto faces = pictures.writeFaces("announce_", 32);
  std::vector<std::shared_ptr<ZrvSkyBoxEvent>> heard;
  const int listener = engine->addEventListener(
      ZrvEventEnum::SkyBoxCreated,
      [&heard](std::shared_ptr<ZrvEvent> event) { heard.push_back(std::dynamic_pointer_cast<ZrvSkyBoxEvent>(event)); },
      ZrvListenerMode::Always);
  auto sky = makeSky(faces, 5);
  EXPECT_EQ(sky->getName(), "SkyBox");
  EXPECT_EQ(sky->getMaterialName().rfind("SkyBoxMaterial_", 0), 0u);
  // No id was set on this sky, and its xmlId is then -1.
  EXPECT_EQ(sky->getComponentName(), "ZrvSkyBox_-1");
  // With five faces named, the sky counts as in the scene but builds nothing and fires no event.
  sky->addToScene(nullptr);
  EXPECT_FALSE(sky->isSkyShown());
  EXPECT_FALSE(scene().isSkyBoxEnabled());
  EXPECT_TRUE(heard.empty());

  // Naming the last face of a sky already in the scene sets off the build, with no second
  // addToScene().
  sky->setBack(faces[5]);
  EXPECT_TRUE(sky->isSkyShown());
  EXPECT_TRUE(scene().isSkyBoxEnabled());
  ASSERT_EQ(heard.size(), 1u);
  ASSERT_TRUE(heard[0]);
  EXPECT_EQ(heard[0]->getSkyBoxName(), "SkyBox");
  EXPECT_EQ(heard[0]->getTextureNames(),
            (ZrvSkyBoxEvent::TextureNames{faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]}));

  // An emptied face takes the sky down: setFace() removes it, and addToScene() then finds a name
  // missing and does not build.
  sky->setTop("");
  EXPECT_FALSE(sky->isSkyShown());
  EXPECT_FALSE(scene().isSkyBoxEnabled());
  // The listener writes to the local `heard`, so it must go before that vector does.
  engine->removeEventListener(ZrvEventEnum::SkyBoxCreated, listener);
}

TEST_F(ZrvSkyBoxTest, EachDirectionShowsItsFace) {
  const auto faces = pictures.writeFaces("look_", 64);
  // The flip decides whether front or back lies ahead, so it is set explicitly. Without it, faces
  // 4, 0 and 2 are expected ahead, to the right and above.
  engine->setEnableZAxisFlip(0);
  auto sky = makeSky(faces);
  sky->addToScene(nullptr);
  ASSERT_TRUE(sky->isSkyShown());
  EXPECT_TRUE(coloursNear(look(), SkyPictures::kFaceColours[4])) << look() << ": front ahead";
  EXPECT_TRUE(coloursNear(look(kAlongPlusX), SkyPictures::kFaceColours[0])) << look(kAlongPlusX) << ": right";
  EXPECT_TRUE(coloursNear(look(kUp), SkyPictures::kFaceColours[2])) << look(kUp) << ": top";
}

TEST_F(ZrvSkyBoxTest, WithTheFlipTheBackFaceIsAhead) {
  const auto faces = pictures.writeFaces("flipped_", 64);
  engine->setEnableZAxisFlip(1);
  auto sky = makeSky(faces);
  sky->addToScene(nullptr);
  ASSERT_TRUE(sky->isSkyShown());
  // The camera has not turned, yet face 5, the back, is expected where the test above finds face
  // 4.
  EXPECT_TRUE(coloursNear(look(), SkyPictures::kFaceColours[5])) << look();
}

// A face of one colour looks the same when mirrored. One that is red on the left and blue on the
// right shows whether the flip also swaps its sides.
TEST_F(ZrvSkyBoxTest, ASplitFaceKeepsItsSidesWithAndWithoutTheFlip) {
  for (const bool flip : {false, true}) {
    // Each pass writes its own file names, because OGRE keeps a picture loaded under its name and
    // would reuse the first pass's.
    auto faces = pictures.writeFaces(flip ? "splitf_" : "split_", 64);
    const std::string split =
        pictures.writeSplit(flip ? "splitf.png" : "split.png", 64, Ogre::ColourValue::Red, Ogre::ColourValue::Blue);
    // The split picture goes on the face that lies ahead: the back with the flip, the front
    // without.
    faces[flip ? 5 : 4] = split;
    engine->setEnableZAxisFlip(flip ? 1 : 0);
    auto sky = makeSky(faces);
    sky->addToScene(nullptr);
    // Called for the frames it renders; the two pixels are read beside the centre, at a quarter
    // and three quarters of the width.
    look();
    const Ogre::ColourValue left = GlTestWindow::pixelOf(*engine->getWindow(), cx / 2, cy);
    const Ogre::ColourValue right = GlTestWindow::pixelOf(*engine->getWindow(), cx + cx / 2, cy);
    EXPECT_TRUE(coloursNear(left, Ogre::ColourValue::Red)) << "flip " << flip << ": " << left;
    EXPECT_TRUE(coloursNear(right, Ogre::ColourValue::Blue)) << "flip " << flip << ": " << right;
    sky->clear();
  }
}

TEST_F(ZrvSkyBoxTest, DistanceFollowsTheFarClip) {
  EXPECT_NEAR(ZrvSkyBox::distanceForFarClip(1000), 577.35f, 0.01f);
  // 1 / sqrt(3) is about 0.577, which the lower limit raises to 1.
  EXPECT_EQ(ZrvSkyBox::distanceForFarClip(1), 1.0f);
  const auto faces = pictures.writeFaces("far_", 16);
  auto sky = makeSky(faces);
  sky->addToScene(nullptr);
  // Only the event is fired; the camera's own far clip stays at 10000, which would give about
  // 5773.5. Finding 577.35 shows that the distance comes from the event.
  engine->fireEvents(ZrvEventEnum::FarClipChanged,
                     std::make_shared<ZrvFarClipChangedEvent>(ZrvEventEnum::FarClipChanged, 1000));
  EXPECT_NEAR(scene().getSkyBoxGenParameters().skyBoxDistance, 577.35f, 0.01f);
  engine->fireEvents(ZrvEventEnum::FarClipChanged,
                     std::make_shared<ZrvFarClipChangedEvent>(ZrvEventEnum::FarClipChanged,
                                                              std::numeric_limits<float>::infinity()));
  EXPECT_NEAR(scene().getSkyBoxGenParameters().skyBoxDistance, 577.35f, 0.01f) << "a broken figure is ignored";
}

TEST_F(ZrvSkyBoxTest, TheLastSkyShownOwnsTheScene) {
  engine->setEnableZAxisFlip(0);
  auto a = makeSky(pictures.writeFaces("ownerA_", 16));
  auto bFaces = pictures.writeFaces("ownerB_", 16);
  // The second sky is all white, so one pixel tells whose sky is drawn.
  for (auto& face : bFaces) face = pictures.write("b_" + face, 16, 16, Ogre::ColourValue::White);
  auto b = makeSky(bFaces);
  a->addToScene(nullptr);
  b->addToScene(nullptr);
  EXPECT_FALSE(a->isSkyShown());
  EXPECT_TRUE(b->isSkyShown());
  // The first sky lost the scene when the second was shown, so its removal must leave the scene's
  // sky box alone.
  a->removeFromScene();
  EXPECT_TRUE(coloursNear(look(), Ogre::ColourValue::White)) << look() << ": A's removal leaves B's sky";
  // Moving the sky sets the sky box again, and this must be done with the second sky's material.
  // The new distance is 3000 / sqrt(3), about 1732.
  engine->fireEvents(ZrvEventEnum::FarClipChanged,
                     std::make_shared<ZrvFarClipChangedEvent>(ZrvEventEnum::FarClipChanged, 3000));
  EXPECT_TRUE(coloursNear(look(), Ogre::ColourValue::White)) << look() << ": a far-clip change keeps B's sky";
  EXPECT_EQ(scene().getSkyBoxGenParameters().skyBoxDistance, ZrvSkyBox::distanceForFarClip(3000));

  // Hiding the owner leaves the bare background; the first sky does not return in its place.
  b->setVisible(0);
  EXPECT_TRUE(coloursNear(look(), kBackground)) << look() << ": hidden";
  b->setVisible(1);
  EXPECT_TRUE(coloursNear(look(), Ogre::ColourValue::White)) << look() << ": shown again";
}

TEST_F(ZrvSkyBoxTest, RebuildsGiveEverythingBackAndShareThePrograms) {
  const auto first = pictures.writeFaces("cycleA_", 16);
  const auto second = pictures.writeFaces("cycleB_", 16);
  auto sky = makeSky(first);
  sky->addToScene(nullptr);
  // The pictures themselves stay loaded once read: both sets are read first.
  for (const auto& face : second) Ogre::TextureManager::getSingleton().load(face, Ogre::RGN_DEFAULT);
  // Both counts are taken with one sky built, so they already include its cube texture and its
  // material.
  const auto textures = resourceCount(Ogre::TextureManager::getSingleton());
  const auto materials = resourceCount(Ogre::MaterialManager::getSingleton());
  const auto useFaces = [&sky](const std::array<std::string, 6>& set) {
    sky->setRight(set[0]);
    sky->setLeft(set[1]);
    sky->setTop(set[2]);
    sky->setBottom(set[3]);
    sky->setFront(set[4]);
    sky->setBack(set[5]);
  };
  // 50 rounds of six setters make 300 rebuilds, since the sky is in the scene, and most of them
  // mix faces of both sets. The last round, i = 49, ends on the first set.
  for (int i = 0; i < 50; ++i) useFaces(i % 2 ? first : second);
  EXPECT_TRUE(sky->isSkyShown());
  EXPECT_EQ(resourceCount(Ogre::TextureManager::getSingleton()), textures);
  EXPECT_EQ(resourceCount(Ogre::MaterialManager::getSingleton()), materials);

  const auto program = Ogre::GpuProgramManager::getSingleton().getByName(ZrvSkyBox::SKYBOX_FP_NAME);
  ASSERT_TRUE(program);
  EXPECT_FALSE(program->hasCompileError());
  auto other = makeSky(second);
  other->addToScene(nullptr);
  // The same pointer means that the second sky took the existing program and did not make another
  // under that name.
  EXPECT_EQ(Ogre::GpuProgramManager::getSingleton().getByName(ZrvSkyBox::SKYBOX_FP_NAME), program);
}

// Puts a shader header that does not compile in the place of the project's
// while it lives, so the sky programs fail to compile as on a driver that
// rejects them.
class BrokenShaderHeader {
 public:
  BrokenShaderHeader() {
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    const Ogre::FileInfoListPtr found = groups.findResourceFileInfo(Ogre::RGN_DEFAULT, kHeader);
    // With no header found, `location` stays empty: the destructor then has nothing to undo, and
    // the test stops at its own check.
    if (found->empty()) return;
    // The name is copied before the location is removed, because the archive may not outlive the
    // removal.
    location = found->front().archive->getName();
    groups.removeResourceLocation(location, Ogre::RGN_DEFAULT);
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // directory is added as a resource location.
    std::ofstream(broken / kHeader) << "#define MAIN_DECLARATION void main() this does not compile\n";
    groups.addResourceLocation(broken.path().string(), "FileSystem", Ogre::RGN_DEFAULT);
  }
  ~BrokenShaderHeader() {
    if (location.empty()) return;
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    // Members are destroyed after this body has run, so the temporary directory still exists while
    // OGRE lets go of it.
    groups.removeResourceLocation(broken.path().string(), Ogre::RGN_DEFAULT);
    groups.addResourceLocation(location, "FileSystem", Ogre::RGN_DEFAULT);
  }
  // A copy would restore the real location a second time when it is destroyed.
  BrokenShaderHeader(const BrokenShaderHeader&) = delete;
  BrokenShaderHeader& operator=(const BrokenShaderHeader&) = delete;

  static constexpr const char* kHeader = "ZrvUnifiedShader.glsl";
  TempDir broken;
  std::string location;
};

TEST_F(ZrvSkyBoxTest, ProgramsThatFailedToCompileAreMadeAgainForTheNextSky) {
  auto& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
  // Programs left by an earlier test in the same engine would be reused, and the broken header
  // would never be read.
  for (const char* name : {ZrvSkyBox::SKYBOX_VP_NAME, ZrvSkyBox::SKYBOX_FP_NAME}) {
    if (programs.resourceExists(name, Ogre::RGN_DEFAULT)) programs.remove(name, Ogre::RGN_DEFAULT);
  }
  const auto faces = pictures.writeFaces("retry_", 32);
  engine->setEnableZAxisFlip(0);
  {
    // The block limits the breakage to one build. The ASSERT may leave the test early, and the
    // destructor restores the header even then.
    BrokenShaderHeader header;
    ASSERT_FALSE(header.location.empty());
    makeSky(faces)->addToScene(nullptr);
  }
  EXPECT_TRUE(window->log.recorder().contains("[ZrvSkyBox] skybox program compile FAILED"));
  // A failed program left under its name would be found and used by the next sky; its absence is
  // what lets the next build compile afresh.
  EXPECT_FALSE(programs.resourceExists(ZrvSkyBox::SKYBOX_VP_NAME, Ogre::RGN_DEFAULT));
  EXPECT_FALSE(programs.resourceExists(ZrvSkyBox::SKYBOX_FP_NAME, Ogre::RGN_DEFAULT));

  // The front entry is the sky made with the broken header.
  skies.front()->clear();
  auto sky = makeSky(faces);
  sky->addToScene(nullptr);
  ASSERT_TRUE(sky->isSkyShown());
  const Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(sky->getMaterialName());
  ASSERT_TRUE(material);
  const Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  ASSERT_TRUE(pass->hasFragmentProgram());
  // A missing compile error alone would not show that the programs draw, so the front face's
  // colour is checked as well.
  EXPECT_FALSE(pass->getVertexProgram()->hasCompileError());
  EXPECT_FALSE(pass->getFragmentProgram()->hasCompileError());
  EXPECT_TRUE(coloursNear(look(), SkyPictures::kFaceColours[4])) << look();
}

}  // namespace

namespace {

TEST_F(ZrvSkyBoxTest, ScriptsSeeTheSkyBoxMembers) {
  const std::vector<std::string> expected = {
      "init", "addToScene", "removeFromScene", "clear", "xmlId", "getNode", "name", "level", "right", "left", "top",
      "bottom", "front", "back", "remove", "gizmoEnabled", "visible", "translateX", "translateY", "translateZ",
      "RotateTowards"};
  std::vector<std::string> candidates = expected;
  // These names are added to the candidates but not to `expected`, so the comparison fails if
  // scripts are offered one of them.
  for (const char* absent : {"x", "scaleX", "texture", "alpha", "guid", "rotationX", "collision"}) {
    candidates.emplace_back(absent);
  }
  EXPECT_EQ(offeredMembers(engine->getLua(), "ZrvSkyBox", candidates), expected);
  const auto faces = pictures.writeFaces("lua_", 16);
  std::string script = "local sky = ZrvSkyBox.new()\nsky:init()\n";
  // The order must match that of `faces`, because both are read with the same index.
  const char* sides[] = {"right", "left", "top", "bottom", "front", "back"};
  for (int i = 0; i < 6; ++i) script += std::string("sky.") + sides[i] + " = '" + faces[i] + "'\n";
  // The fixture does not know the script's sky, so the script has to clear it itself. The line
  // also hides and shows the sky once while it is in the scene.
  script += "sky:addToScene(nil)\nsky.visible = 0\nsky.visible = 1\nsky:clear()\n";
  EXPECT_TRUE(LuaState::run(engine->getLua(), script));
  EXPECT_FALSE(scene().isSkyBoxEnabled());
}

}  // namespace

namespace {

TEST_F(ZrvSkyBoxTest, AnotherOwnerOfTheSamePicturesLeavesTheSkyDrawn) {
  const auto faces = pictures.writeFaces("sharedsky_", 32);
  engine->setEnableZAxisFlip(0);
  auto sky = makeSky(faces);
  sky->addToScene(nullptr);
  const Ogre::ColourValue before = look();
  ASSERT_TRUE(coloursNear(before, SkyPictures::kFaceColours[4])) << before;
  {
    // A second manager builds from the same six pictures under the sky's own component name, then
    // clears. That must not remove the cube texture the sky still draws with.
    CubeMapManager reflection;
    ASSERT_TRUE(reflection.createFromSkyBox(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5],
                                            sky->getComponentName()));
    reflection.clear();
  }
  EXPECT_TRUE(Ogre::TextureManager::getSingleton().resourceExists(sky->getCubeTexture()->getName(),
                                                                   Ogre::RGN_DEFAULT));
  // The texture could still exist and no longer be drawn, so the pixel is compared with the one
  // read before.
  EXPECT_TRUE(coloursNear(look(), before)) << look();
}

}  // namespace
