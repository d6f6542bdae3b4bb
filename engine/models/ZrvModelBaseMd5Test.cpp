// MD5 meshes authored Y-up are mirrored in X, once for the shared geometry
// and for every model's bones; other models take the view's mirror in X.
#include "engine/models/MeshMarks.h"
#include "engine/models/ModelTestFixture.h"
#include "engine/physics/MeshGeometry.h"

#include <OgreBone.h>
#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSceneNode.h>
#include <OgreSkeleton.h>
#include <OgreSkeletonInstance.h>
#include <OgreSubEntity.h>
#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The importer puts MD5 joints under a root turned -90 degrees about X: a
// first joint that is not turned itself stands Y-up; one turned +90 degrees
// back (MD5 stores x, y, z with a negative w) does not.
const Ogre::Vector3 kYup(0, 0, 0);
// A quarter turn about X as a quaternion: x is -sin(45°). Only x, y and z are stored and w follows
// from unit length, -sqrt(1 - 0.5) = -0.7071. Both signs turned over give the same rotation,
// (0.7071, 0, 0, 0.7071), which is +90 degrees.
const Ogre::Vector3 kZup(-0.7071068f, 0, 0);

// Adds up the tetrahedra between the origin and each triangle. For a closed mesh the sum does not
// depend on where the origin lies, and its sign tells which way the faces wind. A mirror alone
// turns the sign over, and swapping two corners of every triangle turns it back.
double signedVolume(const Bullet::MeshGeometry& geometry) {
  double volume = 0;
  for (std::size_t i = 0; i + 2 < geometry.triangles.size(); i += 3) {
    const Ogre::Vector3& a = geometry.vertices[geometry.triangles[i]];
    const Ogre::Vector3& b = geometry.vertices[geometry.triangles[i + 1]];
    const Ogre::Vector3& c = geometry.vertices[geometry.triangles[i + 2]];
    volume += a.dotProduct(b.crossProduct(c)) / 6.0;
  }
  return volume;
}

class Md5Test : public ModelTest {
 protected:
  // The file's geometry as the importer makes it, read under another name
  // straight from the mesh manager.
  Bullet::MeshGeometry reference(const Ogre::Vector3& turn) {
    // The mesh manager keeps one mesh per name, so a name of its own keeps this copy apart from
    // the one the models share and mirror.
    write("reference.md5mesh", ModelFixtures::md5Tetrahedron(turn));
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().load("reference.md5mesh", "General");
    return Bullet::MeshGeometry::read(*mesh, Ogre::Vector3::UNIT_SCALE);
  }
  static Bullet::MeshGeometry geometryOf(const ZrvBase3D& model) {
    return Bullet::MeshGeometry::read(*model.getEntity()->getMesh(), Ogre::Vector3::UNIT_SCALE);
  }
  // Negated x alone would also fit a mesh turned inside out, hence the volumes. A tetrahedron of
  // volume 1/6 becomes -1/6 when mirrored, and the product is positive only if its winding was
  // reversed as well.
  static void expectMirroredInX(const Bullet::MeshGeometry& seen, const Bullet::MeshGeometry& original) {
    ASSERT_EQ(seen.vertices.size(), original.vertices.size());
    for (std::size_t v = 0; v < seen.vertices.size(); ++v) {
      EXPECT_FLOAT_EQ(seen.vertices[v].x, -original.vertices[v].x) << v;
      EXPECT_FLOAT_EQ(seen.vertices[v].y, original.vertices[v].y) << v;
    }
    EXPECT_GT(signedVolume(seen) * signedVolume(original), 0) << "faces still look outwards";
  }
  // Reads the entity's own skeleton instance, not the skeleton of the mesh, so each model answers
  // for its own bones.
  static Ogre::Vector3 tipOf(const ZrvBase3D& model) {
    return model.getEntity()->getSkeleton()->getBone("tip")->getPosition();
  }
};

TEST_F(Md5Test, aYupMeshIsMirroredInXOnceAndEveryModelsBonesAreMirrored) {
  const Bullet::MeshGeometry original = reference(kYup);
  write("hero.md5mesh", ModelFixtures::md5Tetrahedron(kYup));
  auto first = place("hero.md5mesh");
  auto second = place("hero.md5mesh");
  ASSERT_NE(second->getEntity(), nullptr);
  ASSERT_TRUE(first->isMd5YupConvention());
  // Checked on the second model: mirroring the shared vertices once per model would have brought x
  // back to the original by now.
  expectMirroredInX(geometryOf(*second), original);
  EXPECT_EQ(second->getEntity()->getSubEntity(0)->getMaterialName(), "defaultMaterial")
      << "materials named after the file never exist";

  // The mesh's skeleton is shared and expected to keep the bind position, while each entity's
  // instance carries the mirrored one.
  const Ogre::Vector3 bind = first->getEntity()->getMesh()->getSkeleton()->getBone("tip")->getPosition();
  // With x at 0 the comparison below would hold without any mirror.
  ASSERT_NE(bind.x, 0);
  for (const auto& model : {first, second}) {
    EXPECT_FLOAT_EQ(tipOf(*model).x, -bind.x);
    EXPECT_TRUE(model->isMd5YupConvention()) << "the mirror keeps the convention";
  }
}

TEST_F(Md5Test, aMeshReadAgainFromItsFileIsMirroredAgain) {
  const Bullet::MeshGeometry original = reference(kYup);
  write("hero.md5mesh", ModelFixtures::md5Tetrahedron(kYup));
  write("box.obj", ModelFixtures::objBox({1, 1, 1}));
  auto model = place("hero.md5mesh");
  // A plain pointer, because a MeshPtr kept here would count as a user and hold the mesh in memory
  // across the file change.
  Ogre::Mesh* mesh = model->getEntity()->getMesh().get();
  model->setFileName("box.obj");
  ASSERT_FALSE(mesh->isLoaded());
  // A mark that outlived the geometry would make the next load take the fresh vertices for
  // mirrored ones and leave them as the file has them.
  EXPECT_FALSE(MeshMarks::has(*mesh, ZrvModelBase::md5FlippedKey)) << "the mark went with the geometry";

  model->setFileName("hero.md5mesh");
  // The manager hands back the same mesh object with its vertices read anew, so whatever was noted
  // on that object matters here.
  ASSERT_EQ(model->getEntity()->getMesh().get(), mesh);
  expectMirroredInX(geometryOf(*model), original);
}

TEST_F(Md5Test, aMeshThatIsNotYupKeepsItsGeometryButTakesTheViewsMirror) {
  const Bullet::MeshGeometry original = reference(kZup);
  write("knight.md5mesh", ModelFixtures::md5Tetrahedron(kZup));
  engine->setEnableZAxisFlip(1);
  auto model = place("knight.md5mesh");
  ASSERT_NE(model->getEntity(), nullptr);
  EXPECT_FALSE(model->isMd5YupConvention());
  const Bullet::MeshGeometry seen = geometryOf(*model);
  // Compared exactly, not nearly: these vertices must not have been touched at all.
  for (std::size_t v = 0; v < seen.vertices.size(); ++v) EXPECT_EQ(seen.vertices[v], original.vertices[v]) << v;
  ASSERT_NE(model->getAxisNode(), nullptr);
  EXPECT_EQ(model->getAxisNode()->getScale(), Ogre::Vector3(-1, 1, 1));
}

TEST_F(Md5Test, aModelSwitchedToAnExemptFileLosesTheViewsMirror) {
  write("box.obj", ModelFixtures::objBox({1, 1, 1}));
  write("hero.md5mesh", ModelFixtures::md5Tetrahedron(kYup));
  engine->setEnableZAxisFlip(1);
  auto model = place("box.obj");
  ASSERT_EQ(model->getAxisNode()->getScale(), Ogre::Vector3(-1, 1, 1));
  // The axis node already carries the mirror from box.obj and has to be set back. Left at -1, it
  // would undo the mirror in the geometry, since -1 times -1 is 1.
  model->setFileName("hero.md5mesh");
  ASSERT_NE(model->getEntity(), nullptr);
  EXPECT_EQ(model->getAxisNode()->getScale(), Ogre::Vector3(1, 1, 1));
}

TEST_F(Md5Test, onlyBonesBelowAngleNamedNodesAreRoots) {
  write("hero.md5mesh", ModelFixtures::md5Tetrahedron(kYup));
  auto model = place("hero.md5mesh");
  Ogre::SkeletonInstance* skeleton = model->getEntity()->getSkeleton();
  // The name in angle brackets comes from the importer, not from the joints of the file. That node
  // itself and origin count as roots, while tip does not.
  EXPECT_TRUE(ZrvModelBase::isMd5RootBone(skeleton->getBone("<MD5_Root>")));
  EXPECT_TRUE(ZrvModelBase::isMd5RootBone(skeleton->getBone("origin")));
  EXPECT_FALSE(ZrvModelBase::isMd5RootBone(skeleton->getBone("tip")));
}

}  // namespace
