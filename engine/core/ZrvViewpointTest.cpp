/*
 * Places a real OGRE camera in several plain and mirrored set-ups and checks the viewpoint read
 * from it. Each case gets its own scene manager, a placing function and the expected eye, forward
 * direction and mirroring. The result is then compared with the rays the camera itself casts, so
 * the expected numbers and the camera's own projection have to agree.
 */
#include "engine/core/ZrvViewpoint.h"

#include "engine/script/ZrvReflectionHelper.h"
#include "testing/HeadlessOgre.h"

#include <OgreCamera.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreMaterialManager.h>
#include <OgrePlane.h>
#include <OgreRay.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <functional>

using namespace Zorvane3D;
using V = Ogre::Vector3;

namespace {

void expectNear(const V& actual, const V& expected, const char* what) {
  EXPECT_LT(actual.distance(expected), 1e-3f) << what << ": " << actual << ", expected " << expected;
}

TEST(ZrvViewpoint, theEyeAndThePicturesAxesTakeEveryMirrorOnce) {
  Zorvane3D::Testing::HeadlessOgre ogre;
  // Declared after the headless OGRE object, so it is destroyed before it.
  Ogre::DefaultHardwareBufferManager buffers;
  Ogre::MaterialManager::getSingleton().initialise();
  const struct {
    const char* name;
    std::function<void(Ogre::SceneManager&, Ogre::SceneNode&, Ogre::Camera&)> place;
    V eye;
    V forward;
    bool mirrored;
  } cases[] = {
      {"plain", [](auto&, Ogre::SceneNode& n, auto&) { n.setPosition(0, 100, 500); }, V(0, 100, 500), V(0, 0, -1),
       false},
      // The z flip of the editor and the player: the camera node stands at
      // z = 500, the user sees the scene from z = -500.
      {"z flip",
       [](auto&, Ogre::SceneNode& n, Ogre::Camera& c) {
         // Mirroring in z = 0 only changes the sign of z: the eye goes from 500 to -500 and
         // forward from -z to +z.
         n.setPosition(0, 100, 500);
         c.enableReflection(Ogre::Plane(V::UNIT_Z, 0));
       },
       V(0, 100, -500), V(0, 0, 1), true},
      {"z flip under a turned rig",
       [](Ogre::SceneManager& s, Ogre::SceneNode& n, Ogre::Camera& c) {
         Ogre::SceneNode* rig = s.getRootSceneNode()->createChildSceneNode(V(300, 40, -200));
         rig->yaw(Ogre::Degree(90));
         // An OGRE node has one parent at a time, so it must leave the root before the rig can
         // take it.
         n.getParentSceneNode()->removeChild(&n);
         rig->addChild(&n);
         n.setPosition(0, 0, 100);  // world (400, 40, -200), looking down -x
         c.enableReflection(Ogre::Plane(V::UNIT_Z, 0));
       },
       V(400, 40, 200), V(-1, 0, 0), true},
      {"a reflection view of its own",
       [](auto&, Ogre::SceneNode& n, Ogre::Camera& c) {
         n.setPosition(0, 30, 500);
         // The mirror plane is y = 0 here: the eye's height 30 becomes -30, while forward, which
         // has no y part, stays as it was.
         ZrvReflectionHelper::applyStandardReflection(&c, Ogre::Plane(V::UNIT_Y, 0));
       },
       V(0, -30, 500), V(0, 0, -1), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ogre::SceneManager* scene = ogre.root().createSceneManager();
    Ogre::Camera* camera = scene->createCamera("viewpoint");
    camera->setAspectRatio(16.0f / 9.0f);
    Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode();
    node->attachObject(camera);
    c.place(*scene, *node, *camera);
    const ZrvViewpoint view = ZrvViewpoint::of(*camera);
    expectNear(view.eye, c.eye, "eye");
    expectNear(view.forward, c.forward, "forward");
    EXPECT_EQ(view.mirrored, c.mirrored);
    EXPECT_NEAR(view.right.dotProduct(view.up), 0.0f, 1e-5f);
    // For an ordinary camera right x up points backwards, out of the picture, hence -1; one
    // reflection turns the sign round.
    EXPECT_NEAR(view.right.crossProduct(view.up).dotProduct(view.forward), c.mirrored ? 1.0f : -1.0f, 1e-4f)
        << "a mirror image is the other hand";

    // What is drawn agrees: the pointer's ray through the middle runs from
    // the eye along forward, and one through the right half leans to right.
    const Ogre::Ray middle = camera->getCameraToViewportRay(0.5f, 0.5f);
    EXPECT_NEAR(middle.getDirection().dotProduct(view.forward), 1.0f, 1e-4f);
    // The ray may start in front of the eye instead of at it, so only the direction from eye to
    // origin is compared.
    expectNear((middle.getOrigin() - view.eye).normalisedCopy(), view.forward, "ray's origin on the eye's line");
    const Ogre::Ray onRight = camera->getCameraToViewportRay(0.9f, 0.5f);
    EXPECT_GT(onRight.getDirection().dotProduct(view.right), 0.1f);
    // Viewport y counts down from the top, so 0.1 is near the upper edge.
    const Ogre::Ray onTop = camera->getCameraToViewportRay(0.5f, 0.1f);
    EXPECT_GT(onTop.getDirection().dotProduct(view.up), 0.1f);
    ogre.root().destroySceneManager(scene);
  }
}

}  // namespace
