// Catalogue thumbnails as textures, and the storage line and colour swatch
// as they appear on screen, under Xvfb.
#include "editor/assetlibrary/AssetCatalog.h"
#include "editor/assetlibrary/AssetGridUi.h"
#include "editor/assetlibrary/MediaFilePickers.h"
#include "editor/shell/EditorSettings.h"
#include "engine/core/WindowedEngineFixture.h"
#include "engine/core/Zorvane3DEngine.h"
#include "testing/StubHttpServer.h"
#include "utils/net/MyHttpClient.h"
#include "testing/GlTestWindow.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "testing/TexturedModels.h"
#include "utils/account/AccountTestFixture.h"
#include "utils/desktop/FileData.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/ImageResampler.h"
#include "utils/storage/LocalStorage.h"

#include <OgreResourceGroupManager.h>
#include <OgreTexture.h>
#include <OgreTextureManager.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Gives each test a window with OGRE and ImGui and a home folder of its own. Catalogues made
// through make() are kept by the fixture, so that TearDown can release their textures while OGRE
// still runs.
class AssetCatalogGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_THROW(window_ = std::make_unique<GlTestWindow>(400, 300));
    gl().imgui();
    // The settings singleton outlives each test's home, so values cached from an earlier home must
    // go, here and again in TearDown.
    EditorSettings::getInstance().dropCache();
  }
  void TearDown() override {
    // The session belongs to a process-wide singleton too: without this, a test that signs in
    // would leave the next one signed in.
    AuthenticationManager::getInstance().dropSession();
    EditorSettings::getInstance().dropCache();
    // Textures go before OGRE's root.
    catalogues.clear();
    window_.reset();
  }
  GlTestWindow& gl() { return *window_; }

  std::shared_ptr<AssetCatalog> make(AssetCatalog::Config config) {
    // The fixture's copy of the pointer keeps the catalogue alive after the test body ends, until
    // TearDown clears the vector.
    catalogues.push_back(std::make_shared<AssetCatalog>(std::move(config)));
    return catalogues.back();
  }
  static std::vector<std::uint8_t> png(int width, int height) {
    // All four channels are 200, a flat grey: callers tell these pictures apart by size, not by
    // content.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 200);
    std::vector<std::uint8_t> encoded;
    EXPECT_TRUE(ImageResampler::encodePng(rgba, width, height, encoded));
    return encoded;
  }
  // A 1x1 PNG whose header claims side x side pixels. Width and height are big-endian at offsets
  // 16 and 20, after the 8-byte signature and the chunk's length and type; 20000 becomes 00 00 4E
  // 20. The pixel data and the chunk's checksum stay those of the small picture, so it serves only
  // where a refusal is expected.
  static std::vector<std::uint8_t> pngDeclaring(std::uint32_t side) {
    std::vector<std::uint8_t> bytes = png(1, 1);
    for (int i = 0; i < 4; ++i) {
      bytes[16 + i] = static_cast<std::uint8_t>(side >> (24 - 8 * i));
      bytes[20 + i] = static_cast<std::uint8_t>(side >> (24 - 8 * i));
    }
    return bytes;
  }
  // A 24-bit BMP of one colour: the file and info headers, then the rows
  // bottom up, each padded to four bytes.
  static std::vector<std::uint8_t> bmp(int width, int height) {
    // Rounds the three bytes per pixel up to a multiple of four: 5 pixels take 15 bytes and a row
    // of 16, 6 pixels take 18 and a row of 20.
    const std::uint32_t row = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
    const std::uint32_t pixels = row * static_cast<std::uint32_t>(height);
    std::vector<std::uint8_t> bytes;
    const auto put32 = [&bytes](std::uint32_t value) {
      // BMP numbers are little-endian, lowest byte first, unlike those of the PNG header above.
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    bytes = {'B', 'M'};
    // The file size: 14 bytes of file header, 40 of info header, then the pixels. A 5x2 picture
    // has 32 pixel bytes and so states 86.
    put32(54 + pixels);
    put32(0);
    // Where the pixels start. The two letters and the thirteen 32-bit values written here add up
    // to exactly these 54 bytes, so a value added or dropped would shift the picture.
    put32(54);
    put32(40);
    put32(static_cast<std::uint32_t>(width));
    put32(static_cast<std::uint32_t>(height));
    put32(1 | (24u << 16));  // one plane, 24 bits per pixel
    for (int i = 0; i < 6; ++i) put32(0);  // no compression, default sizes and palette
    bytes.resize(bytes.size() + pixels, 120);
    return bytes;
  }
  static bool textureExists(const std::string& name) {
    return Ogre::TextureManager::getSingleton().resourceExists(
        name, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
  }
  // Returns through references because gtest's ASSERT macros need a void function. A failed ASSERT
  // leaves only this helper; the caller runs on with the sizes it passed in.
  static void thumbnailFileSize(const std::string& assetKey, const std::string& name, int& width, int& height) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(FileManager::readBinaryFile(LocalStorage::getAssetThumbnailFilePath(assetKey, name), bytes));
    ASSERT_TRUE(ImageResampler::readDimensions(bytes, width, height));
  }
  static void put(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    ASSERT_TRUE(FileManager::writeBinaryFile(path, bytes));
  }
  // A few frames that draw `body` in a window at the top left.
  void drawFrames(const std::function<void()>& body) {
    for (int i = 0; i < 3; ++i) {
      gl().renderFrame([&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 300));
        ImGui::Begin("Grid", nullptr, ImGuiWindowFlags_NoDecoration);
        // Runs once in each of the three frames, so rectangles that a body captures are those of
        // the last frame, the one whose pixels are read afterwards.
        body();
        ImGui::End();
      });
    }
  }
  static void expectColour(const Ogre::ColourValue& seen, float red, float green, float blue, const std::string& what) {
    // The tolerance is about five of 255 colour steps, which absorbs rounding to 8 bits but still
    // tells the expected colours apart.
    EXPECT_NEAR(seen.r, red, 0.02f) << what;
    EXPECT_NEAR(seen.g, green, 0.02f) << what;
    EXPECT_NEAR(seen.b, blue, 0.02f) << what;
  }

  // Declared before the two environment variables because their initialisers read its path.
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  // Declared before the catalogues, so that even without TearDown they would be destroyed first,
  // while the window still exists.
  std::unique_ptr<GlTestWindow> window_;
  std::vector<std::shared_ptr<AssetCatalog>> catalogues;
};

TEST_F(AssetCatalogGlTest, decodingUnderANameReplacesItsTextureAndAHugeDeclaredPictureMakesNone) {
  const Ogre::TexturePtr first = AssetCatalog::decodeBytesToTexture(png(8, 4), "png", "decoded");
  ASSERT_TRUE(first);
  const Ogre::TexturePtr second = AssetCatalog::decodeBytesToTexture(png(16, 2), "png", "decoded");
  ASSERT_TRUE(second);
  // The first texture is still held here, so its address cannot have been reused and the
  // inequality proves a new object.
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(second->getWidth(), 16u);
  EXPECT_EQ(Ogre::TextureManager::getSingleton()
                .getByName("decoded", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME)
                .get(),
            second.get());

  // Decoded at four bytes a pixel, 20000 x 20000 would take 1.6 GB; the refusal must come from the
  // header and leave no texture registered under the name.
  EXPECT_FALSE(AssetCatalog::decodeBytesToTexture(pngDeclaring(20000), "png", "huge"));
  EXPECT_FALSE(textureExists("huge"));
  EXPECT_FALSE(AssetCatalog::decodeBytesToTexture({1, 2, 3, 4, 5}, "png", "junk"));
  EXPECT_TRUE(AssetCatalog::decodeBytesToTexture(bmp(5, 2), "bmp", "bitmap")) << "a BMP decodes";
  EXPECT_FALSE(textureExists("junk"));
}

// The two types differ in makeLocalThumbnail: texturesConfig sets it and modelsConfig does not. So
// the same 512-pixel thumbnail file is shrunk to 128 for the texture, on disk as well as on
// screen, and left alone for the model.
TEST_F(AssetCatalogGlTest, aLargeThumbnailFileOfATextureIsRewrittenSmallOnItsFirstRequest) {
  auto textures = make(AssetCatalog::texturesConfig());
  auto models = make(AssetCatalog::modelsConfig());
  put(LocalStorage::getAssetFilePath("textures", "a.png"), png(4, 4));
  put(LocalStorage::getAssetThumbnailFilePath("textures", "a.png"), png(512, 512));
  put(LocalStorage::getAssetFilePath("models", "car.obj"), {'v'});
  put(LocalStorage::getAssetThumbnailFilePath("models", "car.obj"), png(512, 512));

  textures->requestLocalThumbnail("a.png");
  const Ogre::TexturePtr small = textures->getLocalThumbnail("a.png");
  ASSERT_TRUE(small);
  // The "local_" part keeps a local file's texture apart from the service thumbnail of the same
  // name in the same catalogue.
  EXPECT_EQ(small->getName(), "local_" + textures->config.thumbPrefix + "a.png");
  EXPECT_EQ(small->getWidth(), 128u);
  int width = 0;
  int height = 0;
  thumbnailFileSize("textures", "a.png", width, height);
  EXPECT_EQ(width, 128);
  EXPECT_EQ(height, 128);

  models->requestLocalThumbnail("car.obj");
  ASSERT_TRUE(models->getLocalThumbnail("car.obj"));
  EXPECT_EQ(models->getLocalThumbnail("car.obj")->getWidth(), 512u) << "used unchanged";
  thumbnailFileSize("models", "car.obj", width, height);
  EXPECT_EQ(width, 512);
}

// Covers what a request does when no thumbnail file exists: a picture stands in for its own
// thumbnail, an undecodable picture is logged, and a model shows nothing. Whether the model's
// failure is logged depends on makeLocalThumbnail being set.
TEST_F(AssetCatalogGlTest, localThumbnailsWithoutAFile) {
  put(LocalStorage::getAssetFilePath("textures", "b.png"), png(300, 200));
  put(LocalStorage::getAssetFilePath("models", "car.obj"), {'v', ' ', '0'});
  put(LocalStorage::getAssetFilePath("textures", "huge.png"), pngDeclaring(20000));

  auto textures = make(AssetCatalog::texturesConfig());
  textures->requestLocalThumbnail("b.png");
  ASSERT_TRUE(textures->getLocalThumbnail("b.png")) << "the picture itself at once";
  // This first request shows the full picture, while the file written beside it is already small:
  // 300x200 scales by 128/300, and 200 becomes 85.33, cut to 85.
  EXPECT_EQ(textures->getLocalThumbnail("b.png")->getWidth(), 300u);
  int width = 0;
  int height = 0;
  thumbnailFileSize("textures", "b.png", width, height);
  EXPECT_EQ(width, 128);
  EXPECT_EQ(height, 85);

  textures->requestLocalThumbnail("huge.png");
  EXPECT_FALSE(textures->getLocalThumbnail("huge.png"));

  // A picture by its BMP signature alone, under a name that is no picture's:
  // taken as one and decoded by that signature.
  put(LocalStorage::getAssetFilePath("textures", "scan.raw"), bmp(6, 3));
  textures->requestLocalThumbnail("scan.raw");
  ASSERT_TRUE(textures->getLocalThumbnail("scan.raw"));
  EXPECT_EQ(textures->getLocalThumbnail("scan.raw")->getWidth(), 6u);
  EXPECT_TRUE(gl().log().contains("TexturesCatalog: failed to load local thumbnail for huge.png"));

  auto panelModels = make(AssetCatalog::modelsConfig());
  // Starts the log afresh, so that the line count at the end covers the model requests alone.
  gl().log().clear();
  panelModels->requestLocalThumbnail("car.obj");
  EXPECT_FALSE(panelModels->getLocalThumbnail("car.obj"));
  // With no makeLocalThumbnail set, a model without a thumbnail is passed over silently.
  EXPECT_FALSE(gl().log().contains("car.obj"));

  AssetCatalog::Config pickerConfig = AssetCatalog::modelsConfig();
  int slotCalls = 0;
  // Setting the function is enough to change the outcome: the failure is now logged, although the
  // function itself is not called for a file that is no picture.
  pickerConfig.makeLocalThumbnail = [&slotCalls](const std::string&) { ++slotCalls; };
  auto pickerModels = make(std::move(pickerConfig));
  pickerModels->requestLocalThumbnail("car.obj");
  pickerModels->requestLocalThumbnail("car.obj");
  EXPECT_FALSE(pickerModels->getLocalThumbnail("car.obj"));
  EXPECT_EQ(slotCalls, 0);
  std::size_t lines = 0;
  for (const std::string& line : gl().log().lines()) {
    // Adds one for each line that equals the text exactly; the second request must not add
    // another.
    lines += line == "ModelsCatalog: failed to load local thumbnail for car.obj";
  }
  EXPECT_EQ(lines, 1u) << "tried once";
}

// Two models of one stem, each imported with a thumbnail of its own (told
// apart by size): each cell shows its own, and deleting one keeps the
// other's.
TEST_F(AssetCatalogGlTest, modelsSharingAStemShowTheirOwnThumbnailsAndADeleteKeepsTheOther) {
  auto models = make(AssetCatalog::modelsConfig());
  // The sides, 40 and 30, serve as labels: the width of a shown texture tells whose thumbnail it
  // is. Both are below 128, so no downscaling could make them alike.
  const std::vector<std::pair<std::string, int>> imports = {{"car.glb", 40}, {"car.obj", 30}};
  const TexturedModels::Files files = {{"car.glb", TexturedModels::glbWithPicture("car").at("car.glb")},
                                       {"car.obj", TexturedModels::objWithLibrary("car").at("car.obj")}};
  for (const auto& [name, side] : imports) {
    const std::filesystem::path picture = home / ("thumb-of-" + name + ".png");
    ASSERT_TRUE(FileManager::writeBinaryFile(picture.string(), png(side, side)));
    FileData model;
    model.name = name;
    model.data.assign(files.at(name).begin(), files.at(name).end());
    model.thumbnailPath = picture.string();
    // The stored name must equal the given one: a shared stem is no clash that would rename the
    // second file.
    ASSERT_EQ(models->importLocalAsset(model).stored, name);
  }
  // Yields 0 when there is no texture, so a missing thumbnail fails the comparison instead of
  // dereferencing null.
  const auto shownWidth = [&](const std::string& name) {
    models->requestLocalThumbnail(name);
    const Ogre::TexturePtr texture = models->getLocalThumbnail(name);
    return texture ? static_cast<int>(texture->getWidth()) : 0;
  };
  EXPECT_EQ(shownWidth("car.glb"), 40);
  EXPECT_EQ(shownWidth("car.obj"), 30);
  ASSERT_TRUE(models->deleteLocalAsset("car.glb"));
  EXPECT_EQ(models->localList, std::vector<std::string>{"car.obj"});
  EXPECT_EQ(shownWidth("car.obj"), 30);
}

TEST_F(AssetCatalogGlTest, aFullQuotaDrawsARedBarAndAWarningAnOrangeOne) {
  signInThroughBrowser(AuthenticationManager::getInstance(), "tok", "u1");
  auto catalog = make(AssetCatalog::texturesConfig());
  // The storage figures are set by hand in place of a reply. Against the quota of 10, 12 used is
  // past full and must be red, and 8.5 is 85 % and must be orange.
  catalog->hasStorageInfo = true;
  catalog->storageQuotaMb = 10;
  // The bar is the second line: its left end is filled in every state drawn.
  ImVec2 barMin;
  ImVec2 barMax;
  const auto drawBar = [&] {
    AssetGridUi::drawStorageBar(*catalog, 14);
    // Relies on the bar being the last item drawStorageBar submits, since ImGui reports the
    // rectangle of the latest item.
    barMin = ImGui::GetItemRectMin();
    barMax = ImGui::GetItemRectMax();
  };
  catalog->storageUsedMb = 12;
  drawFrames(drawBar);
  // Four pixels in from the left and halfway down, inside the filled part for both fill levels.
  Ogre::ColourValue seen = gl().pixel(static_cast<unsigned>(barMin.x) + 4, static_cast<unsigned>((barMin.y + barMax.y) / 2));
  expectColour(seen, 0.85f, 0.2f, 0.2f, "full");

  catalog->storageUsedMb = 8.5f;
  drawFrames(drawBar);
  seen = gl().pixel(static_cast<unsigned>(barMin.x) + 4, static_cast<unsigned>((barMin.y + barMax.y) / 2));
  expectColour(seen, 0.9f, 0.6f, 0.1f, "warning");
  // Past 85 % of the bar's width the frame's own colour shows.
  const unsigned beyond = static_cast<unsigned>(barMin.x + (barMax.x - barMin.x) * 0.95f);
  const Ogre::ColourValue empty = gl().pixel(beyond, static_cast<unsigned>(barMin.y) + 2);
  // At 95 % of the width an 85 % bar must have ended, so red and green together have to differ
  // clearly from the orange of the fill.
  EXPECT_GT(std::abs(empty.r - 0.9f) + std::abs(empty.g - 0.6f), 0.2f);
}

TEST_F(AssetCatalogGlTest, aSwatchIsDrawnInItsColour) {
  Zorvane3DEngine engine("ZrvAssetSwatchGlTests");
  struct Case {
    Zorvane3DEngine* engine;
    const char* text;
    float red, green, blue;
  };
  // Only the "0x" form with an engine gives a colour: 0x80 is 128 of 255 for green. The same
  // digits after "#", a colour word and a null engine must each come out black.
  const Case cases[] = {
      {&engine, "0xFF8000", 1.0f, 128 / 255.0f, 0.0f},
      {&engine, "#FF8000", 0, 0, 0},
      {&engine, "orange", 0, 0, 0},
      {nullptr, "0xFF8000", 0, 0, 0},
  };
  for (const Case& entry : cases) {
    ImVec2 centre;
    drawFrames([&] {
      AssetGridUi::drawColorSwatch(entry.engine, entry.text, 20);
      centre = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
                      (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
    });
    expectColour(gl().pixel(static_cast<unsigned>(centre.x), static_cast<unsigned>(centre.y)), entry.red, entry.green,
                 entry.blue, entry.text);
  }
}

// Service thumbnails arrive through the engine's HTTP client.
class AssetCatalogEngineGlTest : public WindowedEngineTestOf<DefaultWindowEngine> {
 protected:
  void TearDown() override {
    // Textures go before the engine closes OGRE.
    catalog.reset();
    WindowedEngineTestOf::TearDown();
  }
  // Replies are delivered only while the client is polled, so waiting without pollEvents would
  // never see one.
  bool pollUntil(const std::function<bool()>& done) {
    return Testing::framesUntil([this] { engine->getHttpClient()->pollEvents(10); }, done, std::chrono::seconds(30),
                                std::chrono::milliseconds(2));
  }

  StubHttpServer server;
  ServiceAt service{server.baseUrl()};
  std::shared_ptr<AssetCatalog> catalog;
};

TEST_F(AssetCatalogEngineGlTest, aThumbnailReplyBecomesATextureOfTheCataloguesName) {
  std::vector<std::uint8_t> red(16 * 8 * 4, 0);
  // Sets red and alpha of each four-byte pixel and leaves green and blue at zero.
  for (std::size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
  std::vector<std::uint8_t> picture;
  ASSERT_TRUE(ImageResampler::encodePng(red, 16, 8, picture));
  std::vector<std::uint8_t> huge = picture;
  // 20000 as a big-endian number (0x4E20), written over the PNG header's width at offset 16 and
  // its height at 20.
  const std::uint8_t side[4] = {0x00, 0x00, 0x4E, 0x20};
  std::copy(side, side + 4, huge.begin() + 16);
  std::copy(side, side + 4, huge.begin() + 20);
  // The asset tree.png has its thumbnail under a .jpg path, and the body is a PNG: the ending of
  // the path must not decide how the bytes are decoded.
  server.reply("GET", "/editor/textures/thumbs/tree.jpg",
               StubReply::text(200, std::string(picture.begin(), picture.end())));
  server.reply("GET", "/editor/textures/thumbs/huge.jpg", StubReply::text(200, std::string(huge.begin(), huge.end())));

  catalog = std::make_shared<AssetCatalog>(AssetCatalog::texturesConfig());
  catalog->requestThumbnail("tree.png", false);
  catalog->requestThumbnail("huge.png", false);
  ASSERT_TRUE(pollUntil([&] { return catalog->getThumbnail("tree.png") != nullptr; }));
  // The huge picture never yields a texture to wait for, so its reply is known to be handled only
  // once no request is active.
  ASSERT_TRUE(pollUntil([&] { return !engine->getHttpClient()->hasActiveRequests(); }));
  const Ogre::TexturePtr texture = catalog->getThumbnail("tree.png");
  EXPECT_EQ(texture->getName(), catalog->config.thumbPrefix + "tree.png");
  EXPECT_EQ(texture->getWidth(), 16u);
  EXPECT_EQ(texture->getHeight(), 8u);
  EXPECT_TRUE(Ogre::TextureManager::getSingleton().resourceExists(
      texture->getName(), Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME));

  EXPECT_EQ(catalog->getThumbnail("huge.png"), nullptr) << "refused from its declared size";
  EXPECT_TRUE(log.recorder().contains("TexturesCatalog: Failed to load thumbnail for huge.png"));

  // The test still holds the texture, so what is checked is that both the catalogue and the
  // texture manager let go of the name, not that the object is destroyed.
  catalog->invalidateThumbnail("tree.png");
  EXPECT_EQ(catalog->getThumbnail("tree.png"), nullptr);
  EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists(
      catalog->config.thumbPrefix + "tree.png", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME));
}

TEST_F(AssetCatalogGlTest, aPickersThumbnailsLeaveTheTextureManagerWithIt) {
  put(LocalStorage::getAssetFilePath("textures", "b.png"), png(8, 8));
  // Made without make(), which would keep a catalogue alive until TearDown; here the picker's end
  // must be what removes the texture.
  auto picker = std::make_unique<PicturePicker>();
  picker->catalog()->requestLocalThumbnail("b.png");
  const Ogre::TexturePtr texture = picker->catalog()->getLocalThumbnail("b.png");
  ASSERT_TRUE(texture);
  const std::string name = texture->getName();
  EXPECT_TRUE(textureExists(name));
  // The local pointer outlives the picker, so the name disappears only if it is taken out of the
  // manager explicitly.
  picker.reset();
  EXPECT_FALSE(textureExists(name));
}

}  // namespace
