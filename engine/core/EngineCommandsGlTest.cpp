/*
 * Checks the default-object factories against an engine with a real scene, by counting what exists
 * before and after an object is made. A footprint gathers the counts from OGRE, the physics world
 * and the engine's own lists. One test compares chosen counts while the object is alive, another
 * the whole footprint after many objects have come and gone, and a third checks the default sizes.
 */
#include "engine/core/EngineCommandsFactories.h"
#include "engine/core/SuiteEngineWindow.h"

#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgreSceneManager.h>
#include <OgreTextureManager.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <iterator>
#include <ostream>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The scene manager keeps every node it made, attached or not, in a
// protected list; a member pointer taken through a subclass reads it.
struct SceneNodeList : Ogre::SceneManager {
  // Naming the member through the subclass satisfies the protected access check, yet the pointer's
  // type belongs to Ogre::SceneManager, where the member is declared. It therefore applies to any
  // scene manager, and no SceneNodeList is ever created.
  static std::size_t of(Ogre::SceneManager& scene) { return (scene.*(&SceneNodeList::mSceneNodes)).size(); }
};

// Counts the nodes below `node`, not the node itself: a root with two children, one of which has a
// child of its own, gives 3. An explicit stack replaces recursion, so a deep tree cannot exhaust
// the call stack.
std::size_t descendants(const Ogre::Node& node) {
  std::size_t count = 0;
  std::vector<const Ogre::Node*> open{&node};
  while (!open.empty()) {
    const Ogre::Node* next = open.back();
    open.pop_back();
    for (const Ogre::Node* child : next->getChildren()) {
      ++count;
      open.push_back(child);
    }
  }
  return count;
}

std::size_t resources(Ogre::ResourceManager& manager) {
  // Kept in a variable so that begin and end come from the same iterator object.
  auto all = manager.getResourceIterator();
  return static_cast<std::size_t>(std::distance(all.begin(), all.end()));
}

// What a made object could leave behind in OGRE, the physics world and the
// engine's registries.
struct Footprint {
  std::size_t entities = 0;
  std::size_t lights = 0;
  std::size_t meshes = 0;
  std::size_t materials = 0;
  std::size_t textures = 0;
  // Includes nodes without a parent, while `nodesInScene` counts only those reachable from the
  // root. A detached node left behind raises this count alone.
  std::size_t nodes = 0;
  std::size_t nodesInScene = 0;
  int bodies = 0;
  std::size_t objects = 0;
  std::size_t objects2D = 0;
  std::size_t objectsById = 0;

  static Footprint of(Zorvane3DEngine& engine) {
    Ogre::SceneManager& scene = *engine.getSceneManager();
    Footprint f;
    f.entities = scene.getMovableObjects("Entity").size();
    f.lights = scene.getMovableObjects("Light").size();
    f.meshes = resources(Ogre::MeshManager::getSingleton());
    f.materials = resources(Ogre::MaterialManager::getSingleton());
    f.textures = resources(Ogre::TextureManager::getSingleton());
    f.nodes = SceneNodeList::of(scene);
    f.nodesInScene = descendants(*scene.getRootSceneNode());
    // Counts every collision object in the world, not only rigid bodies.
    f.bodies = engine.getBulletWorld()->getNumCollisionObjects();
    f.objects = engine.getObjectList().size();
    f.objects2D = engine.getObjectList2D().size();
    f.objectsById = engine.getObjectsByXmlId().size();
    return f;
  }
  // Defaulted, so a field added later is compared without further work; the output operator below
  // must be extended by hand.
  bool operator==(const Footprint&) const = default;
};

// GoogleTest uses this to print both footprints when a comparison fails, which shows the count
// that differs.
std::ostream& operator<<(std::ostream& out, const Footprint& f) {
  return out << "entities " << f.entities << ", lights " << f.lights << ", meshes " << f.meshes << ", materials "
             << f.materials << ", textures " << f.textures << ", nodes " << f.nodes << " (" << f.nodesInScene
             << " in the scene), bodies " << f.bodies << ", registered " << f.objects << " 3D, " << f.objects2D
             << " 2D, " << f.objectsById << " by id";
}

class EngineCommandsTest : public SuiteEngineTest {};

}  // namespace

TEST_F(EngineCommandsTest, everyFactoryMakesItsKindOutsideTheSceneAndTheRegistry) {
  for (const auto& factory : defaultObjectFactories()) {
    SCOPED_TRACE(factory.name);
    // Taken afresh for each kind, so whatever an earlier kind loaded is not charged to the next
    // one.
    const Footprint before = Footprint::of(*engine);
    const MadeObject made = factory.make();
    ASSERT_TRUE(made.holder);
    EXPECT_TRUE(made.ofItsType);
    EXPECT_TRUE(made.sharedFromThisWorks);
    const Footprint after = Footprint::of(*engine);
    // A terrain makes its hidden brush marker with it, under the scene's
    // root; the terrain itself is not in the scene.
    const std::size_t helperNodes = factory.name == "terrain" ? 1 : 0;
    // Meshes, materials, textures, entities and the total of nodes are left out here, since making
    // an object may rightly create them.
    EXPECT_EQ(after.nodesInScene, before.nodesInScene + helperNodes) << "nothing else hung in the scene";
    EXPECT_EQ(after.lights, before.lights) << "no light made";
    EXPECT_EQ(after.bodies, before.bodies) << "no body in the physics world";
    EXPECT_EQ(after.objects, before.objects);
    EXPECT_EQ(after.objects2D, before.objects2D);
    EXPECT_EQ(after.objectsById, before.objectsById);
    if (made.object3D) {
      EXPECT_FALSE(engine->isInObjectList(made.object3D));
      // An object may already have its node, as long as that node hangs under no parent.
      EXPECT_TRUE(!made.object3D->getNode() || !made.object3D->getNode()->getParent());
    }
    if (made.object2D) {
      const auto& listed = engine->getObjectList2D();
      EXPECT_TRUE(std::none_of(listed.begin(), listed.end(),
                               [&](const auto& object) { return object.get() == made.object2D; }));
    }
  }
}

TEST_F(EngineCommandsTest, theFactoriesGiveTheSizesOfTheTable) {
  const auto cube = EngineCommands::cube();
  EXPECT_EQ(cube->getWidth(), 100);
  EXPECT_EQ(cube->getHeight(), 100);
  EXPECT_EQ(cube->getDepth(), 100);
  EXPECT_EQ(cube->getSegmentsW(), 1);
  EXPECT_EQ(cube->getSegmentsH(), 1);
  EXPECT_EQ(cube->getSegmentsD(), 1);
  const auto plane = EngineCommands::plane();
  EXPECT_EQ(plane->getWidth(), 100);
  EXPECT_EQ(plane->getHeight(), 100);
  EXPECT_EQ(plane->getSegmentsW(), 1);
  EXPECT_EQ(plane->getSegmentsH(), 1);
  const auto water = EngineCommands::water();
  EXPECT_EQ(water->getWidth(), 100);
  EXPECT_EQ(water->getHeight(), 100);
  EXPECT_EQ(water->getSegmentsW(), 10);
  EXPECT_EQ(water->getSegmentsH(), 10);
  const auto button = EngineCommands::roundbutton();
  EXPECT_EQ(button->getRadius(), 40.0f);
  EXPECT_EQ(button->getKey(), "");
  EXPECT_FALSE(button->getPressed());
  EXPECT_EQ(EngineCommands::group()->getSubModelCollision(), 0);
}

TEST_F(EngineCommandsTest, anObjectMadeAndDroppedAThousandTimesLeavesNothingBehind) {
  for (const auto& factory : defaultObjectFactories()) {
    SCOPED_TRACE(factory.name);
    // A kind's first object may load what all of its kind share (the
    // terrain's brush marker loads "sphere.mesh" and its material); the
    // thousand after it must add nothing.
    factory.make();
    // Taken once the first object is gone again, its temporary having ended with the statement
    // above.
    const Footprint before = Footprint::of(*engine);
    // Each object is destroyed before the next is made. A leak of one node per object would show
    // as 1000 extra nodes, well clear of chance.
    for (int i = 0; i < 1000; ++i) factory.make();
    EXPECT_EQ(Footprint::of(*engine), before);
  }
}
