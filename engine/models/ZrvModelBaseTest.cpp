// Model files becoming entities: the load pipeline, its repairs, its
// failures and the mesh shared by every object of a file.
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/models/ModelImport.h"
#include "engine/models/ModelSideFiles.h"
#include "engine/models/ModelTestFixture.h"
#include "testing/FifoRelease.h"
#include "testing/OpenWatch.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreMeshSerializer.h>
#include <OgreSceneManager.h>
#include <OgreSkeletonManager.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgrePass.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include <sys/stat.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A mesh whose loading throws what the test asks for.
class ThrowingLoader : public Ogre::ManualResourceLoader {
 public:
  // The flag chooses between an exception derived from std::exception and a plain int, which only
  // a catch-all handler can take.
  explicit ThrowingLoader(bool standard) : standard(standard) {}
  void loadResource(Ogre::Resource*) override {
    if (standard) throw std::runtime_error("disk on fire");
    throw 42;
  }
  bool standard;
};

// Asks the sub-entities, not the submeshes: these are the materials actually drawn, after a
// missing one has been replaced.
std::vector<std::string> materialsOf(const Ogre::Entity& entity) {
  std::vector<std::string> names;
  for (unsigned i = 0; i < entity.getNumSubEntities(); ++i) names.push_back(entity.getSubEntity(i)->getMaterialName());
  return names;
}

TEST_F(ModelTest, autoScaleMakesTheLargestExtent400Units) {
  struct Case {
    const char* file;
    Ogre::Vector3 size;
    float scale;
  };
  // The scale is 400 divided by the largest side: 400 / 8 = 50 and 400 / 3 = 133.3333. For the
  // last box the division would give 0.00004, and 0.0001 is expected in its place.
  const Case cases[] = {{"a.obj", {2, 8, 4}, 50.0f},
                        {"b.obj", {3, 1, 2}, 133.3333f},
                        {"c.obj", {10000000, 1, 1}, 0.0001f}};
  for (const Case& c : cases) {
    write(c.file, ModelFixtures::objBox(c.size));
    EXPECT_FLOAT_EQ(place(c.file)->calculateAutoScale(), c.scale) << c.file;
  }
}

TEST_F(ModelTest, autoScaleIsZeroWithoutAnEntityOrFiniteBounds) {
  EXPECT_EQ(place()->calculateAutoScale(), 0.0f) << "no entity";
  write("box.obj", ModelFixtures::objBox({2, 8, 4}));
  auto model = place("box.obj");
  Ogre::MeshPtr mesh = model->getEntity()->getMesh();
  // Set on the mesh after loading, so calculateAutoScale has to read the bounds at each call and
  // not keep those it saw at load time.
  mesh->_setBounds(Ogre::AxisAlignedBox::BOX_NULL, false);
  EXPECT_EQ(model->calculateAutoScale(), 0.0f) << "null bounds";
  mesh->_setBounds(Ogre::AxisAlignedBox::BOX_INFINITE, false);
  EXPECT_EQ(model->calculateAutoScale(), 0.0f) << "infinite bounds";
}

TEST_F(ModelTest, anUnknownFileLeavesNoEntityAndLogsNothing) {
  write("box.obj", ModelFixtures::objBox({1, 1, 1}));
  // Starts from a model that shows something, so the test also proves that the old entity goes
  // away.
  auto model = place("box.obj");
  ASSERT_NE(model->getEntity(), nullptr);
  const std::size_t before = logSize();
  model->setFileName("nowhere.obj");
  EXPECT_EQ(model->getEntity(), nullptr);
  EXPECT_EQ(logSize(), before);
}

TEST_F(ModelTest, theSameNameAgainDoesNothingEvenAfterAFailure) {
  write("broken.obj", "this is no model\n");
  auto model = place("broken.obj");
  EXPECT_EQ(model->getEntity(), nullptr);
  const std::size_t before = logSize();
  // The name is compared before anything is loaded, so a file that failed is neither tried nor
  // logged again.
  model->setFileName("broken.obj");
  EXPECT_EQ(logSize(), before);

  write("box.obj", ModelFixtures::objBox({1, 1, 1}));
  model->setFileName("box.obj");
  Ogre::Entity* entity = model->getEntity();
  ASSERT_NE(entity, nullptr);
  // Loading again would build a new entity and leave the pointer taken above dangling for whoever
  // holds it.
  model->setFileName("box.obj");
  EXPECT_EQ(model->getEntity(), entity);
  model->setFileName("");
  EXPECT_EQ(model->getEntity(), entity) << "an empty name keeps the entity";
}

TEST_F(ModelTest, everyLoadFailureIsLoggedAndLeavesNoEntity) {
  // The vertex lacks a coordinate and the face names vertices that do not exist.
  write("broken.obj", "v 1 2\nf 7 8 9\n");
  write("old.awd", "AWD");
  write("box.obj", ModelFixtures::objBox({1, 1, 1}));
  // Empty files, there so that the names can be found in the group. The meshes created below under
  // the same names do the loading and throw.
  write("standard.obj", "");
  write("unknown.obj", "");
  // The mesh manager keeps plain pointers to these loaders, so they must outlive the two meshes,
  // which are removed at the end of the test.
  ThrowingLoader standardLoader(true), unknownLoader(false);
  Ogre::MeshManager::getSingleton().create("standard.obj", "General", true, &standardLoader);
  Ogre::MeshManager::getSingleton().create("unknown.obj", "General", true, &unknownLoader);

  struct Case {
    const char* file;
    std::function<void(TestModel&)> prepare;
    std::string message;
  };
  const Case cases[] = {
      {"broken.obj", nullptr, "[ZrvModelBase] Mesh load error: "},
      {"old.awd", nullptr, "[ZrvModelBase] Mesh load error: "},
      {"standard.obj", nullptr, "[ZrvModelBase] Mesh load std error: disk on fire"},
      {"unknown.obj", nullptr, "[ZrvModelBase] Mesh load unknown error for: unknown.obj"},
      {"box.obj",
       [this](TestModel& model) {
         // Takes the entity's name beforehand. Names are unique in a scene manager, so the model's
         // own createEntity fails although its mesh loaded well.
         engine->getSceneManager()->createEntity(model.getEntityName(), Ogre::SceneManager::PT_CUBE);
       },
       "Failed to create entity: "},
      {"box.obj", [](TestModel& model) { model.failPartChoice = true; },
       "[ZrvModelBase] setFileName error for 'box.obj': no part today"},
  };
  for (const Case& c : cases) {
    auto model = place();
    // Runs before the log is measured, so nothing it writes is counted as the model's.
    if (c.prepare) c.prepare(*model);
    const std::size_t before = logSize();
    model->setFileName(c.file);
    EXPECT_EQ(model->getEntity(), nullptr) << c.message;
    EXPECT_EQ(logSince(before, c.message), 1) << c.message;
    // The cube made by prepare does not belong to the model and would otherwise stay in the scene
    // under that name.
    if (engine->getSceneManager()->hasEntity(model->getEntityName())) {
      engine->getSceneManager()->destroyEntity(model->getEntityName());
    }
  }
  Ogre::MeshManager::getSingleton().remove("standard.obj", "General");
  Ogre::MeshManager::getSingleton().remove("unknown.obj", "General");
}

// Assimp's message in the normal log, where the mesh load says what failed
// where; and the one line the model's block gets, at critical level.
TEST_F(ModelTest, anUnreadableFileCarriesAssimpsMessage) {
  // JSON that breaks off after its first key.
  write("broken.gltf", "{\"asset\":");
  const std::size_t before = logSize();
  place("broken.gltf");
  EXPECT_EQ(logSince(before, "[ZrvModelBase] Mesh load error: "), 1);
  // The short text is part of both lines, hence 2, while the longer text below fits only one of
  // them.
  EXPECT_EQ(logSince(before, "Assimp could not read broken.gltf: "), 2);
  EXPECT_EQ(logSince(before, "cannot read the model 'broken.gltf': not a model that can be read (Assimp could not "
                             "read broken.gltf: "),
            1);
}

TEST_F(ModelTest, lineAndPointPartsAreDropped) {
  // Three objects in one file: a box of triangles, a line and a single point. Only the box may
  // remain, or there would be more than one sub-entity.
  write("wire.obj", ModelFixtures::objBox({1, 1, 1}, Ogre::Vector3::ZERO, "o solid", "o wire\nl 1 2 3\no dots\np 4 5"));
  auto model = place("wire.obj");
  ASSERT_NE(model->getEntity(), nullptr);
  EXPECT_EQ(model->getEntity()->getNumSubEntities(), 1u);
  EXPECT_EQ(model->getEntity()->getMesh()->getSubMesh(0)->operationType, Ogre::RenderOperation::OT_TRIANGLE_LIST);
}

TEST_F(ModelTest, materialsOfTheFileAreMadeAndAMissingOneBecomesDefaultMaterial) {
  write("box.mtl", "newmtl red\nKd 1 0 0\n");
  write("box.obj", ModelFixtures::objBox({1, 1, 1}, Ogre::Vector3::ZERO, "mtllib box.mtl\nusemtl red"));
  auto first = place("box.obj");
  ASSERT_NE(first->getEntity(), nullptr);
  // A material is named after its file as well as itself, so "red" in two files does not clash.
  EXPECT_EQ(materialsOf(*first->getEntity()), std::vector<std::string>{"box.obj#red"});
  auto red = Ogre::MaterialManager::getSingleton().getByName("box.obj#red");
  ASSERT_TRUE(red);
  EXPECT_EQ(red->getTechnique(0)->getPass(0)->getDiffuse(), Ogre::ColourValue(1, 0, 0));

  // Only the material goes: the mesh stays loaded through the first model and still asks for
  // "box.obj#red". The second entity is made from that mesh and finds no such material.
  Ogre::MaterialManager::getSingleton().remove(red);
  // Lets go of the test's own reference too, so the material is really gone.
  red.reset();
  auto second = place("box.obj");
  EXPECT_EQ(materialsOf(*second->getEntity()), std::vector<std::string>{"defaultMaterial"});
}

TEST_F(ModelTest, companionFilesOutsideTheGroupAreNeverOpened) {
  // The group's folder is `folder`/assets; a red material waits beside it.
  const auto assets = folder / "assets";
  std::filesystem::create_directories(assets);
  ModelFixtures::writeText(folder / "x.mtl", "newmtl red\nKd 1 0 0\n");
  ModelFixtures::writeText(assets / "up.obj",
                           ModelFixtures::objBox({1, 1, 1}, Ogre::Vector3::ZERO, "mtllib ../x.mtl\nusemtl red"));
  // The same library named by its full path, which involves no step upwards and so needs a check
  // of its own.
  ModelFixtures::writeText(assets / "absolute.obj",
                           ModelFixtures::objBox({1, 1, 1}, Ogre::Vector3::ZERO,
                                                 "mtllib " + (folder / "x.mtl").string() + "\nusemtl red"));
  auto& groups = Ogre::ResourceGroupManager::getSingleton();
  groups.addResourceLocation(assets.string(), "FileSystem", "General");
  for (const char* file : {"up.obj", "absolute.obj"}) {
    auto model = place(file);
    ASSERT_NE(model->getEntity(), nullptr) << file;
    // The library exists and could be read from the disk, so the default material shows it was not
    // used. A refused library does not stop the model from loading.
    EXPECT_EQ(materialsOf(*model->getEntity()), std::vector<std::string>{"defaultMaterial"}) << file;
  }
  // The models go before the folder they were read from is taken off the group.
  models.clear();
  groups.removeResourceLocation(assets.string(), "General");

  const ModelCompanions companions = groupCompanions("General", "ModelTest", "box.obj");
  // Covers a step up, an absolute path, a drive letter, a way out hidden behind a folder, and no
  // name. In "a/../../x.mtl" the first ".." only cancels "a", and the second one leaves the
  // folder.
  for (const char* name : {"../x.mtl", "/etc/passwd", "C:\\x.mtl", "a/../../x.mtl", ""}) {
    EXPECT_FALSE(companions(name)) << name;
  }
}

TEST_F(ModelTest, companionsThatAreNoRegularFileOrNoAssetAreSkippedOnceAndNeverWaitedOn) {
  // Beside the group's folder: a library that would turn "red" green.
  TempDir outside;
  ModelFixtures::writeText(outside / "green.mtl", "newmtl red\nKd 0 1 0\n");
  // Opening a pipe for reading waits until someone opens it for writing, so a loader that simply
  // opens it would hang.
  ASSERT_EQ(::mkfifo((outside / "pipe.mtl").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((folder / "pipe.mtl").c_str(), 0600), 0);
  // The link lies inside the folder but its target does not, so looking at the name alone would
  // let it through.
  std::filesystem::create_symlink(outside / "green.mtl", folder / "link.mtl");
  std::filesystem::create_symlink(outside / "pipe.mtl", folder / "link-pipe.mtl");
  std::filesystem::create_directory(folder / "folder.mtl");
  // Holds a valid green material, so reading it in spite of its extension would show in the
  // colour.
  write("notes.txt", "newmtl red\nKd 0 1 0\n");
  write("red.mtl", "newmtl red\nKd 1 0 0\n");
  struct Case {
    std::string library, reason;
  };
  const std::string notRegular = "it is not a regular file inside the asset folders";
  const Case cases[] = {
      {"pipe.mtl", notRegular},
      {"link.mtl", notRegular},
      {"link-pipe.mtl", notRegular},
      // The group lists no folder: it is missing.
      {"folder.mtl", ""},
      // Refused by its name alone, unlogged: the importer also asks for
      // Assimp's own guesses at a file's name.
      {"notes.txt", ""},
  };
  int number = 0;
  for (const Case& c : cases) {
    // A new name for each case, side1.obj to side5.obj, so that neither a mesh nor a "#red"
    // material of an earlier case can be found again.
    const std::string file = "side" + std::to_string(++number) + ".obj";
    // The doubtful library is named first and the good one second. Skipping the first must not
    // keep the second from being read, and red rather than green tells which of them was used.
    write(file, ModelFixtures::objBox({1, 1, 1}, Ogre::Vector3::ZERO,
                                      "mtllib " + c.library + "\nmtllib red.mtl\nusemtl red"));
    OpenWatch outsideOpens(outside.path());
    // The 2 seconds allowed below are less than the 3 given here, so a load that only got going
    // through the release would still fail the test.
    FifoRelease release({folder / "pipe.mtl", outside / "pipe.mtl"}, std::chrono::seconds(3));
    const std::size_t before = logSize();
    const auto start = std::chrono::steady_clock::now();
    auto model = place(file);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.library;
    ASSERT_NE(model->getEntity(), nullptr) << c.library;
    const auto red = Ogre::MaterialManager::getSingleton().getByName(file + "#red");
    ASSERT_TRUE(red) << c.library;
    EXPECT_EQ(red->getTechnique(0)->getPass(0)->getDiffuse(), Ogre::ColourValue(1, 0, 0)) << c.library;
    // Counts every line that quotes the name, so a second message in other words would be noticed
    // too. A case without a reason must leave no line at all.
    EXPECT_EQ(logSince(before, "'" + c.library + "'"), c.reason.empty() ? 0 : 1) << c.library;
    if (!c.reason.empty()) {
      const std::string line = "ModelFileCodec: Skipping side file '" + c.library + "' of " + file + ": " + c.reason;
      EXPECT_EQ(logSince(before, line), 1) << c.library;
    }
    // The right colour is not enough: a file opened and then thrown away would show up here.
    EXPECT_TRUE(outsideOpens.opened().empty()) << c.library;
  }
}

TEST_F(ModelTest, aMeshFileLoadsItsMaterialScriptAndShowsWithoutAMissingSkeleton) {
  // A .mesh file written by OGRE itself, naming a skeleton that is nowhere.
  write("tri.obj", ModelFixtures::objBox({1, 1, 1}));
  Ogre::MeshPtr source = place("tri.obj")->getEntity()->getMesh();
  auto& materials = Ogre::MaterialManager::getSingleton();
  materials.create("legacyRed", "General");
  source->getSubMesh(0)->setMaterialName("legacyRed");
  // Set only for the export, so that the name ends up in the written file.
  source->setSkeletonName("nowhere.skeleton");
  Ogre::MeshSerializer().exportMesh(source.get(), (folder / "legacy.mesh").string());
  // The source is still in use by its model and must not keep a skeleton that cannot be found.
  source->setSkeletonName("");
  // With the material gone from memory, only the script written next can bring it back.
  materials.remove("legacyRed", "General");
  // The script shares the mesh file's base name, and nothing in the test loads it by hand.
  write("legacy.material", "material legacyRed\n{\n technique\n {\n  pass\n  {\n   diffuse 1 0 0\n  }\n }\n}\n");

  auto model = place("legacy.mesh");
  ASSERT_NE(model->getEntity(), nullptr);
  EXPECT_FALSE(model->getEntity()->hasSkeleton());
  EXPECT_EQ(materialsOf(*model->getEntity()), std::vector<std::string>{"legacyRed"});
  EXPECT_EQ(materials.getByName("legacyRed")->getTechnique(0)->getPass(0)->getDiffuse(), Ogre::ColourValue::Red);
}

TEST_F(ModelTest, twoObjectsShareOneMeshThatStaysLoadedWhileEitherShowsIt) {
  write("box.obj", ModelFixtures::objBox({1, 1, 1}));
  write("other.obj", ModelFixtures::objBox({2, 2, 2}));
  auto first = place("box.obj");
  auto second = place("box.obj");
  // Not held here: a reference of the test would count as a user.
  Ogre::Mesh* shared = second->getEntity()->getMesh().get();
  EXPECT_EQ(first->getEntity()->getMesh().get(), shared);

  first->setFileName("other.obj");
  EXPECT_TRUE(shared->isLoaded()) << "the second object still draws it";
  // A box has 12 triangles of 3 indices each. The data is checked besides the flag, as the second
  // object still draws from it.
  EXPECT_EQ(second->getEntity()->getMesh()->getSubMesh(0)->indexData->indexCount, 36u);
  second->setFileName("other.obj");
  // The pointer may still be read: the mesh is unloaded but stays known to the manager.
  EXPECT_FALSE(shared->isLoaded()) << "nobody uses it any more";
  // Both models changed file separately and meet again at one mesh.
  EXPECT_EQ(first->getEntity()->getMesh(), second->getEntity()->getMesh());
}

TEST_F(ModelTest, clearingAModelKeepsTheSharedMesh) {
  write("box.obj", ModelFixtures::objBox({1, 1, 1}));
  auto first = place("box.obj");
  auto second = place("box.obj");
  first->clear();
  EXPECT_TRUE(second->getEntity()->getMesh()->isLoaded());
  // The mesh must also stay registered under its name, or the next model of this file would load a
  // second copy.
  EXPECT_TRUE(Ogre::MeshManager::getSingleton().resourceExists("box.obj", "General"));
  EXPECT_EQ(first->getFileName(), "");
}

TEST_F(ModelTest, aSkeletonInUseIsNotRemovedFromTheCache) {
  // The last argument asks for a skin, which gives the mesh a skeleton.
  write("skin.gltf", ModelFixtures::gltf({{"Body"}}, Ogre::Vector3::UNIT_SCALE, true));
  auto model = place("skin.gltf");
  ASSERT_NE(model->getEntity(), nullptr);
  ASSERT_TRUE(model->getEntity()->hasSkeleton());
  // The model still uses the skeleton, so the call must leave it where it is.
  ZrvModelBase::removeCachedSkeleton("skin.gltf.skeleton", "General");
  EXPECT_TRUE(Ogre::SkeletonManager::getSingleton().resourceExists("skin.gltf.skeleton", "General"));
  models.clear();
}

TEST_F(ModelTest, withTheFlipOnAModelsAxisNodeMirrorsXKeepingItsFront) {
  write("box.obj", ModelFixtures::objBox({1, 1, 1}));
  engine->setEnableZAxisFlip(1);
  auto mirrored = place("box.obj");
  ASSERT_NE(mirrored->getAxisNode(), nullptr);
  // Only x is turned over, so what faces along z keeps facing that way.
  EXPECT_EQ(mirrored->getAxisNode()->getScale(), Ogre::Vector3(-1, 1, 1));
  // The entity has to hang directly below the axis node, or the scale would not reach it.
  EXPECT_EQ(mirrored->getEntity()->getParentSceneNode(), mirrored->getAxisNode());

  // The setting counts when a model is placed: the next one gets no axis node at all, not one with
  // a scale of 1.
  engine->setEnableZAxisFlip(0);
  auto plain = place("box.obj");
  EXPECT_EQ(plain->getAxisNode(), nullptr);
}

}  // namespace

namespace {

TEST_F(ModelTest, aGizmoSelectedModelKeepsTheGizmoAcrossAFileChange) {
  engine->setupGizmo();
  write("box.obj", ModelFixtures::objBox({1, 1, 1}));
  write("other.obj", ModelFixtures::objBox({2, 2, 2}));
  auto model = place("box.obj");
  engine->getGizmo()->attach(model.get(), false);
  ASSERT_EQ(engine->getGizmo()->getAttachedObj(), model.get());
  // Detached again on purpose. The gizmo is now free and only the flag set next says that this
  // model is selected, so the attachment found at the end must have been made by the file change.
  engine->getGizmo()->detach();
  model->setGizmoSelected(true);

  model->setFileName("other.obj");
  EXPECT_EQ(engine->getGizmo()->getAttachedObj(), model.get());
}

}  // namespace
