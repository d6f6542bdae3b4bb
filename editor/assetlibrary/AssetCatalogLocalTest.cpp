// The catalogue's configurations, thumbnails requests, image helpers and
// local assets, headless.
#include "editor/assetlibrary/AssetCatalogTestFixture.h"
#include "testing/TexturedModels.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"

#include <gmock/gmock.h>

#include <filesystem>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

namespace fs = std::filesystem;

// Checks the catalogue's presets, thumbnail requests, picture helpers and local lists. Request
// tests let a stub server answer and wait until the client is idle before they judge the outcome
// of a reply. Local tests put files straight into the type's folder with putLocal, or send them
// through importLocalAsset, then compare localList, the files on disk and the log. Several tests
// set or read the catalogue's own members directly, so a change to that state reaches them as
// well.
class AssetCatalogLocalTest : public AssetCatalogTest {
 protected:
  // A file of the type's local folder.
  static void putLocal(const std::string& assetKey, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    // ASSERT_TRUE returns from the enclosing function, which must therefore return void. A failed
    // write ends this helper and marks the test as failed, but the calling test runs on.
    ASSERT_TRUE(FileManager::writeBinaryFile(LocalStorage::getAssetFilePath(assetKey, name), bytes));
  }
  static bool sizeOf(const std::vector<std::uint8_t>& bytes, int& width, int& height) {
    return ImageResampler::readDimensions(bytes, width, height);
  }
};

// The numbers run on across types: after three texture catalogues the shader catalogue gets
// "catalog4_". They keep the thumbnail texture names of two catalogues apart.
TEST_F(AssetCatalogLocalTest, theFirstThreeCataloguesOfAProcessAreNumberedOneToThree) {
  // A process of its own, whatever ran before in this one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The "threadsafe" style starts the test binary again for this statement, so the numbering
  // begins at one. The child reports its result through the exit code: 0 when the four prefixes
  // match, 1 otherwise.
  EXPECT_EXIT(
      {
        const AssetCatalog first(AssetCatalog::texturesConfig());
        const AssetCatalog second(AssetCatalog::texturesConfig());
        const AssetCatalog third(AssetCatalog::texturesConfig());
        const AssetCatalog shaders(AssetCatalog::shadersConfig());
        const bool numbered = first.config.thumbPrefix == "catalog1_thumb_" &&
                              second.config.thumbPrefix == "catalog2_thumb_" &&
                              third.config.thumbPrefix == "catalog3_thumb_" &&
                              shaders.config.thumbPrefix == "catalog4_";
        std::exit(numbered ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(AssetCatalogLocalTest, theFiveConfigurations) {
  const AssetCatalog::Config textures = AssetCatalog::texturesConfig();
  EXPECT_EQ(textures.listAction, "getTextures");
  EXPECT_EQ(textures.userListKey, "my_textures");
  EXPECT_EQ(textures.uploadField, "imageData");
  EXPECT_TRUE(textures.makeLocalThumbnail);
  EXPECT_THAT(textures.extensions, ElementsAre(".png", ".jpg", ".jpeg", ".gif", ".bmp", ".tga"));

  const AssetCatalog::Config videos = AssetCatalog::videosConfig();
  EXPECT_TRUE(videos.localOnly);
  EXPECT_EQ(videos.uploadField, "videoData");
  EXPECT_EQ(videos.thumbPrefix, "video_thumb_");
  EXPECT_TRUE(videos.listAction.empty() && videos.listKey.empty() && videos.uploadAction.empty());
  EXPECT_EQ(videos.extensions.size(), 20u);

  const AssetCatalog::Config shaders = AssetCatalog::shadersConfig();
  EXPECT_THAT(shaders.extensions, ElementsAre(".xml"));
  EXPECT_EQ(shaders.resourceType, "shader");
  EXPECT_EQ(shaders.xmlRootElement, "Shader");
  EXPECT_TRUE(shaders.listAction.empty());

  // Of the five presets, textures alone sets makeLocalThumbnail. For the other four,
  // importLocalAsset writes no thumbnail of its own, and requestLocalThumbnail stops after looking
  // for a stored one.
  for (const auto& config : {AssetCatalog::modelsConfig(), AssetCatalog::soundsConfig(), videos, shaders}) {
    EXPECT_FALSE(config.makeLocalThumbnail) << config.assetKey;
  }
  const AssetCatalog fresh(AssetCatalog::soundsConfig());
  EXPECT_FALSE(fresh.listLoaded || fresh.loading || fresh.hasStorageInfo || fresh.uploading);
  EXPECT_TRUE(fresh.publicList.empty() && fresh.userList.empty() && fresh.localList.empty());
}

TEST_F(AssetCatalogLocalTest, aThumbnailIsRequestedOnceEvenAfterAFailure) {
  server.setHandler([](const StubRequest&) { return StubReply::text(404, "missing"); });
  auto catalog = make(AssetCatalog::texturesConfig());
  catalog->requestThumbnail("a.png", false);
  ASSERT_TRUE(pollUntil([&] { return server.requestCount() == 1; }));
  // Waits for the 404 to be dealt with, so the second request below is made after the failure and
  // not while the first is still under way.
  ASSERT_TRUE(pollUntil([&] { return !client().hasActiveRequests(); }));
  catalog->requestThumbnail("a.png", false);
  // Gives a wrongly sent second request time to arrive; without the wait the count of 1 could pass
  // too early.
  settle();
  EXPECT_EQ(server.requestCount(), 1u);
  EXPECT_EQ(server.requests()[0].path, "/editor/textures/thumbs/a.jpg");
  EXPECT_EQ(catalog->getThumbnail("a.png"), nullptr);

  // The server still answers 404, which is enough here: the second request reaching it shows that
  // the name was taken out of requestedThumbnails.
  catalog->invalidateThumbnail("a.png");
  catalog->requestThumbnail("a.png", false);
  ASSERT_TRUE(pollUntil([&] { return server.requestCount() == 2; })) << "an invalidated thumbnail is fetched anew";
}

TEST_F(AssetCatalogLocalTest, thumbnailRepliesThatAreNoPicturesStoreAndLogNothing) {
  // Each under a name of its own: a fetched thumbnail stays in the disk cache.
  const std::string bodies[] = {"abc", "not a picture at all"};
  for (const std::string& body : bodies) {
    server.setHandler([body](const StubRequest&) { return StubReply::text(200, body); });
    auto catalog = make(AssetCatalog::texturesConfig());
    // The count also serves as the file name. It grows by one with each pass, so the two passes
    // ask for different names.
    const std::size_t before = server.requestCount();
    catalog->requestThumbnail(std::to_string(before) + ".png", false);
    ASSERT_TRUE(pollUntil([&] { return server.requestCount() == before + 1; }));
    ASSERT_TRUE(pollUntil([&] { return !client().hasActiveRequests(); }));
    EXPECT_TRUE(catalog->thumbnails.empty()) << body;
  }
  // requestThumbnail logs when a recognised picture fails to decode; these replies are dropped
  // before any decoding.
  EXPECT_FALSE(logMentions("Catalog:")) << "nothing logged";
}

TEST_F(AssetCatalogLocalTest, imageFormatsComeFromTheFirstBytesElseTheName) {
  const std::vector<std::uint8_t> pngBytes = png(2, 2);
  EXPECT_EQ(AssetCatalog::detectImageFormat(pngBytes, "x.jpg"), "png");
  EXPECT_EQ(AssetCatalog::detectImageFormat({0xFF, 0xD8, 0xFF}, ""), "jpg");
  EXPECT_EQ(AssetCatalog::detectImageFormat({'G', 'I', 'F', '8'}, ""), "gif");
  // The bytes beat a name that belongs to another type. In the next check two unknown bytes leave
  // the decision to the extension, which comes back in lower case.
  EXPECT_EQ(AssetCatalog::detectImageFormat({'B', 'M', 0x46, 0}, "scan.obj"), "bmp");
  EXPECT_EQ(AssetCatalog::detectImageFormat({1, 2}, "a.PNG"), "png");
  EXPECT_EQ(AssetCatalog::detectImageFormat({1, 2, 3, 4}, ""), "");
}

TEST_F(AssetCatalogLocalTest, thumbnailBytesKeepTheLongerSideWithin128) {
  struct Case {
    int width, height;
    int expectedWidth, expectedHeight;
    bool resized;
  };
  // The scale is 128 divided by the longer side, and the result is rounded down: 512x256 is scaled
  // by 0.25 to 128x64. A side of exactly 128 is not shrunk, as 128x20 shows.
  const Case cases[] = {
      {512, 256, 128, 64, true},
      {300, 200, 128, 85, true},
      {1000, 1, 128, 1, true},
      {100, 100, 100, 100, false},
      {128, 20, 128, 20, false},
  };
  for (const Case& entry : cases) {
    // Both outputs start out wrong on purpose: a stale byte in out and the opposite of the
    // expected flag. The checks pass only if the call really writes them.
    std::vector<std::uint8_t> out{7};
    bool resized = !entry.resized;
    ASSERT_TRUE(AssetCatalog::buildThumbnailBytes(png(entry.width, entry.height), out, resized)) << entry.width;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(sizeOf(out, width, height));
    EXPECT_EQ(AssetCatalog::detectImageFormat(out, ""), "png");
    EXPECT_EQ(width, entry.expectedWidth) << entry.width << "x" << entry.height;
    EXPECT_EQ(height, entry.expectedHeight) << entry.width << "x" << entry.height;
    EXPECT_EQ(resized, entry.resized) << entry.width << "x" << entry.height;
  }
  // resized starts as true, so the first failure must reset it. out has to stay empty through all
  // three failures, because it is assigned on success alone.
  std::vector<std::uint8_t> out;
  bool resized = true;
  EXPECT_FALSE(AssetCatalog::buildThumbnailBytes({}, out, resized));
  EXPECT_FALSE(resized);
  EXPECT_FALSE(AssetCatalog::buildThumbnailBytes({1, 2, 3, 4, 5}, out, resized));
  EXPECT_FALSE(AssetCatalog::buildThumbnailBytes(pngDeclaring(20000, 20000), out, resized))
      << "refused from its header, before any pixel is decoded";
  EXPECT_TRUE(out.empty());
}

// The part from the last dot decides, whatever its case: "a.PNG" is kept as a texture, "z.mp4.bak"
// counts as ".bak" and is left out, and "README" has no extension to match.
TEST_F(AssetCatalogLocalTest, localListsKeepTheFilesOfTheirType) {
  for (const char* name : {"a.PNG", "b.jpeg", "notes.txt", "README"}) putLocal("textures", name, {1});
  for (const char* name : {"x.MP4", "y.ts", "z.mp4.bak"}) putLocal("videos", name, {1});
  for (const char* name : {"s.XML", "t.xml.txt"}) putLocal("shaders", name, {1});

  auto textures = make(AssetCatalog::texturesConfig());
  // Stands for an earlier request. A refresh must clear it, or requestLocalThumbnail would skip
  // that name from then on.
  textures->requestedLocalThumbnails.insert("old.png");
  textures->refreshLocalList();
  EXPECT_THAT(textures->localList, ElementsAre("a.PNG", "b.jpeg"));
  EXPECT_TRUE(textures->localListLoaded);
  EXPECT_TRUE(textures->requestedLocalThumbnails.empty());

  auto videos = make(AssetCatalog::videosConfig());
  videos->refreshLocalList();
  EXPECT_THAT(videos->localList, ElementsAre("x.MP4", "y.ts"));

  auto shaders = make(AssetCatalog::shadersConfig());
  shaders->refreshLocalList();
  EXPECT_THAT(shaders->localList, ElementsAre("s.XML"));

  AssetCatalog::Config everything = AssetCatalog::texturesConfig();
  // An empty extension list means no filter, so even "README" is listed. ElementsAre checks the
  // order too: capitals come before small letters.
  everything.extensions.clear();
  auto all = make(std::move(everything));
  all->refreshLocalList();
  EXPECT_THAT(all->localList, ElementsAre("README", "a.PNG", "b.jpeg", "notes.txt"));
}

TEST_F(AssetCatalogLocalTest, aTextureImportWritesASmallPngThumbnailAndAModelImportNone) {
  const fs::path source = home / "big.png";
  ASSERT_TRUE(FileManager::writeBinaryFile(source.string(), png(512, 256)));
  auto textures = make(AssetCatalog::texturesConfig());
  FileData picture;
  picture.name = "big.png";
  picture.path = source.string();
  // These bytes are no picture and must be ignored: importLocalAsset passes data on only when the
  // path is empty. The size check on the stored file below would fail if they were used.
  picture.data = {1, 2, 3};
  picture.link = false;
  EXPECT_EQ(textures->importLocalAsset(picture).stored, "big.png");
  EXPECT_THAT(textures->localList, ElementsAre("big.png"));
  std::vector<std::uint8_t> thumbnail;
  ASSERT_TRUE(FileManager::readBinaryFile(LocalStorage::getAssetThumbnailFilePath("textures", "big.png"), thumbnail));
  int width = 0;
  int height = 0;
  ASSERT_TRUE(sizeOf(thumbnail, width, height));
  EXPECT_EQ(width, 128);
  EXPECT_EQ(height, 64);
  std::vector<std::uint8_t> stored;
  ASSERT_TRUE(LocalStorage::readLocalAsset("textures", "big.png", stored));
  EXPECT_EQ(stored.size(), png(512, 256).size()) << "a file with a path is imported from its path";

  // This import has no path, so the model comes from memory and goes through LocalModelImport
  // instead of LocalStorage::importAsset.
  auto models = make(AssetCatalog::modelsConfig());
  FileData model;
  model.name = "car.obj";
  const std::string obj = Testing::TexturedModels::objWithLibrary("car").at("car.obj");
  model.data.assign(obj.begin(), obj.end());
  EXPECT_EQ(models->importLocalAsset(model).stored, "car.obj");
  EXPECT_THAT(models->localList, ElementsAre("car.obj"));
  EXPECT_FALSE(fs::exists(LocalStorage::getAssetThumbnailFilePath("models", "car.obj")));
  EXPECT_FALSE(logMentions("thumbnail"));
}

// A failed thumbnail doesn't undo the import: the file is stored and its name returned, and the
// log alone tells of the problem.
TEST_F(AssetCatalogLocalTest, anImageThatCannotBeShrunkIsLoggedOnImport) {
  auto textures = make(AssetCatalog::texturesConfig());
  FileData broken;
  broken.name = "broken.png";
  broken.data = {'n', 'o', 'p', 'e'};
  EXPECT_EQ(textures->importLocalAsset(broken).stored, "broken.png");
  EXPECT_TRUE(logMentions("AssetCatalog: could not build thumbnail for broken.png (unsupported image) \xE2\x80\x94 skipping."));
}

TEST_F(AssetCatalogLocalTest, aDeleteRemovesTheFileAndRefreshes) {
  putLocal("sounds", "a.wav", {1});
  auto sounds = make(AssetCatalog::soundsConfig());
  sounds->refreshLocalList();
  EXPECT_THAT(sounds->localList, ElementsAre("a.wav"));
  // A name that leads out of the folder is refused. deleteLocalAsset then returns before it
  // refreshes the list, and "a.wav" is still there for the next call to delete.
  EXPECT_FALSE(sounds->deleteLocalAsset("../a.wav"));
  EXPECT_TRUE(sounds->deleteLocalAsset("a.wav"));
  EXPECT_THAT(sounds->localList, IsEmpty());
}

}  // namespace
