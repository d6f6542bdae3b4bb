/*
 * Exercises an object's look against real OGRE materials: placeholder and waiting, clones, alpha,
 * culling, visibility, wireframe and what reloads leave behind. Most tests make a named material,
 * put it on an object with an entity, change one setting, and then look at the material name shown
 * or at the passes themselves. Many also check the shared material or a second object, because a
 * setting written to the wrong copy would show there.
 */
#include "engine/scene/LookTestFixture.h"

#include "engine/app/ZrvEvent.h"
#include "engine/app/ZrvEventManager.h"
#include "engine/lighting/MaterialManager.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Making a material does not wake the objects waiting for it; they react to this event, whose data
// carries the material's name.
void announceMaterial(Zorvane3DEngine& engine, const std::string& name) {
  auto event = std::make_shared<ZrvEvent>(ZrvEventEnum::MaterialCreated);
  event->data = name;
  engine.fireEvents(ZrvEventEnum::MaterialCreated, event);
}

}  // namespace

TEST_F(LookGlTest, aMissingMaterialShowsThePlaceholderUntilItIsCreated) {
  auto object = withEntity();
  object->setTexture("Later");
  EXPECT_EQ(shown(*object), "transparentMaterial");
  EXPECT_EQ(object->getPendingMaterialName(), "Later");
  const int listener = object->getMaterialListenerId();
  EXPECT_GE(listener, 1);
  EXPECT_NE(object->describeRenderState().find("pending=[Later] listenerId=" + std::to_string(listener)),
            std::string::npos);

  makeMaterial("Later");
  announceMaterial(*engine, "Later");
  EXPECT_EQ(shown(*object), "Later");
  // Deferred work runs at the end of the next frame.
  engine->executeDeferredActions();
  engine->executeDeferredActions();
  EXPECT_NE(object->describeRenderState().find("pending=[] listenerId=-1"), std::string::npos);
  // The deferred step took the listener off the bus.
  EXPECT_FALSE(engine->removeEventListener(ZrvEventEnum::MaterialCreated, listener));
}

TEST_F(LookGlTest, aSecondWaitReplacesTheFirst) {
  auto object = withEntity();
  object->setTexture("First");
  const int first = object->getMaterialListenerId();
  object->setTexture("Second");
  // Removal answers false for an id that is no longer on the bus, so the second wait has already
  // taken the first listener away.
  EXPECT_FALSE(engine->removeEventListener(ZrvEventEnum::MaterialCreated, first));
  makeMaterial("First");
  announceMaterial(*engine, "First");
  // "First" exists now, but the object waits for "Second" and must not react to the older name.
  EXPECT_EQ(shown(*object), "transparentMaterial");
  makeMaterial("Second");
  announceMaterial(*engine, "Second");
  EXPECT_EQ(shown(*object), "Second");
}

TEST_F(LookGlTest, anObjectDestroyedWhileWaitingHearsNoMore) {
  auto waiting = withEntity("waiting");
  waiting->setTexture("Later");
  // This one's material comes, but the object goes before the frame ends,
  // while its listener is still on the bus.
  auto served = withEntity("served");
  served->setTexture("Soon");
  // Read before the announcement, because an object whose material arrives resets its listener id
  // to -1.
  const int listeners[] = {waiting->getMaterialListenerId(), served->getMaterialListenerId()};
  makeMaterial("Soon");
  announceMaterial(*engine, "Soon");
  // Both the engine's and the test's references are given up before any deferred step has run, so
  // the objects' own teardown has to remove the listeners.
  for (auto* object : {&waiting, &served}) {
    engine->remove3DObject(object->get());
    object->reset();
  }
  for (const int listener : listeners) {
    EXPECT_FALSE(ZrvEventManager::getInstance()->isCallbackRegistered(ZrvEventEnum::MaterialCreated, listener))
        << "listener " << listener << " went with its object";
  }
  makeMaterial("Later");
  announceMaterial(*engine, "Later");
  announceMaterial(*engine, "Soon");
  EXPECT_TRUE(Ogre::MaterialManager::getSingleton().resourceExists("Later", Ogre::RGN_DEFAULT))
      << "the announcements went out to nobody";
}

TEST_F(LookGlTest, textureRepeatGivesTheObjectItsOwnCloneUntilItIsPlainAgain) {
  auto object = withEntity();
  makeMaterial("Bark", 2, 2);
  object->setTexture("Bark");
  object->setScaleU(2);
  const std::string clone = "Bark_clone_" + object->getId();
  ASSERT_EQ(shown(*object), clone);
  int units = 0;
  object->forEachEntityPass([&units](Ogre::Pass* pass) {
    for (const Ogre::TextureUnitState* unit : pass->getTextureUnitStates()) {
      // OGRE's scale enlarges the image, so a repeat of 2 becomes 1 / 2 = 0.5. OGRE also scales
      // about the centre, which maps u to 2u - 0.5; the scroll of 0.5 brings that back to 2u,
      // starting at the edge. The V scale of -1 turns the image over.
      EXPECT_FLOAT_EQ(unit->getTextureUScale(), 0.5f);
      EXPECT_FLOAT_EQ(unit->getTextureVScale(), -1.0f);
      EXPECT_FLOAT_EQ(unit->getTextureUScroll(), 0.5f);
      EXPECT_FLOAT_EQ(unit->getTextureVScroll(), 0.0f);
      ++units;
    }
  });
  // Without this count the checks above would pass even if the entity had no texture units at all.
  EXPECT_GE(units, 2) << object->describeRenderState();

  // With the repeat back at 1 no setting asks for a clone, so the shared material returns, the
  // queue is the opaque one and the clone is gone from OGRE.
  object->setScaleU(1);
  EXPECT_EQ(shown(*object), "Bark");
  EXPECT_EQ(object->getEntity()->getRenderQueueGroup(), 50);
  EXPECT_TRUE(object->getClonedMaterialName().empty());
  EXPECT_FALSE(materialExists(clone));
}

TEST_F(LookGlTest, entitySetupHonoursKeptTextureDirectionOnEveryPass) {
  auto object = withEntity();
  makeMaterial("Model", 2, 1);
  // Put straight on the entity and not through setTexture, so that setupEntity alone accounts for
  // what the passes hold.
  object->getEntity()->setMaterialName("Model");
  object->setKeepTextureV(true);
  object->setupEntity();
  object->forEachEntityPass([](Ogre::Pass* pass) {
    EXPECT_FLOAT_EQ(pass->getTextureUnitState(0)->getTextureUScale(), 1.0f);
    // Kept at 1, where the repeat test above finds -1 for an object without this flag.
    EXPECT_FLOAT_EQ(pass->getTextureUnitState(0)->getTextureVScale(), 1.0f);
  });
}

TEST_F(LookGlTest, alphaIsClampedAndAtLeastPointFourInTheEditor) {
  auto object = withEntity();
  object->setAlpha(0.2f);
  EXPECT_FLOAT_EQ(object->getAlpha(), 0.4f);
  EXPECT_FLOAT_EQ(object->getRequestedAlpha(), 0.2f);

  // From here on the floor of 0.4 no longer applies.
  play();
  struct Case {
    float requested;
    float inEffect;
    bool visible;
  };
  // 0.001 is the edge of being drawn, with 0.002 just above it. -1 is clamped to 0 and hides the
  // entity, 2 is clamped to 1.
  for (const Case& c : {Case{0.2f, 0.2f, true}, Case{0.001f, 0.001f, false}, Case{0.002f, 0.002f, true},
                        Case{-1.0f, 0.0f, false}, Case{2.0f, 1.0f, true}}) {
    object->setAlpha(c.requested);
    EXPECT_FLOAT_EQ(object->getAlpha(), c.inEffect) << c.requested;
    EXPECT_EQ(object->getEntity()->getVisible(), c.visible) << c.requested;
  }
  // NaN would reach the material's passes.
  object->setAlpha(std::nanf(""));
  // Still the 1 left by the last case, since NaN is ignored.
  EXPECT_FLOAT_EQ(object->getAlpha(), 1.0f);
}

TEST_F(LookGlTest, twoSidedDrawingChangesOnlyTheObjectsOwnMaterial) {
  Ogre::MaterialPtr leaf = makeMaterial("Leaf", 2);
  // The shared material starts out two-sided, so any culling mode written to it by mistake would
  // show as a change.
  for (Ogre::Pass* pass : leaf->getTechnique(0)->getPasses()) pass->setCullingMode(Ogre::CULL_NONE);
  auto one = withEntity("one");
  auto other = withEntity("other");
  one->setTexture("Leaf");
  other->setTexture("Leaf");

  one->setBothSides(1);
  EXPECT_EQ(shown(*one), "Leaf_clone_" + one->getId());
  one->forEachEntityPass([](Ogre::Pass* pass) { EXPECT_EQ(pass->getCullingMode(), Ogre::CULL_NONE); });
  one->setBothSides(0);
  // Nothing else asks for a clone: the material shows as it was authored.
  EXPECT_EQ(shown(*one), "Leaf");
  for (Ogre::Pass* pass : leaf->getTechnique(0)->getPasses()) EXPECT_EQ(pass->getCullingMode(), Ogre::CULL_NONE);
  EXPECT_EQ(shown(*other), "Leaf");

  // With a clone kept for alpha, clockwise culling lands on the clone.
  play();
  one->setAlpha(0.5f);
  one->setBothSides(1);
  one->setBothSides(0);
  EXPECT_EQ(shown(*one), "Leaf_clone_" + one->getId());
  one->forEachEntityPass([](Ogre::Pass* pass) { EXPECT_EQ(pass->getCullingMode(), Ogre::CULL_CLOCKWISE); });
  for (Ogre::Pass* pass : leaf->getTechnique(0)->getPasses()) EXPECT_EQ(pass->getCullingMode(), Ogre::CULL_NONE);
}

TEST_F(LookGlTest, twoSidedDrawingReachesChildren) {
  auto parent = withEntity("parent");
  auto child = std::make_shared<TestSceneObject>("child");
  child->giveEntity();
  parent->addChild(child);
  // A value other than 0 and 1, to show that it also switches two-sided drawing on.
  parent->setBothSides(5);
  EXPECT_TRUE(parent->getBothSides());
  EXPECT_TRUE(child->getBothSides());
  child->forEachEntityPass([](Ogre::Pass* pass) { EXPECT_EQ(pass->getCullingMode(), Ogre::CULL_NONE); });
}

TEST_F(LookGlTest, visibilityTruncatesAndReachesChildrenWhoKeepTheirOwnFlags) {
  auto parent = withEntity("parent");
  auto child = std::make_shared<TestSceneObject>("child");
  child->giveEntity();
  parent->addChild(child);
  // 0.5 truncates to 0 and hides, while -1.5 further down truncates to -1, which is not 0 and so
  // shows.
  parent->setVisible(0.5f);
  EXPECT_EQ(parent->getVisible(), 0.0f);
  EXPECT_FALSE(parent->getEntity()->getVisible());
  EXPECT_FALSE(child->getEntity()->getVisible());
  EXPECT_TRUE(child->getVisibility()) << "the child's own flag";
  parent->setVisible(-1.5f);
  EXPECT_TRUE(child->getEntity()->getVisible());
}

TEST_F(LookGlTest, theWireframeOverlayIsTheOnlyPassItRemoves) {
  makeMaterial("Twin", 2);
  auto object = withEntity();
  object->setTexture("Twin");
  const Ogre::MaterialPtr twin = Ogre::MaterialManager::getSingleton().getByName("Twin");
  object->toggleWireframe(true);
  // Switching on twice must add one overlay only: 2 authored passes + 1 = 3, with the overlay last
  // at index 2.
  object->toggleWireframe(true);
  EXPECT_EQ(twin->getTechnique(0)->getNumPasses(), 3);
  EXPECT_EQ(twin->getTechnique(0)->getPass(2)->getPolygonMode(), Ogre::PM_WIREFRAME);
  object->toggleWireframe(false);
  EXPECT_EQ(twin->getTechnique(0)->getNumPasses(), 2);

  object->toggleWireframe(true);
  // The overlay sits on the shared material, which outlives the object, so clearing the object has
  // to take it off.
  object->clear();
  EXPECT_EQ(twin->getTechnique(0)->getNumPasses(), 2);
  for (Ogre::Pass* pass : twin->getTechnique(0)->getPasses()) EXPECT_NE(pass->getPolygonMode(), Ogre::PM_WIREFRAME);
}

TEST_F(LookGlTest, anotherEntityCopiesTheVisualState) {
  auto object = withEntity();
  // None of these are the values a new OGRE entity normally starts with, so a property that was
  // not copied shows up below.
  object->getEntity()->setCastShadows(false);
  object->getEntity()->setVisibilityFlags(0x40000001);
  object->getEntity()->setLightMask(6);
  object->getEntity()->setRenderQueueGroup(51);
  Ogre::Entity* other = engine->getSceneManager()->createEntity(Ogre::SceneManager::PT_CUBE);
  object->applyVisualStateToEntity(other);
  EXPECT_FALSE(other->getCastShadows());
  EXPECT_EQ(other->getVisibilityFlags(), 0x40000001u);
  EXPECT_EQ(other->getLightMask(), 6u);
  EXPECT_EQ(other->getRenderQueueGroup(), 51);
}

// What a reload leaves of objects' clones and waits: OGRE's materials return
// to what they were.
TEST_F(LookGlTest, reloadsReleaseObjectsClonesAndWaits) {
  const std::shared_ptr<MaterialManager> materials = engine->getMaterialManager();
  // Walks everything the manager holds, so a leftover is noticed whatever its name.
  const auto count = [](Ogre::ResourceManager& manager) {
    std::size_t resources = 0;
    for (auto it = manager.getResourceIterator(); it.hasMoreElements(); it.moveNext()) ++resources;
    return resources;
  };
  Ogre::ResourceManager& ogreMaterials = Ogre::MaterialManager::getSingleton();
  Ogre::ResourceManager& ogreTextures = Ogre::TextureManager::getSingleton();
  std::size_t materialsAfterFirst = 0;
  std::size_t texturesAfterFirst = 0;
  play();
  // Each round leaves three things to release: a clone made for alpha, a clone made for repeat,
  // and a listener for a material that never comes.
  for (int reload = 0; reload < 100; ++reload) {
    makeMaterial("m0", 1, 1);
    materials->registerGameMaterial("m0");
    auto faded = withEntity("faded");
    faded->setTexture("m0");
    faded->setAlpha(0.5f);
    auto repeated = withEntity("repeated");
    repeated->setTexture("m0");
    repeated->setScaleUV(Ogre::Vector2(2, 3));
    auto waiting = withEntity("waiting");
    waiting->setTexture("Later");
    // Objects go first and give up their clones, then the game materials themselves are cleaned.
    engine->clear();
    materials->cleanGameMaterials();
    // The first reload loads what every later one shares (the texture).
    if (reload == 0) {
      materialsAfterFirst = count(ogreMaterials);
      texturesAfterFirst = count(ogreTextures);
    }
    EXPECT_EQ(count(ogreMaterials), materialsAfterFirst) << "reload " << reload;
    EXPECT_EQ(count(ogreTextures), texturesAfterFirst) << "reload " << reload;
    // EXPECT does not end the test, so without this one leak would be reported again in each later
    // round.
    if (HasFailure()) break;
  }
  // A listener left over from any round would now run for an object that is gone. Nothing is
  // compared here; the call only has to return normally.
  makeMaterial("Later");
  announceMaterial(*engine, "Later");
}
