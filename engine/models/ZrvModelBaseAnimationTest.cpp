// Skeletal animations of models: playing clips by name at a speed, clips
// loaded from other files, and the editor's bounds that cover the poses.
#include "engine/models/ModelObjectTestFixture.h"
#include "engine/models/SkinnedPositions.h"

#include <OgreAnimation.h>
#include <OgreAnimationTrack.h>
#include <OgreBone.h>
#include <OgreKeyFrame.h>
#include <OgreMesh.h>
#include <OgreSkeletonInstance.h>
#include <OgreSkeletonManager.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using Clip = ModelFixtures::GltfClip;

// Each test starts with a freshly written hero.gltf, whose two-joint skin has two clips: Walk
// lasts 2 s and lifts the second joint by up to 10, Wave lasts 1 s and lifts it by up to 4. The
// heights and times expected below are worked out from these numbers, so a change here has to be
// carried into the tests.
class ModelAnimationTest : public ModelObjectTest {
 protected:
  void SetUp() override {
    ModelObjectTest::SetUp();
    write("hero.gltf", ModelFixtures::gltfTwoBoneSkin({{"Walk", 2.0f, 10.0f}, {"Wave", 1.0f, 4.0f}}));
  }
  // The lowest vertex of the entity as skinning poses it now.
  static float lowestPosedY(Ogre::Entity& entity) { return posedVertexBounds(entity).getMinimum().y; }
};

}  // namespace

TEST_F(ModelAnimationTest, aClipLoopsAtItsSpeedAndPosesTheSkin) {
  auto hero = model("hero.gltf");
  ASSERT_NE(hero->getEntity(), nullptr);
  ASSERT_TRUE(hero->getEntity()->hasSkeleton());
  EXPECT_NEAR(lowestPosedY(*hero->getEntity()), -0.5f, 0.01f);

  hero->setPlayAnimation("Walk");
  ASSERT_NE(hero->getCurrentAnimationState(), nullptr);
  seconds(1.0);
  // Walk is at its peak in the middle: after 1.0 s of 2 s the joint is up by 10, and half weight
  // turns that into 5 for the skin.
  EXPECT_NEAR(timeOf(*hero), 1.0f, 1e-3f);
  // Every corner hangs half on the still joint and half on the raised one.
  EXPECT_NEAR(lowestPosedY(*hero->getEntity()), -0.5f + 5.0f, 0.01f);
  seconds(1.5);
  EXPECT_NEAR(timeOf(*hero), 0.5f, 1e-3f) << "2.5 s into a 2 s clip";

  hero->setAnimationSpeed(2.0f);
  seconds(0.25);
  // Speed scales the time still to be added, not the time already played: 0.5 + 0.25 * 2 = 1.0.
  EXPECT_NEAR(timeOf(*hero), 1.0f, 1e-3f);
  // A speed of 0 freezes the clip where it is instead of rewinding it, so both the time of 1.0 and
  // the height read before the wait must still hold after it.
  hero->setAnimationSpeed(0.0f);
  const float posed = lowestPosedY(*hero->getEntity());
  seconds(0.5);
  EXPECT_NEAR(timeOf(*hero), 1.0f, 1e-3f);
  EXPECT_NEAR(lowestPosedY(*hero->getEntity()), posed, 1e-4f);
}

TEST_F(ModelAnimationTest, aPausedGameHoldsTheClipAndARunningOneMovesIt) {
  auto hero = model("hero.gltf");
  hero->setPlayAnimation("Walk");
  engine->setGameState(true, true, Paused);
  seconds(0.5);
  EXPECT_NEAR(timeOf(*hero), 0.0f, 1e-6f);
  engine->setGameState(true, false, Playing);
  seconds(0.5);
  // The result is 0.5 and not 1.0, because the half second spent paused is not made up once the
  // game runs.
  EXPECT_NEAR(timeOf(*hero), 0.5f, 1e-3f);
}

TEST_F(ModelAnimationTest, namesStartStopOrKeepTheClip) {
  auto hero = model("hero.gltf");
  hero->setPlayAnimation("Walk");
  seconds(0.5);
  // The pointer is kept to tell whether later calls swap the state. It belongs to the entity, so
  // it can still be read after the model stops using it.
  Ogre::AnimationState* walk = hero->getCurrentAnimationState();

  hero->setPlayAnimation("Walk");
  EXPECT_NEAR(timeOf(*hero), 0.5f, 1e-3f) << "the same name does not restart it";
  hero->setPlayAnimation("");
  EXPECT_EQ(hero->getCurrentAnimationState(), walk) << "an empty name keeps it";
  EXPECT_TRUE(walk->getEnabled());

  const auto before = logSize();
  // A name the skeleton lacks is still stored, but nothing plays under it: the current state turns
  // null and the old clip is switched off.
  hero->setPlayAnimation("Run");
  EXPECT_EQ(logSince(before, "Animation 'Run' not found for 'hero'"), 1);
  EXPECT_EQ(hero->getCurrentAnimationState(), nullptr);
  EXPECT_FALSE(walk->getEnabled()) << "the clip that was playing stops";
  EXPECT_EQ(hero->getPlayAnimation(), "Run");

  write("crate.obj", ModelFixtures::objBox(Ogre::Vector3(2, 2, 2)));
  auto crate = model("crate.obj", "crate");
  // Measured after the crate has loaded, so that messages from loading it do not count.
  const auto quiet = logSize();
  crate->setPlayAnimation("Walk");
  EXPECT_EQ(crate->getPlayAnimation(), "Walk");
  EXPECT_EQ(crate->getCurrentAnimationState(), nullptr);
  EXPECT_EQ(logSize(), quiet) << "a model without a skeleton stores the name silently";
}

TEST_F(ModelAnimationTest, loadAnimationReportsEachCase) {
  write("empty.gltf", "");
  // A file that crashes Assimp, as fuzzing found it (after its first line).
  std::ifstream crasher(std::string(ZRV_MODEL_CORPUS_DIR) + "/assimp-crash-md5-without-joints.md5mesh");
  const std::string fuzzed((std::istreambuf_iterator<char>(crasher)), std::istreambuf_iterator<char>());
  // If the corpus file could not be opened, find returns npos, npos + 1 wraps to 0 and an empty
  // file is written. The case then fails on its message, since an empty file is reported
  // differently from a crash.
  write("broken.md5mesh", fuzzed.substr(fuzzed.find('\n') + 1));
  write("still.gltf", ModelFixtures::gltfTwoBoneSkin({}, false));
  write("instant.gltf", ModelFixtures::gltfTwoBoneSkin({{"Blink", 0.0f, 3.0f}}, false));
  write("clips.gltf", ModelFixtures::gltfTwoBoneSkin({{"Jump", 3.0f, 2.0f}}, false));
  auto hero = model("hero.gltf");
  struct Case {
    const char* file;
    const char* message;
  };
  // The failures come first and the one good file last, so the Hop checked after the loop comes
  // from clips.gltf. The crash message is cut off before the signal number, which leaves the test
  // independent of which signal it was.
  const Case cases[] = {
      {"empty.gltf", "loadAnimation: Empty file: empty.gltf"},
      {"still.gltf", "loadAnimation: No animations found in file: still.gltf"},
      {"instant.gltf", "loadAnimation: Invalid duration for animation in: instant.gltf"},
      {"missing.gltf", "loadAnimation: Resource not found: missing.gltf"},
      {"broken.md5mesh", "loadAnimation: Assimp failed to parse file: broken.md5mesh (it crashed (signal "},
      {"clips.gltf", "loadAnimation: Successfully loaded animation 'Hop' from clips.gltf"},
  };
  for (const Case& item : cases) {
    const auto before = logSize();
    hero->loadAnimation(item.file, "Hop");
    EXPECT_EQ(logSince(before, item.message), 1) << item.file;
  }
  ASSERT_TRUE(hero->getEntity()->getSkeleton()->hasAnimation("Hop"));
  // The length is that of Jump, the clip inside clips.gltf: the caller's name replaces the one in
  // the file.
  EXPECT_FLOAT_EQ(hero->getEntity()->getSkeleton()->getAnimation("Hop")->getLength(), 3.0f);

  const auto before = logSize();
  hero->loadAnimation("", "Hop");
  hero->loadAnimation("clips.gltf", "");
  EXPECT_EQ(logSize(), before) << "empty arguments do nothing";

  write("crate.obj", ModelFixtures::objBox(Ogre::Vector3(2, 2, 2)));
  model("crate.obj", "crate")->loadAnimation("clips.gltf", "Hop");
  EXPECT_EQ(logSince(before, "loadAnimation: Entity has no skeleton, cannot load animation 'Hop'"), 1);
  // A model with an empty file name has no entity, which is told apart from an entity that has no
  // skeleton.
  model("", "empty")->loadAnimation("clips.gltf", "Hop");
  EXPECT_EQ(logSince(before, "loadAnimation: No entity exists, cannot load animation 'Hop'"), 1);
}

TEST_F(ModelAnimationTest, onlyTheFirstClipOfAFileIsInstalledAndALaterLoadReplacesIt) {
  write("pair.gltf", ModelFixtures::gltfTwoBoneSkin({{"First", 3.0f, 2.0f}, {"Second", 5.0f, 2.0f}}, false));
  write("other.gltf", ModelFixtures::gltfTwoBoneSkin({{"Other", 4.0f, 8.0f}}, false));
  auto hero = model("hero.gltf");
  Ogre::SkeletonInstance* skeleton = hero->getEntity()->getSkeleton();
  // Counted before loading, because the skeleton already holds the clips of hero.gltf.
  const unsigned short animations = skeleton->getNumAnimations();

  hero->loadAnimation("pair.gltf", "Jog");
  ASSERT_TRUE(skeleton->hasAnimation("Jog"));
  EXPECT_FLOAT_EQ(skeleton->getAnimation("Jog")->getLength(), 3.0f);
  // One more, not two: Second is left out, and the length of 3 shows that First was taken.
  EXPECT_EQ(skeleton->getNumAnimations(), animations + 1);

  hero->loadAnimation("other.gltf", "Jog");
  EXPECT_FLOAT_EQ(skeleton->getAnimation("Jog")->getLength(), 4.0f);
  EXPECT_EQ(skeleton->getNumAnimations(), animations + 1);
  hero->setPlayAnimation("Jog");
  // An animation state holds its own copy of the clip's length, so replacing the animation alone
  // would leave a state that still ends at 3 s.
  ASSERT_NE(hero->getCurrentAnimationState(), nullptr);
  EXPECT_FLOAT_EQ(hero->getCurrentAnimationState()->getLength(), 4.0f) << "plays the new keys";
}

TEST_F(ModelAnimationTest, aSecondModelOfTheFilePlaysAClipLoadedThroughTheFirst) {
  write("clips.gltf", ModelFixtures::gltfTwoBoneSkin({{"Jump", 3.0f, 2.0f}}, false));
  auto first = model("hero.gltf", "first");
  auto second = model("hero.gltf", "second");
  // Entities of one mesh share the animations of its skeleton, but each has its own set of
  // animation states. The second model therefore has to pick up a state for Hop that did not exist
  // when its entity was made.
  first->loadAnimation("clips.gltf", "Hop");

  const auto before = logSize();
  second->setPlayAnimation("Hop");
  EXPECT_EQ(logSince(before, "Error setting animation"), 0);
  ASSERT_NE(second->getCurrentAnimationState(), nullptr);
  seconds(0.5);
  EXPECT_NEAR(timeOf(*second), 0.5f, 1e-3f);

  // A clip replaced through the first model plays at its new length.
  write("longer.gltf", ModelFixtures::gltfTwoBoneSkin({{"Long", 6.0f, 2.0f}}, false));
  first->loadAnimation("longer.gltf", "Hop");
  // Asking for the name that is already playing changes nothing, so the model goes to Walk and
  // back to make it look Hop up again.
  second->setPlayAnimation("Walk");
  second->setPlayAnimation("Hop");
  ASSERT_NE(second->getCurrentAnimationState(), nullptr);
  EXPECT_FLOAT_EQ(second->getCurrentAnimationState()->getLength(), 6.0f);
}

TEST_F(ModelAnimationTest, theEditorWidensAMeshsBoundsOnceForItsPoses) {
  auto first = model("hero.gltf", "first");
  const Ogre::MeshPtr mesh = first->getEntity()->getMesh();
  EXPECT_NEAR(mesh->getBounds().getMaximum().y, 0.5f, 1e-4f);
  first->setPlayAnimation("Walk");
  // Two sixtieths of a second are far from the clip's middle at 1 s, so the height found below
  // must come from sampling the whole clip and not from the pose reached so far.
  seconds(2.0 / 60);
  // The middle of the clip raises every corner by 5; the samples nearest
  // to it, at 15/31 and 16/31 of the clip, by 30/31 of that.
  EXPECT_NEAR(mesh->getBounds().getMaximum().y, 0.5f + 5.0f * 30 / 31, 1e-3f);
  EXPECT_NEAR(mesh->getBounds().getMinimum().y, -0.5f, 1e-3f);

  // Marked as done: neither another model nor another clip widens it again.
  const Ogre::AxisAlignedBox marker(-1, -1, -1, 1, 1, 1);
  // An arbitrary box shows whether the bounds are written again, which repeating the same result
  // would hide. Passing false leaves out the padding that would make the comparison below fail.
  mesh->_setBounds(marker, false);
  auto second = model("hero.gltf", "second");
  second->setPlayAnimation("Walk");
  first->setPlayAnimation("Wave");
  seconds(3.0 / 60);
  EXPECT_EQ(mesh->getBounds(), marker);
}

TEST_F(ModelAnimationTest, aRunningGameLeavesTheBoundsAsTheyAre) {
  // The game runs before the model exists, so no step in the editor can widen the bounds first.
  play();
  auto hero = model("hero.gltf");
  // Copied by value: a reference to the mesh's own box would follow a change and the comparison
  // would pass regardless.
  const Ogre::AxisAlignedBox bounds = hero->getEntity()->getMesh()->getBounds();
  hero->setPlayAnimation("Walk");
  seconds(3.0 / 60);
  EXPECT_EQ(hero->getEntity()->getMesh()->getBounds(), bounds);
}

TEST_F(ModelAnimationTest, lengthsThatAreNotFiniteAndAboveZeroAreRefused) {
  struct Case {
    double duration;
    double ticksPerSecond;
    bool accepted;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  // 48 ticks at 24 per second make 2 s. A rate of 0 is accepted, so it must not be used as a
  // divisor: 2 / 0 would be infinite. The NaN cases matter because NaN compares false with
  // everything, so a plain test for "not above zero" lets it through.
  const Case cases[] = {{48, 24, true}, {2, 0, true},         {0, 24, false},     {-1, 24, false},
                        {nan, 24, false}, {infinity, 24, false}, {48, nan, false}};
  for (const Case& item : cases) {
    ModelData file;
    file.animationCount = 1;
    file.animations.resize(1);
    file.animations[0].duration = item.duration;
    file.animations[0].ticksPerSecond = item.ticksPerSecond;
    const auto before = logSize();
    const bool accepted = ZrvModelBase::extractFirstValidAnimation(file, "clip.fbx") != nullptr;
    EXPECT_EQ(accepted, item.accepted) << item.duration << " ticks at " << item.ticksPerSecond;
    EXPECT_EQ(logSince(before, "loadAnimation: Invalid duration for animation in: clip.fbx"), item.accepted ? 0 : 1);
  }
}

TEST_F(ModelAnimationTest, keysAtTimesThatAreNotFiniteAreDropped) {
  // Created as a manual resource, so its bones and animation come from the calls below and no
  // skeleton file is looked for.
  auto skeleton = Ogre::SkeletonManager::getSingleton().create("keys.skeleton", "General", true);
  Ogre::Bone* root = skeleton->createBone("Root");
  Ogre::Bone* child = skeleton->createBone("Child");
  root->addChild(child);
  Ogre::Animation* animation = skeleton->createAnimation("Keys", 2.0f);

  ModelChannel channel;
  channel.node = "Child";
  channel.positions = {{0.0, {0, 1, 0}}, {std::numeric_limits<double>::quiet_NaN(), {0, 2, 0}}, {24.0, {0, 3, 0}}};
  // Key times are in ticks and are divided by the rate of 24: the keys at 0 and 24 land at 0 s and
  // 1 s, and the NaN key between them is left out.
  ZrvModelBase::writeBoneAnimationTrack(animation, channel, child, 24.0f, false, false);
  ASSERT_TRUE(animation->hasNodeTrack(child->getHandle()));
  const Ogre::NodeAnimationTrack* track = animation->getNodeTrack(child->getHandle());
  // Asserted before key 1 is read, since that index is valid only if two keys remain.
  ASSERT_EQ(track->getNumKeyFrames(), 2u);
  EXPECT_FLOAT_EQ(track->getKeyFrame(1)->getTime(), 1.0f);
  // The manager outlives the test, and a skeleton left in it would block another of the same name.
  Ogre::SkeletonManager::getSingleton().remove(skeleton);
}
