// The import dialog's and the model upload's picture previews under Xvfb, in a process of its own
// so that the preview numbering starts at 1, and the checks of a chosen file
// before it is read. Files are chosen through the desktop's file dialogs,
// scripted by a fake; controls are found through the UI item recorder.
#include "editor/assetlibrary/AssetCatalog.h"
#include "editor/assetlibrary/LocalImportDialog.h"
#include "editor/assetlibrary/ModelFilePicker.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "testing/FakeFileDialogs.h"
#include "testing/FramesUntil.h"
#include "testing/GlTestWindow.h"
#include "testing/PeakMemory.h"
#include "testing/ProcessReads.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "utils/desktop/FileDialogUtils.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/ImageResampler.h"
#include "utils/storage/LocalStorage.h"

#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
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
    tracker.arm();
  }
  void TearDown() override {
    tracker.arm();
    tracker.armed = false;
    FileDialogUtils::setBackend(nullptr);
    window_.reset();
  }
  GlTestWindow& gl() { return *window_; }

  static LocalImportConfig config() {
    LocalImportConfig made;
    made.title = "Import local Picture";
    made.popupId = "PictureLocalImportModal";
    made.primaryLabel = "Picture";
    made.primaryButtonLabel = "Choose Picture";
    made.pickPrimary = [](const LocalImportConfig::Receiver& receive) { FileDialogUtils::openImageFile(receive); };
    made.previewSource = 1;
    return made;
  }
  // A picture file of one colour.
  std::string picture(const std::string& name, int side, std::array<std::uint8_t, 4> colour = {200, 200, 200, 200}) {
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < side * side; ++i) rgba.insert(rgba.end(), colour.begin(), colour.end());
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
  // Zeros of `megabytes` MB that take no room on disk.
  std::string sparseZeros(const std::string& name, std::uintmax_t megabytes) {
    const std::filesystem::path path = folder / name;
    EXPECT_TRUE(FileManager::writeBinaryFile(path.string(), {}));
    std::filesystem::resize_file(path, megabytes << 20);
    return path.string();
  }
  // A real header that declares 20000 x 20000 pixels and carries none.
  std::string hugeHeader(const std::string& name) {
    std::vector<std::uint8_t> png;
    EXPECT_TRUE(ImageResampler::encodePng(std::vector<std::uint8_t>(4, 255), 1, 1, png));
    const std::uint8_t side[4] = {0x00, 0x00, 0x4E, 0x20};
    std::copy(side, side + 4, png.begin() + 16);
    std::copy(side, side + 4, png.begin() + 20);
    const std::string path = (folder / name).string();
    EXPECT_TRUE(FileManager::writeBinaryFile(path, png));
    return path;
  }
  ZrvImguiUiTracker::UiTarget target(const std::string& label) { return tracker.findTarget(label, 0, false, false); }
  // A click on the control drawn under `label`: ImGui's mouse moves onto it,
  // presses for a frame and lets go the next.
  void click(const std::string& label, const std::function<void()>& draw) {
    const ZrvImguiUiTracker::UiTarget found = target(label);
    ASSERT_TRUE(found.found && found.visible) << label;
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = found.center;
    io.MouseDown[0] = true;
    gl().renderFrame(draw);
    io.MouseDown[0] = false;
    gl().renderFrame(draw);
  }
  // The text the popup `name` drew last frame, without spaces.
  static std::string popupText(const char* name) { return drawnText(ImGui::FindWindowByName(name)); }
  static std::string squeezed(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
  }
  // The middle of the first child region of the popup `name` (the preview).
  static std::optional<ImVec2> previewCentre(const char* name) {
    ImGuiWindow* popup = ImGui::FindWindowByName(name);
    for (ImGuiWindow* window : GImGui->Windows) {
      if (popup && window->Active && window->ParentWindow == popup && (window->Flags & ImGuiWindowFlags_ChildWindow)) {
        return ImVec2(window->Pos.x + window->Size.x / 2, window->Pos.y + window->Size.y / 2);
      }
    }
    return std::nullopt;
  }
  // Runs `step` and what it reads and grows the process by at its peak.
  struct Cost {
    std::uint64_t bytesRead = 0;
    std::size_t peakGrowth = 0;
  };
  static Cost costOf(const std::function<void()>& step) {
    EXPECT_TRUE(PeakMemory::reset());
    const std::size_t before = PeakMemory::currentBytes();
    const std::uint64_t read = processBytesRead();
    step();
    Cost cost;
    cost.bytesRead = processBytesRead() - read;
    const std::size_t peak = PeakMemory::peakBytes();
    cost.peakGrowth = peak > before ? peak - before : 0;
    return cost;
  }
  static bool textureExists(const std::string& name) {
    return static_cast<bool>(Ogre::TextureManager::getSingleton().getResourceByName(
        name, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME));
  }

  std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
  TempDir folder;
  // Imports land in a home of the test's own.
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv configEnv{"XDG_CONFIG_HOME", (home / ".config").string()};
  ScopedEnv documentsEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
  std::unique_ptr<GlTestWindow> window_;
};

constexpr std::uint64_t kSmallRead = std::uint64_t{256} << 10;
constexpr std::size_t kSmallGrowth = std::size_t{16} << 20;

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
  const std::string path = hugeHeader("huge.png");
  LocalImportDialog dialog;
  dialog.show(config());
  gl().renderFrame([&] { dialog.draw(); });
  choose(dialog, path);
  EXPECT_TRUE(dialog.getPreviewTextureName().empty());
  EXPECT_EQ(dialog.getPreviewTexture(), nullptr);
  // The auto-sized popup settles in a few frames.
  for (int i = 0; i < 4; ++i) gl().renderFrame([&] { dialog.draw(); });

  // The grey "No image" square is drawn in the popup, at its full side.
  ImGuiWindow* popup = ImGui::FindWindowByName("###PictureLocalImportModal");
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
  chooseThumb(hugeHeader("huge.png"));
  EXPECT_TRUE(picker->getThumbPreviewTextureName().empty()) << "declared 20000 x 20000";

  chooseThumb(picture("b.png", 8));
  const std::string shown = picker->getThumbPreviewTextureName();
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(textureExists(shown));
  picker.reset();
  EXPECT_FALSE(textureExists(shown)) << "a picker that goes takes its preview along";
}

}  // namespace

namespace {

// A chosen picture is read no further than its checks go: one that is no
// picture by its first bytes, one over the import limit and one past the
// picture size cap are each refused with the reason drawn in the dialog and
// Import disabled; a real picture previews and imports.
TEST_F(LocalImportPreviewGlTest, aFileThatIsNoUsablePictureIsRefusedUnreadAndARealOneImports) {
  const std::shared_ptr<AssetCatalog> textures = std::make_shared<AssetCatalog>(AssetCatalog::texturesConfig());
  LocalImportConfig made = config();
  made.onConfirm = [&](const FileData& file) { textures->importLocalAsset(file); };
  LocalImportDialog dialog;
  const auto draw = [&] { dialog.draw(); };
  // The first frame gives ImGui the window's size, which the modal centres in.
  gl().renderFrame();
  dialog.show(std::move(made));
  gl().renderFrame(draw);

  const struct {
    std::string path;
    std::string reason;
  } refused[] = {
      {sparseZeros("big.png", 200), "Over the 100 MB import limit (200.0 MB)"},
      {sparseZeros("zeros.png", 50), "Not a PNG, JPEG, GIF, BMP or TGA picture"},
      {hugeHeader("huge.png"), "20000 x 20000 pixels: over the limit of 16384 a side and 67108864 in all"},
  };
  for (const auto& each : refused) {
    const Cost cost = costOf([&] { choose(dialog, each.path); });
    const std::string name = std::filesystem::path(each.path).filename().string();
    RecordProperty(name + "_bytesRead", std::to_string(cost.bytesRead));
    RecordProperty(name + "_peakGrowth", std::to_string(cost.peakGrowth));
    EXPECT_LT(cost.bytesRead, kSmallRead) << name;
    EXPECT_LT(cost.peakGrowth, kSmallGrowth) << name;
    EXPECT_EQ(dialog.getPrimaryRefusal(), each.reason);
    EXPECT_NE(popupText("###PictureLocalImportModal").find(squeezed(each.reason)), std::string::npos)
        << popupText("###PictureLocalImportModal");
    EXPECT_EQ(dialog.getPreviewTexture(), nullptr) << name;
    const ZrvImguiUiTracker::UiTarget import = target("Import");
    ASSERT_TRUE(import.found && import.visible);
    EXPECT_FALSE(import.enabled) << name;
  }

  // The picture is drawn in the preview square, and Import copies it.
  const std::string tree = picture("tree.png", 32, {220, 60, 30, 255});
  choose(dialog, tree);
  EXPECT_EQ(dialog.getPrimaryRefusal(), "");
  ASSERT_NE(dialog.getPreviewTexture(), nullptr);
  EXPECT_EQ(popupText("###PictureLocalImportModal").find("Over"), std::string::npos) << "the last reason is gone";
  const auto showsThePicture = [&] {
    const std::optional<ImVec2> centre = previewCentre("###PictureLocalImportModal");
    if (!centre) return false;
    const Ogre::ColourValue shown =
        gl().pixel(static_cast<unsigned>(centre->x), static_cast<unsigned>(centre->y));
    return std::abs(shown.r - 220 / 255.0f) < 0.03f && std::abs(shown.g - 60 / 255.0f) < 0.03f &&
           std::abs(shown.b - 30 / 255.0f) < 0.03f;
  };
  ASSERT_TRUE(framesUntil([&] { gl().renderFrame(draw); }, showsThePicture, std::chrono::seconds(10)));
  EXPECT_TRUE(target("Import").enabled);
  click("Import", draw);
  EXPECT_FALSE(dialog.isShowing());
  std::vector<std::uint8_t> stored;
  ASSERT_TRUE(LocalStorage::readLocalAsset("textures", "tree.png", stored));
  std::vector<std::uint8_t> original;
  ASSERT_TRUE(FileManager::readBinaryFile(tree, original));
  EXPECT_EQ(stored, original);
}

// The model upload's thumbnail is checked the same way before it is read.
TEST_F(LocalImportPreviewGlTest, theModelUploadRefusesAThumbnailThatIsNoPictureWithoutReadingIt) {
  auto picker = std::make_unique<ModelFilePicker>();
  const auto draw = [&] { picker->drawCustomOverlays(); };
  gl().renderFrame();
  picker->openUploadModal();
  gl().renderFrame(draw);
  const std::string model = (folder / "car.obj").string();
  ASSERT_TRUE(FileManager::writeBinaryFile(model, {'v', ' ', '0'}));
  EXPECT_CALL(*dialogs, openFile(_, _, _, _)).WillOnce(Return(model));
  picker->browseForModel();
  const auto chooseThumb = [&](const std::string& path) {
    EXPECT_CALL(*dialogs, openFile(_, _, _, _)).WillOnce(Return(path));
    picker->browseForThumb();
    gl().renderFrame(draw);
  };
  chooseThumb(picture("a.png", 8));
  ASSERT_FALSE(picker->getThumbPreviewTextureName().empty());
  EXPECT_TRUE(target("Upload").enabled);

  const std::string big = sparseZeros("big.png", 200);
  const Cost cost = costOf([&] { chooseThumb(big); });
  RecordProperty("bytesRead", std::to_string(cost.bytesRead));
  RecordProperty("peakGrowth", std::to_string(cost.peakGrowth));
  EXPECT_LT(cost.bytesRead, kSmallRead);
  EXPECT_LT(cost.peakGrowth, kSmallGrowth);
  const std::string reason = "Over the 100 MB import limit (200.0 MB)";
  EXPECT_EQ(picker->getThumbRefusal(), reason);
  EXPECT_NE(popupText("##ModelServerUpload").find(squeezed(reason)), std::string::npos)
      << popupText("##ModelServerUpload");
  EXPECT_TRUE(picker->getThumbPreviewTextureName().empty()) << "the earlier thumbnail went";
  EXPECT_FALSE(target("Upload").enabled);
}

}  // namespace
