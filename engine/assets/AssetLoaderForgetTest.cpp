// A deleted local asset is forgotten: its cached copy, a model's own folder
// of side files, and the OGRE resources made from them.
#include "engine/assets/AssetTestFixture.h"
#include "engine/assets/LocalModelImport.h"
#include "testing/TexturedModels.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"

#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgreSkeletonManager.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

// Runs the forgetting of deleted local assets against a real cache folder and OGRE's managers. The
// set-up imports two models and a picture into the store and loads a scene naming all three, so
// every test starts with their cached copies in place. The tests then add OGRE resources by hand
// under the names the loader looks for, forget assets by name, and compare cache and managers with
// what should be left. Whether a test keeps a pointer to a resource decides if it counts as drawn.
class AssetForgetTest : public AssetLoaderTest {
 protected:
  void SetUp() override {
    startWithShippedSchema();
    // Two models sharing the crate's picture, a picture of the textures.
    TexturedModels::Files files = TexturedModels::objWithLibrary();
    // The first line of the crate's text gives way to one naming other.mtl, and the rest is kept.
    // Both models thus reach crate.png, each through a library of its own.
    files["other.obj"] = "mtllib other.mtl\n" + files["crate.obj"].substr(files["crate.obj"].find('\n') + 1);
    files["other.mtl"] = "newmtl crate\nmap_Kd crate.png\n";
    TexturedModels::write(home / "downloads", files);
    for (const char* model : {"crate.obj", "other.obj"}) {
      ASSERT_EQ(LocalModelImport::import((home / "downloads" / model).string(), "", nullptr, false).stored, model);
    }
    ASSERT_EQ(LocalStorage::importAsset("textures", (home / "downloads/crate.png").string(), "pic.png", nullptr, false),
              "pic.png");
    ASSERT_TRUE(document.load_string(R"(<Quillmoor3D><Model fileName="local:crate.obj"/>
      <Model fileName="local:other.obj"/><Water reflectionPicture="local:pic.png"/></Quillmoor3D>)"));
    // The callback holds this local by reference, which works because the load finishes before the
    // call returns; the assertion below checks just that.
    int completions = 0;
    loader->LoadXmlAssets(&document, [&] { ++completions; }, {}, 3);
    ASSERT_EQ(completions, 1) << "local assets load inside the call";
  }
  // Lists the top level of the cache only, so a model's whole folder of side files counts as one
  // name, such as "local_crate.obj.files".
  std::set<std::string> cached() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(FileManager::getAssetsCachePath("Zorvane3D"))) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  static bool has(Ogre::ResourceManager& manager, const std::string& name) {
    return manager.resourceExists(name, Ogre::RGN_DEFAULT);
  }
};

}  // namespace

TEST_F(AssetForgetTest, aDeletedModelTakesItsCopyItsOwnSideFilesAndWhatOgreMadeOfIt) {
  const std::set<std::string> before = cached();
  for (const char* name : {"local_crate.obj", "local_crate.obj.files", "local_other.obj", "local_other.obj.files",
                           "local_pic.png"}) {
    ASSERT_TRUE(before.count(name)) << name << " is cached by the load";
  }
  const fs::path cache = FileManager::getAssetsCachePath("Zorvane3D");
  for (const char* file : {"local_crate.obj.files/crate.mtl", "local_crate.obj.files/crate.png",
                           "local_other.obj.files/other.mtl", "local_other.obj.files/crate.png"}) {
    ASSERT_TRUE(fs::is_regular_file(cache / file)) << file << " is cached by the load";
  }
  auto& meshes = Ogre::MeshManager::getSingleton();
  auto& materials = Ogre::MaterialManager::getSingleton();
  auto& skeletons = Ogre::SkeletonManager::getSingleton();
  // "local_crate.objects" starts with "local_crate.obj" but goes on with neither "#" nor
  // ".skeleton", so it must survive; a bare prefix match would take it along. The returned
  // pointers are dropped at once, so nothing here counts as drawn and forgetting releases it
  // immediately.
  for (const char* mesh : {"local_crate.obj", "local_crate.obj#part0", "local_other.obj", "local_crate.objects"}) {
    meshes.create(mesh, Ogre::RGN_DEFAULT);
  }
  for (const char* material : {"local_crate.obj#crate", "local_other.obj#crate", "local:pic.png"}) {
    materials.create(material, Ogre::RGN_DEFAULT);
  }
  skeletons.create("local_crate.obj.skeleton", Ogre::RGN_DEFAULT);

  ASSERT_TRUE(LocalStorage::deleteLocalAsset("models", "crate.obj"));
  loader->forgetLocalAsset("models", "crate.obj");
  // Starting from the full listing and erasing only the expected losses makes the comparison fail
  // if anything else vanishes too.
  std::set<std::string> expected = before;
  for (const char* gone : {"local_crate.obj", "local_crate.obj.files"}) expected.erase(gone);
  EXPECT_EQ(cached(), expected);
  EXPECT_TRUE(fs::is_regular_file(cache / "local_other.obj.files/crate.png")) << "the other model's own picture stays";
  for (const char* mesh : {"local_crate.obj", "local_crate.obj#part0"}) EXPECT_FALSE(has(meshes, mesh)) << mesh;
  EXPECT_FALSE(has(materials, "local_crate.obj#crate"));
  EXPECT_FALSE(has(skeletons, "local_crate.obj.skeleton"));
  for (const char* mesh : {"local_other.obj", "local_crate.objects"}) EXPECT_TRUE(has(meshes, mesh)) << mesh;
  EXPECT_TRUE(has(materials, "local_other.obj#crate"));
  // Forgetting also drops the model's entry from the loader's loaded assets, so the document no
  // longer counts as loaded.
  EXPECT_FALSE(loader->IsAssetsLoaded(&document)) << "the crate is to be loaded again";

  ASSERT_TRUE(LocalStorage::deleteLocalAsset("models", "other.obj"));
  loader->forgetLocalAsset("models", "other.obj");
  for (const char* gone : {"local_other.obj", "local_other.obj.files"}) expected.erase(gone);
  EXPECT_EQ(cached(), expected);

  ASSERT_TRUE(LocalStorage::deleteLocalAsset("textures", "pic.png"));
  loader->forgetLocalAsset("textures", "pic.png");
  expected.erase("local_pic.png");
  EXPECT_EQ(cached(), expected);
  // A picture's material is named after its reference, "local:pic.png", not after the cached copy
  // "local_pic.png", so it is looked up separately.
  EXPECT_FALSE(has(materials, "local:pic.png"));
}

// The pointers kept here push the use counts past what OGRE's managers and the lookup account for.
// Forgetting then removes the files but puts the names off until the loader is cleared.
TEST_F(AssetForgetTest, whatAnObjectStillDrawsGoesOnlyOnceTheReloadHasClearedTheScene) {
  auto& meshes = Ogre::MeshManager::getSingleton();
  auto& materials = Ogre::MaterialManager::getSingleton();
  // As an entity holds them while it draws.
  Ogre::MeshPtr drawnMesh = meshes.createManual("local_crate.obj", Ogre::RGN_DEFAULT, nullptr);
  Ogre::MaterialPtr drawnMaterial = materials.create("local:pic.png", Ogre::RGN_DEFAULT);
  ASSERT_TRUE(LocalStorage::deleteLocalAsset("models", "crate.obj"));
  loader->forgetLocalAsset("models", "crate.obj");
  loader->forgetLocalAsset("textures", "pic.png");
  EXPECT_FALSE(fs::exists(fs::path(FileManager::getAssetsCachePath("Zorvane3D")) / "local_crate.obj"))
      << "the cached copy goes at once";
  EXPECT_TRUE(has(meshes, "local_crate.obj"));
  EXPECT_TRUE(has(materials, "local:pic.png"));
  // Letting go of the pointers stands for the scene being torn down, and comes before Clear, which
  // releases what was put off.
  drawnMesh.reset();
  drawnMaterial.reset();
  loader->Clear();
  EXPECT_FALSE(has(meshes, "local_crate.obj"));
  EXPECT_FALSE(has(materials, "local:pic.png"));
}

TEST_F(AssetForgetTest, nothingOutsideTheCacheIsTouchedAndALinkThereIsNotFollowed) {
  const fs::path cache = FileManager::getAssetsCachePath("Zorvane3D");
  std::ofstream(home / "mine.obj") << "the user's";
  fs::create_symlink(home / "mine.obj", cache / "local_mine.obj");
  // Only "mine.obj" is a name the store could hold, so it alone gets as far as the link; the
  // others must be turned away before any file is touched.
  for (const char* name : {"mine.obj", "../crate.obj", "/etc/passwd", ""}) loader->forgetLocalAsset("models", name);
  // The link itself stays as well, since removal looks at the entry without following it and takes
  // regular files only.
  EXPECT_TRUE(fs::is_symlink(cache / "local_mine.obj"));
  std::ifstream mine(home / "mine.obj");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine), {}), "the user's");
  EXPECT_TRUE(fs::exists(cache / "local_crate.obj")) << "a name that climbs names nothing of the store";
}
