/*
 * Runs the asset loader against a real GL window, with engine, HTTP client and OGRE managers live,
 * and judges it by what is left behind. A document goes in, and the tests then read the server's
 * request list, OGRE's materials and textures and the loader's own answer. The first fixture
 * redirects the home folders and the web root before the engine is built. The second adds a local
 * picture that was imported, loaded under two names and then deleted, so its tests start at the
 * point where the session must forget it.
 */
#include "engine/assets/AssetLoader.h"
#include "engine/assets/AssetTestFixture.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/CodeSchema.h"
#include "engine/lighting/MaterialManager.h"
#include "testing/GlTestWindow.h"
#include "testing/StubHttpServer.h"
#include "utils/net/MyHttpClient.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"

#include <OgreImage.h>
#include <OgreMaterialManager.h>
#include <OgreTextureManager.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;

namespace {

// A picture the image codecs read: one opaque pixel, as PNG.
std::string onePixelPng() {
  // Encoding goes through OGRE's registered png codec, so this is called only after the base
  // fixture's SetUp has run.
  Ogre::Image image(Ogre::PF_BYTE_RGBA, 1, 1);
  image.setColourAt(Ogre::ColourValue(0.5f, 0.25f, 1.0f), 0, 0, 0);
  Ogre::DataStreamPtr encoded = image.encode("png");
  return encoded->getAsString();
}

// The total includes materials that were there already, so only the difference between two calls
// means anything.
long materialCount() {
  long count = 0;
  for (auto it = Ogre::MaterialManager::getSingleton().getResourceIterator(); it.hasMoreElements(); it.moveNext()) {
    ++count;
  }
  return count;
}

// The engine's loader in a GL window, fetching from a loopback stand-in.
class AssetMaterialTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function; without this check the engine
    // would be built on a window that failed.
    if (HasFatalFailure()) return;
    engine = std::make_unique<Zorvane3DEngine>("ZrvAssetGlTests");
    engine->setupHeadless(CodeSchema::fromFile(std::string(ZRV_TEST_MEDIA_DIR) + "/codeSchema.xml"));
    loader = engine->getAssetLoader();
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(engine->getHttpClient(), nullptr);
  }
  void TearDown() override {
    // Teardown mirrors SetUp: the test's share of the loader goes first, then the engine, and the
    // GL window last because the engine was built on it.
    loader.reset();
    engine.reset();
    GlTest::TearDown();
  }

  // Declaration order matters here: the environment variables need the folder's path and the web
  // root needs the server's address. All of them exist before SetUp builds the engine.
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  StubHttpServer server;
  ScopedWebRoot webRoot{server.baseUrl()};
  std::unique_ptr<Zorvane3DEngine> engine;
  std::shared_ptr<AssetLoader> loader;
};

TEST_F(AssetMaterialTest, onePictureNamedThreeTimesIsFetchedOnceAndMakesOneMaterial) {
  server.reply("GET", "/editor/textures/Textures/Wood.PNG", StubReply::text(200, onePixelPng()));
  server.reply("GET", "/editor/models/tree.obj", StubReply::text(200, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
  server.reply("GET", "/editor/models/tree.mtl", StubReply::text(200, "newmtl t\n"));
  server.reply("GET", "/editor/sounds/jump.wav", StubReply::text(200, "RIFF"));
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(R"(<Quillmoor3D>
      <Image picture="Textures/Wood.PNG"/><Image picture="Textures/Wood.PNG"/><Image picture="Textures/Wood.PNG"/>
      <Model fileName="tree.obj"/><LoadSound fileName="jump.wav"/></Quillmoor3D>)"));
  AssetUrlMap urlMap;
  // Collecting into a separate map shows the premise of the test: three references sit under one
  // URL key.
  loader->collectAssetNodesFromXml(&document, urlMap, true);
  ASSERT_EQ(urlMap.at(server.baseUrl() + "/editor/textures/Textures/Wood.PNG").size(), 3u);

  const auto materialsBefore = materialCount();
  int completions = 0;
  loader->LoadXmlAssets(&document, [&] { ++completions; }, {}, 3);
  // Remote files finish while the client is polled, so the loop pumps it until the callback has
  // run. The deadline turns a lost completion into a failed assertion instead of a hang.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (completions == 0 && std::chrono::steady_clock::now() < deadline) engine->getHttpClient()->pollEvents(10);
  ASSERT_EQ(completions, 1);

  std::size_t pictureRequests = 0;
  for (const StubRequest& request : server.requests()) {
    // The comparison adds 0 or 1 for each request; the search is case-sensitive, which fits
    // because the URL keeps the reference's case.
    pictureRequests += request.path.find("Wood") != std::string::npos;
  }
  EXPECT_EQ(pictureRequests, 1u);
  // Materials and textures are registered under the lower-cased reference, so "Textures/Wood.PNG"
  // is looked up as "textures/wood.png".
  EXPECT_TRUE(engine->getMaterialManager()->isMaterialLoaded("textures/wood.png"));
  EXPECT_TRUE(Ogre::TextureManager::getSingleton().resourceExists("textures/wood.png", Ogre::RGN_DEFAULT));
  const auto materialsAfter = materialCount();
  EXPECT_EQ(materialsAfter - materialsBefore, 1) << "the model and the sound get none";
  EXPECT_FALSE(gl().log().contains("Error while creating material"));
  EXPECT_TRUE(loader->IsAssetsLoaded(&document));
}


// What the session made of a local picture, as the game's objects make it:
// the texture material the loader names after its reference, and the
// texture that a Material, an Image or a sky box loads by the cached copy's
// file name and then shares.
class DeletedPictureTest : public AssetMaterialTest {
 protected:
  void SetUp() override {
    AssetMaterialTest::SetUp();
    if (HasFatalFailure()) return;
    const std::filesystem::path picked = home.path() / "pic.png";
    std::ofstream(picked, std::ios::binary) << onePixelPng();
    ASSERT_EQ(LocalStorage::importAsset("textures", picked.string(), "Pic.png", nullptr, false), "Pic.png");
    // One picture now goes by two names: the loader's "local:pic.png", lower-cased from the
    // reference, and "local_Pic.png", the cached copy's file name with its case kept.
    ASSERT_TRUE(document.load_string(R"(<Quillmoor3D><Water reflectionPicture="local:Pic.png"/></Quillmoor3D>)"));
    int completions = 0;
    loader->LoadXmlAssets(&document, [&] { ++completions; }, {}, 3);
    ASSERT_EQ(completions, 1) << "local assets load inside the call";
    ASSERT_TRUE(textures().resourceExists("local:pic.png", Ogre::RGN_DEFAULT));
    ASSERT_TRUE(MaterialManager::loadPictureTexture("local_Pic.png"));
    // The user's file has to be gone before the tests call forgetLocalAsset, or a later load could
    // find the picture again.
    ASSERT_TRUE(LocalStorage::deleteLocalAsset("textures", "Pic.png"));
  }
  static Ogre::TextureManager& textures() { return Ogre::TextureManager::getSingleton(); }
  // True as soon as one of the three is left, so a false result proves that both textures and the
  // material are gone.
  bool anyLeft() const {
    return textures().resourceExists("local_Pic.png", Ogre::RGN_DEFAULT) ||
           textures().resourceExists("local:pic.png", Ogre::RGN_DEFAULT) ||
           Ogre::MaterialManager::getSingleton().resourceExists("local:pic.png", Ogre::RGN_DEFAULT);
  }
  pugi::xml_document document;
};

TEST_F(DeletedPictureTest, itsCachedCopyItsTexturesAndItsMaterialGoAndNothingMakesThemAgain) {
  loader->forgetLocalAsset("textures", "Pic.png");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(FileManager::getAssetsCachePath("Zorvane3D")) /
                                       "local_Pic.png"));
  // Nothing in this test holds the texture, so forgetting is enough and no Clear is needed.
  EXPECT_FALSE(anyLeft());
  // As the next Image or Material naming it asks for it.
  EXPECT_THROW(MaterialManager::loadPictureTexture("local_Pic.png"), Ogre::Exception);
  EXPECT_FALSE(textures().resourceExists("local_Pic.png", Ogre::RGN_DEFAULT)) << "OGRE's stand-in stayed";
  // The document still names the picture, so it can no longer count as loaded.
  EXPECT_FALSE(loader->IsAssetsLoaded(&document));
}

TEST_F(DeletedPictureTest, aTextureAnObjectStillShowsGoesOnceTheReloadHasClearedTheScene) {
  // As an Image holds the texture it draws.
  Ogre::TexturePtr shown = textures().getByName("local_Pic.png", Ogre::RGN_DEFAULT);
  // The extra pointer keeps the texture in use, so this call leaves both it and the material
  // registered.
  loader->forgetLocalAsset("textures", "Pic.png");
  EXPECT_TRUE(textures().resourceExists("local_Pic.png", Ogre::RGN_DEFAULT));
  EXPECT_TRUE(Ogre::MaterialManager::getSingleton().resourceExists("local:pic.png", Ogre::RGN_DEFAULT));
  // The holder lets go before Clear runs, the order in which a reload empties the scene.
  shown.reset();
  loader->Clear();
  EXPECT_FALSE(anyLeft());
}

}  // namespace
