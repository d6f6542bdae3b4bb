// The import dialog's and the model upload's picture previews under Xvfb, in a process of its own
// so that the preview numbering starts at 1. Files are chosen through the
// desktop's file dialogs, scripted by a fake.
#include "editor/assetlibrary/LocalImportDialog.h"
#include "editor/assetlibrary/ModelFilePicker.h"
#include "testing/FakeFileDialogs.h"
#include "testing/GlTestWindow.h"
#include "testing/TempDir.h"
#include "utils/desktop/FileDialogUtils.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/ImageResampler.h"

#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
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
  // The auto-sized popup settles in a few frames.
  for (int i = 0; i < 4; ++i) gl().renderFrame([&] { dialog.draw(); });

  // The grey "No image" square is drawn in the popup, at its full side.
  ImGuiWindow* popup = ImGui::FindWindowByName("PictureLocalImportModal");
  ASSERT_NE(popup, nullptr);
  ImVec2 low(1e9f, 1e9f);
  ImVec2 high(-1e9f, -1e9f);
  for (const ImDrawVert& vertex : popup->DrawList->VtxBuffer) {
    if (vertex.col != IM_COL32(40, 40, 40, 255)) continue;
    low = ImVec2(std::min(low.x, vertex.pos.x), std::min(low.y, vertex.pos.y));
    high = ImVec2(std::max(high.x, vertex.pos.x), std::max(high.y, vertex.pos.y));
  }
  EXPECT_EQ(high.x - low.x, 300.0f);
  EXPECT_EQ(high.y - low.y, 300.0f);
}

TEST_F(LocalImportPreviewGlTest, theModelUploadPreviewLeavesTheManagerOnEveryCloseAndRefusesHugePictures) {
  auto picker = std::make_unique<ModelFilePicker>();
  const auto draw = [&] { picker->drawCustomOverlays(); };
  const auto chooseThumb = [&](const std::string& path) {
    EXPECT_CALL(*dialogs, openFile(_, _, _, _)).WillOnce(Return(path));
    picker->browseForThumb();
    gl().renderFrame(draw);
  };
  picker->openUploadModal();
  gl().renderFrame(draw);
  chooseThumb(picture("a.png", 8));
  EXPECT_EQ(picker->getThumbPreviewTextureName(), "model_picker_thumb_preview_1");
  EXPECT_TRUE(textureExists("model_picker_thumb_preview_1"));

  // Escape closes the modal.
  ImGuiIO& io = ImGui::GetIO();
  io.KeyMap[ImGuiKey_Escape] = 256 + ImGuiKey_Escape;
  io.KeysDown[256 + ImGuiKey_Escape] = true;
  gl().renderFrame(draw);
  io.KeysDown[256 + ImGuiKey_Escape] = false;
  gl().renderFrame(draw);
  EXPECT_FALSE(picker->isUploadModalOpen());
  EXPECT_FALSE(textureExists("model_picker_thumb_preview_1"));

  picker->openUploadModal();
  gl().renderFrame(draw);
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(ImageResampler::encodePng(std::vector<std::uint8_t>(4, 255), 1, 1, png));
  const std::uint8_t side[4] = {0x00, 0x00, 0x4E, 0x20};
  std::copy(side, side + 4, png.begin() + 16);
  std::copy(side, side + 4, png.begin() + 20);
  const std::string huge = (folder / "huge.png").string();
  ASSERT_TRUE(FileManager::writeBinaryFile(huge, png));
  chooseThumb(huge);
  EXPECT_TRUE(picker->getThumbPreviewTextureName().empty()) << "declared 20000 x 20000";

  chooseThumb(picture("b.png", 8));
  const std::string shown = picker->getThumbPreviewTextureName();
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(textureExists(shown));
  picker.reset();
  EXPECT_FALSE(textureExists(shown)) << "a picker that goes takes its preview along";
}

}  // namespace
