// Imported scenes built in code, turned into records as the importer turns
// them and into OGRE meshes as the engine builds them.
#include "engine/models/ModelImporterProcess.h"
#include "engine/models/ModelMeshBuilder.h"
#include "engine/models/ModelTestFixture.h"
#include "engine/models/importer/SceneConverter.h"

#include <OgreAnimation.h>
#include <OgreAnimationTrack.h>
#include <OgreBone.h>
#include <OgreKeyFrame.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgrePass.h>
#include <OgreSkeleton.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A triangle mesh of `vertices` vertices (one triangle over the first and
// last ones).
aiMesh* triangleMesh(unsigned vertices) {
  auto* mesh = new aiMesh();
  mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  mesh->mNumVertices = vertices;
  mesh->mVertices = new aiVector3D[vertices];
  // x counts 0 to 6 and starts over while y stays 1, so no vertex sits at the origin. With three
  // vertices x reaches 2, the value the bounds test below multiplies out.
  for (unsigned v = 0; v < vertices; ++v) mesh->mVertices[v] = aiVector3D(static_cast<float>(v % 7), 1, 0);
  mesh->mNumFaces = 1;
  mesh->mFaces = new aiFace[1];
  mesh->mFaces[0].mNumIndices = 3;
  // The last corner is the highest vertex there is, so a mesh of 65,536 vertices really uses index
  // 65,535. At least three vertices are needed for three different corners.
  mesh->mFaces[0].mIndices = new unsigned[3]{0, 1, vertices - 1};
  return mesh;
}

// The scene owns the array and the meshes from here on: its destructor deletes both. Call it once
// a scene, since a second call would lose the first array.
void setMeshes(aiScene& scene, std::vector<aiMesh*> meshes) {
  scene.mNumMeshes = static_cast<unsigned>(meshes.size());
  scene.mMeshes = new aiMesh*[meshes.size()];
  std::copy(meshes.begin(), meshes.end(), scene.mMeshes);
}

// The numbers are positions in the scene's mesh array, and several nodes may hold the same one.
// The node's destructor frees the array.
void referMeshes(aiNode& node, std::vector<unsigned> meshes) {
  node.mNumMeshes = static_cast<unsigned>(meshes.size());
  node.mMeshes = new unsigned[meshes.size()];
  std::copy(meshes.begin(), meshes.end(), node.mMeshes);
}

// The parent takes ownership, so the returned pointer lives as long as the tree above it.
// addChildren copies the pointer out of `child`, which is why the address of a local will do.
aiNode* addChild(aiNode& parent, const std::string& name) {
  auto* child = new aiNode(name);
  parent.addChildren(1, &child);
  return child;
}

class MeshBuilderTest : public ModelTest {
 protected:
  // `name` serves both the conversion and the OGRE resource. The skeleton's and materials' names
  // start with it too, so a test that builds several meshes gives each its own.
  Ogre::MeshPtr build(const aiScene& scene, const std::string& name = "built.fbx") {
    return loadMeshFromRecords(convertScene(scene, ModelImportPurpose::Mesh, name, modelPictureBudget(ModelImportLimits().outputBytes)), name, "General");
  }
};

TEST_F(MeshBuilderTest, everyMeshReferenceIsAPartNamedAfterItsNodeWithSuffixesForRepeats) {
  aiScene scene;
  setMeshes(scene, {triangleMesh(3), triangleMesh(3)});
  scene.mRootNode = new aiNode("Car");
  aiNode* wheel = addChild(*scene.mRootNode, "Wheel");
  // Three references to two meshes follow: this node takes both, and its namesake below takes mesh
  // 0 again. Parts are counted by reference, which gives three submeshes, and the suffix runs on
  // across nodes of the same name.
  referMeshes(*wheel, {0, 1});
  // Translation writes into its second argument and returns it, so the node's own matrix serves as
  // the output.
  wheel->mTransformation = aiMatrix4x4::Translation(aiVector3D(10, 0, 0), wheel->mTransformation);
  referMeshes(*addChild(*scene.mRootNode, "Wheel"), {0});
  // The root's scale applies after the child's move: x = 2 becomes 2 · (2 + 10) = 24. The other
  // order would give 2 · 2 + 10 = 14, so the bounds check tells them apart.
  scene.mRootNode->mTransformation = aiMatrix4x4::Scaling(aiVector3D(2, 2, 2), scene.mRootNode->mTransformation);

  Ogre::MeshPtr mesh = build(scene);
  ASSERT_EQ(mesh->getNumSubMeshes(), 3u);
  EXPECT_EQ(mesh->_getSubMeshIndex("Wheel"), 0);
  EXPECT_EQ(mesh->_getSubMeshIndex("Wheel1"), 1);
  EXPECT_EQ(mesh->_getSubMeshIndex("Wheel2"), 2);
  // Baked with the root: the first vertex (0, 1, 0) lands at 2 · ((0, 1, 0) + (10, 0, 0)).
  EXPECT_EQ(mesh->getBounds().getMaximum().x, 2 * (10 + 2));
  // The scene has no materials at all, so the part falls back to the shared default name.
  EXPECT_EQ(mesh->getSubMesh(0)->getMaterialName(), "defaultMaterial");
}

TEST_F(MeshBuilderTest, indicesAreWideOnlyAbove65535Vertices) {
  // The two counts stand on either side of the limit. The vertex count decides, not the largest
  // index: with 65,536 vertices that index is 65,535, which 16 bits could still hold.
  const std::pair<unsigned, Ogre::HardwareIndexBuffer::IndexType> cases[] = {
      {65535, Ogre::HardwareIndexBuffer::IT_16BIT}, {65536, Ogre::HardwareIndexBuffer::IT_32BIT}};
  for (const auto& [vertices, type] : cases) {
    aiScene scene;
    setMeshes(scene, {triangleMesh(vertices)});
    scene.mRootNode = new aiNode("Root");
    referMeshes(*scene.mRootNode, {0});
    Ogre::MeshPtr mesh = build(scene, "wide" + std::to_string(vertices) + ".fbx");
    EXPECT_EQ(mesh->getSubMesh(0)->indexData->indexBuffer->getType(), type) << vertices;
  }
}

TEST_F(MeshBuilderTest, aHundredThousandNodesDeepAreBuiltWithoutRecursion) {
  aiScene scene;
  setMeshes(scene, {triangleMesh(3)});
  // Every node is also kept in a flat list, because the cleanup at the end must reach each one
  // without walking the tree.
  std::vector<aiNode*> chain{new aiNode("n0")};
  for (int i = 1; i < 100000; ++i) chain.push_back(addChild(*chain.back(), "n" + std::to_string(i)));
  referMeshes(*chain.back(), {0});
  scene.mRootNode = chain.front();
  Ogre::MeshPtr mesh = build(scene);
  EXPECT_EQ(mesh->getNumSubMeshes(), 1u);
  EXPECT_EQ(mesh->_getSubMeshIndex("n99999"), 0);
  // The scene must let go of the root before it is destroyed. Its destructor would delete the tree
  // by recursion, one call a level, and 100,000 levels can exhaust the stack.
  scene.mRootNode = nullptr;
  for (aiNode* node : chain) {
    // With no children counted, the destructor deletes this node alone. Each node is then freed
    // exactly once, and going from the root down is fine because a node does not touch its parent
    // when it dies.
    node->mNumChildren = 0;
    delete node;
  }
}

TEST_F(MeshBuilderTest, weightedBonesAndTheirAncestorsMakeTheSkeletonWithTheAnimations) {
  aiScene scene;
  aiMesh* body = triangleMesh(3);
  body->mNumBones = 1;
  body->mBones = new aiBone*[1]{new aiBone()};
  body->mBones[0]->mName = "arm";
  body->mBones[0]->mNumWeights = 2;
  // Vertices 0 and 2 get one weight each and vertex 1 gets none, hence the two bone assignments
  // expected below.
  body->mBones[0]->mWeights = new aiVertexWeight[2]{{0, 1.0f}, {2, 0.5f}};
  setMeshes(scene, {body});
  scene.mRootNode = new aiNode("<MD5_Root>");
  aiNode* shoulder = addChild(*scene.mRootNode, "shoulder");
  aiNode* arm = addChild(*shoulder, "arm");
  arm->mTransformation = aiMatrix4x4::Translation(aiVector3D(0, 5, 0), arm->mTransformation);
  // "hand" hangs below a weighted bone but carries no weight and leads to none, so it must stay
  // out of the skeleton.
  addChild(*arm, "hand");
  referMeshes(*addChild(*scene.mRootNode, "body"), {0});

  scene.mNumAnimations = 1;
  scene.mAnimations = new aiAnimation*[1]{new aiAnimation()};
  aiAnimation& wave = *scene.mAnimations[0];
  wave.mName = "wave";
  wave.mDuration = 48;
  // Zero means the file gives no rate. The converter then counts 24 ticks a second, so 48 ticks
  // last 2 seconds.
  wave.mTicksPerSecond = 0;
  wave.mNumChannels = 2;
  wave.mChannels = new aiNodeAnim*[2]{new aiNodeAnim(), new aiNodeAnim()};
  wave.mChannels[0]->mNodeName = "arm";
  wave.mChannels[0]->mNumPositionKeys = 2;
  wave.mChannels[0]->mPositionKeys =
      new aiVectorKey[2]{{0.0, aiVector3D(0, 5, 0)}, {48.0, aiVector3D(0, 7, 0)}};
  // No node is called "tail" and the channel has no keys, so it must yield no track: one track is
  // expected from two channels.
  wave.mChannels[1]->mNodeName = "tail";

  Ogre::MeshPtr mesh = build(scene, "rig.fbx");
  ASSERT_EQ(mesh->getSkeletonName(), "rig.fbx.skeleton");
  Ogre::SkeletonPtr skeleton = mesh->getSkeleton();
  ASSERT_TRUE(skeleton);
  EXPECT_EQ(skeleton->getNumBones(), 3u) << "the root, shoulder and arm; not hand or body";
  EXPECT_TRUE(skeleton->hasBone("<MD5_Root>"));
  EXPECT_EQ(skeleton->getBone("arm")->getParent()->getName(), "shoulder");
  EXPECT_EQ(mesh->getSubMesh(0)->getBoneAssignments().size(), 2u);

  ASSERT_TRUE(skeleton->hasAnimation("wave"));
  Ogre::Animation* animation = skeleton->getAnimation("wave");
  EXPECT_FLOAT_EQ(animation->getLength(), 2.0f) << "48 ticks at the default 24 a second";
  ASSERT_EQ(animation->getNumNodeTracks(), 1u);
  // Key 1 is the one at tick 48. Its y of 7 less the binding pose's 5 leaves the 2 expected here,
  // as OGRE keyframes are relative to the binding pose.
  const auto* last = static_cast<Ogre::TransformKeyFrame*>(
      animation->getNodeTrack(skeleton->getBone("arm")->getHandle())->getKeyFrame(1));
  EXPECT_EQ(last->getTranslate(), Ogre::Vector3(0, 2, 0)) << "keys move the bone from its binding pose";
  mesh.reset();
  Ogre::MeshManager::getSingleton().remove("rig.fbx", "General");
}

}  // namespace

namespace {

TEST_F(MeshBuilderTest, numbersThatAreNotFiniteNeverReachOgre) {
  aiScene scene;
  aiMesh* body = triangleMesh(3);
  body->mVertices[1] = aiVector3D(std::numeric_limits<float>::quiet_NaN(), 1, 0);
  body->mNumBones = 1;
  body->mBones = new aiBone*[1]{new aiBone()};
  body->mBones[0]->mName = "arm";
  body->mBones[0]->mNumWeights = 1;
  body->mBones[0]->mWeights = new aiVertexWeight[1]{{0, 1.0f}};
  setMeshes(scene, {body});
  scene.mRootNode = new aiNode("root");
  aiNode* arm = addChild(*scene.mRootNode, "arm");
  // a4 is the x part of the matrix's translation, so the bone's position is what becomes infinite.
  arm->mTransformation.a4 = std::numeric_limits<float>::infinity();
  referMeshes(*scene.mRootNode, {0});

  Ogre::MeshPtr mesh = build(scene, "broken.md5mesh");
  EXPECT_TRUE(mesh->getBounds().isFinite());
  // The other two vertices have y = 1. A minimum y of 0 therefore shows that the whole vertex was
  // reset, not just its NaN coordinate.
  EXPECT_EQ(mesh->getBounds().getMinimum(), Ogre::Vector3::ZERO) << "the NaN vertex sits at the origin";
  EXPECT_EQ(mesh->getSkeleton()->getBone("arm")->getPosition(), Ogre::Vector3::ZERO);
  mesh.reset();
  Ogre::MeshManager::getSingleton().remove("broken.md5mesh", "General");
}

// Without a render system there is no texture manager: the picture is left
// out, the material keeps its colour.
TEST_F(MeshBuilderTest, aMaterialsPictureWithoutARenderSystemLeavesItsColour) {
  ModelData data;
  data.pictures = {{"*0", "", 1, 1, {255, 0, 0, 255}}};
  data.materials = {{"skin", false, {0, 0, 1, 1}, "*0", 0}};
  ModelPart part;
  part.material = 0;
  part.vertexCount = 3;
  // Six floats a vertex: the position, then 0, 0, 1, the direction the triangle faces.
  part.vertices = {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1};
  part.uvs = {0, 0, 1, 0, 0, 1};
  part.narrowIndices = {0, 1, 2};
  data.parts = {part};
  // The rest of the test depends on this: with a texture manager the picture could be loaded and
  // the pass would have a texture unit.
  ASSERT_EQ(Ogre::TextureManager::getSingletonPtr(), nullptr) << "a headless engine";
  Ogre::MeshPtr mesh;
  ASSERT_NO_THROW(mesh = loadMeshFromRecords(data, "skin.glb", "General"));
  const Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName("skin.glb#skin", "General");
  ASSERT_TRUE(material);
  const Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  EXPECT_EQ(pass->getNumTextureUnitStates(), 0u);
  EXPECT_EQ(pass->getDiffuse(), Ogre::ColourValue(0, 0, 1, 1));
  mesh.reset();
  Ogre::MeshManager::getSingleton().remove("skin.glb", "General");
}

}  // namespace
