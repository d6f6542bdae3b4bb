/*
 * Tests the matrices as plain arithmetic on points and elements, then their effect on a real
 * camera in a headless Ogre scene. Planes are built by a helper that sets d directly, so the
 * numbers match the equation n·p + d = 0 used by the code. The camera test applies a reflection,
 * compares the resulting view, disables it and finally passes null cameras.
 */
#include "engine/script/ZrvReflectionHelper.h"

#include "testing/HeadlessOgre.h"

#include <OgreCamera.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreMaterialManager.h>
#include <OgreMath.h>
#include <OgreMatrix4.h>
#include <OgrePlane.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

using Zorvane3D::ZrvReflectionHelper;

namespace {

// Compares with a small tolerance because the tilted plane brings in thirds, which floats cannot
// hold exactly.
void expectPointNear(const Ogre::Vector3& actual, const Ogre::Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// The plane n·p + d = 0, with d given as stored (OGRE's constructor negates it).
Ogre::Plane planeOf(const Ogre::Vector3& normal, float d) {
  Ogre::Plane plane;
  plane.normal = normal;
  plane.d = d;
  return plane;
}

TEST(ZrvReflectionHelper, standardMatrixMirrorsPointsAboutThePlane) {
  const Ogre::Plane horizontal = planeOf(Ogre::Vector3::UNIT_Y, -5.0f);  // y = 5
  const Ogre::Affine3 mirror = ZrvReflectionHelper::buildStandardReflectionMatrix(horizontal);
  // The point lies 2 above the plane y = 5 and must land 2 below it, at y = 3, with x and z
  // unchanged.
  expectPointNear(mirror * Ogre::Vector3(1, 7, 2), Ogre::Vector3(1, 3, 2));

  Ogre::Vector3 normal(1, 2, -2);
  // The vector has length 3, and the matrix formula is a true reflection only for a unit normal.
  normal.normalise();
  const Ogre::Plane tilted = planeOf(normal, 3.0f);
  const Ogre::Affine3 tiltedMirror = ZrvReflectionHelper::buildStandardReflectionMatrix(tilted);
  const Ogre::Vector3 point(4, -1, 6);
  // Computes the mirror image independently of the matrix, by stepping back twice the signed
  // distance. Here that distance is -10/3 + 3 = -1/3, so the point moves by 2/3 along the normal.
  const Ogre::Vector3 expected = point - normal * (2.0f * tilted.getDistance(point));
  expectPointNear(tiltedMirror * point, expected);
  // The bottom row must stay 0, 0, 0, 1, or the matrix would no longer be affine.
  EXPECT_EQ(tiltedMirror[3][0], 0.0f);
  EXPECT_EQ(tiltedMirror[3][3], 1.0f);
}

TEST(ZrvReflectionHelper, zInvertedMatrixDiffersOnlyInTheDepthTerm) {
  const Ogre::Plane ground = planeOf(Ogre::Vector3::UNIT_Y, 0.0f);
  const Ogre::Affine3 inverted = ZrvReflectionHelper::buildZInvertedReflectionMatrix(ground);
  const Ogre::Affine3 standard = ZrvReflectionHelper::buildStandardReflectionMatrix(ground);
  // The normal has no z part, so the term is -1 here, against 1 in the standard matrix.
  EXPECT_EQ(inverted[2][2], -1.0f);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      if (row == 2 && column == 2) continue;
      EXPECT_EQ(inverted[row][column], standard[row][column]) << row << ", " << column;
    }
  }
}

TEST(ZrvReflectionHelper, theCameraSeesThroughTheMirrorUntilDisabled) {
  // A camera needs vertex buffers and the default material, which a root
  // without a render system lacks; the buffer manager must outlive the root,
  // which destroys the camera.
  Ogre::DefaultHardwareBufferManager buffers;
  Zorvane3D::Testing::HeadlessOgre ogre;
  Ogre::MaterialManager::getSingleton().initialise();
  Ogre::SceneManager* scene = ogre.root().createSceneManager();
  Ogre::Camera* camera = scene->createCamera("reflection");
  // The camera gets its place from this node, so the test depends on the derived position being
  // used and not the camera's local one.
  Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 10, 20));
  node->attachObject(camera);
  const Ogre::Plane water = planeOf(Ogre::Vector3::UNIT_Y, 0.0f);

  ZrvReflectionHelper::applyStandardReflection(camera, water);
  ASSERT_TRUE(camera->isCustomViewMatrixEnabled());
  const Ogre::Affine3 expected =
      Ogre::Math::makeViewMatrix(camera->getDerivedPosition(), camera->getDerivedOrientation()) *
      ZrvReflectionHelper::buildStandardReflectionMatrix(water);
  // Exact equality is possible because the expected matrix comes from the same operations on the
  // same inputs.
  EXPECT_TRUE(camera->getViewMatrix() == expected);

  ZrvReflectionHelper::disableReflection(camera);
  EXPECT_FALSE(camera->isCustomViewMatrixEnabled());

  // Passes by returning normally; a null camera must not be dereferenced.
  ZrvReflectionHelper::applyZInvertedReflection(nullptr, water);
  ZrvReflectionHelper::disableReflection(nullptr);
}

}  // namespace
