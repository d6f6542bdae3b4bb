// The import dialog's picture preview under Xvfb, in a process of its own
// so that the preview numbering starts at 1. Files are chosen through the
// desktop's file dialogs, scripted by a fake.
#include "editor/assetlibrary/LocalImportDialog.h"
#include "testing/FakeFileDialogs.h"
#include "testing/GlTestWindow.h"
#include "testing/TempDir.h"
#include "utils/desktop/FileDialogUtils.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/ImageResampler.h"

#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::_;
using ::testing::Return;

namespace {

class LocalImportPreviewGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Room for the whole dialog with its 300 px preview.
    ASSERT_NO_THROW(window_ = std::make_unique<GlTestWindow>(1024, 768));
    gl().imgui();
    FileDialogUtils::setBackend(dialogs);
  }
  void TearDown() override {
    FileDialogUtils::setBackend(nullptr);
    window_.reset();
  }
  GlTestWindow& gl() { return *window_; }

  static LocalImportConfig config() {
    LocalImportConfig made;
    made.heading = "Import Local Picture";
    made.popupId = "PictureLocalImportModal";
    made.primaryLabel = "Picture";
    made.primaryButtonLabel = "Choose Picture";
    made.pickPrimary = [](const LocalImportConfig::Receiver& receive) { FileDialogUtils::openImageFile(receive); };
    made.previewSource = 1;
    return made;
  }
  // A picture file of one colour.
  std::string picture(const std::string& name, int side) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4, 200);
    std::vector<std::uint8_t> png;
    EXPECT_TRUE(ImageResampler::encodePng(rgba, side, side, png));
    const std::string path = (folder / name).string();
    EXPECT_TRUE(FileManager::writeBinaryFile(path, png));
    return path;
  }
  // The user chooses `path` in the next file dialog, with the dialog drawn.
  void choose(LocalImportDialog& dialog, const std::string& path) {
    EXPECT_CALL(*dialogs, openFile(_, _, _, _)).WillOnce(Return(path));
    dialog.browsePrimary();
    gl().renderFrame([&] { dialog.draw(); });
  }
  static bool textureExists(const std::string& name) {
    return static_cast<bool>(Ogre::TextureManager::getSingleton().getResourceByName(
        name, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME));
  }

  std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
  TempDir folder;
  std::unique_ptr<GlTestWindow> window_;
};

TEST_F(LocalImportPreviewGlTest, previewsAreNumberedAcrossDialogsAndAReplacedOneLeavesTheManager) {
  LocalImportDialog first;
  LocalImportDialog second;
  first.show(config());
  gl().renderFrame([&] { first.draw(); });
  choose(first, picture("a.png", 8));
  EXPECT_EQ(first.getPreviewTextureName(), "local_import_preview_1");
  second.show(config());
  choose(second, picture("b.png", 8));
  EXPECT_EQ(second.getPreviewTextureName(), "local_import_preview_2");
  second.cancel();
  EXPECT_FALSE(textureExists("local_import_preview_2")) << "a close releases the preview";

  choose(first, picture("c.png", 16));
  EXPECT_EQ(first.getPreviewTextureName(), "local_import_preview_3");
  EXPECT_FALSE(textureExists("local_import_preview_1"));
  EXPECT_TRUE(textureExists("local_import_preview_3"));
  first.cancel();
  EXPECT_FALSE(textureExists("local_import_preview_3"));
}

TEST_F(LocalImportPreviewGlTest, aPictureDeclaringAHugeSizeShowsNoImage) {
  // A real header that declares 20000 x 20000 pixels and carries none.
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(ImageResampler::encodePng(std::vector<std::uint8_t>(4, 255), 1, 1, png));
  const std::uint8_t side[4] = {0x00, 0x00, 0x4E, 0x20};
  std::copy(side, side + 4, png.begin() + 16);
  std::copy(side, side + 4, png.begin() + 20);
  const std::string path = (folder / "huge.png").string();
  ASSERT_TRUE(FileManager::writeBinaryFile(path, png));

  LocalImportDialog dialog;
  dialog.show(config());
  gl().renderFrame([&] { dialog.draw(); });
  choose(dialog, path);
  EXPECT_TRUE(dialog.getPreviewTextureName().empty());
  EXPECT_EQ(dialog.getPreviewTexture(), nullptr);
  gl().renderFrame([&] { dialog.draw(); });

  // The grey "No image" square is drawn.
  Ogre::RenderWindow& window = gl().window();
  Ogre::Image image(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
  window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), image.getPixelBox());
  int grey = 0;
  for (unsigned y = 0; y < window.getHeight(); ++y) {
    for (unsigned x = 0; x < window.getWidth(); ++x) {
      const Ogre::ColourValue colour = image.getColourAt(x, y, 0);
      if (std::abs(colour.r - 40.0f / 255) < 0.02f && std::abs(colour.g - 40.0f / 255) < 0.02f &&
          std::abs(colour.b - 40.0f / 255) < 0.02f) {
        ++grey;
      }
    }
  }
  EXPECT_GT(grey, 250 * 250);
}

}  // namespace
