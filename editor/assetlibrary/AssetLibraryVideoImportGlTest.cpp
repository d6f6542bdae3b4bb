// Videos brought into the local store through the asset library's import
// dialog, every click the real mouse's: a video imports, and a file that
// only bears a video's name is refused with its line, the user's file left
// as it was.
#include "editor/assetlibrary/ModelImportGlFixture.h"

#include <filesystem>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

constexpr const char* kImportDialog = "###AssetLibraryLocalImport";
constexpr const char* kNoVideo = "Not an MP4, MOV, WebM, MKV, AVI, FLV, WMV, MPEG, MPEG-TS or Ogg video";

class EditorVideoImportGlTest : public EditorModelImportGlTest, public ::testing::WithParamInterface<WindowSize> {
 protected:
  int windowWidth() const override { return GetParam().width; }
  int windowHeight() const override { return GetParam().height; }

  static fs::path videos() { return LocalStorage::getAssetsPath("videos"); }
  // The dialog opened from the library's Local videos and `file` chosen in it.
  void choose(const fs::path& file) {
    ASSERT_NO_FATAL_FAILURE(realClickLabel("Import local Video..."));
    chooseNext(file);
    ASSERT_NO_FATAL_FAILURE(realClickIn(kImportDialog, "Choose Video"));
  }
};

TEST_P(EditorVideoImportGlTest, aVideoImportsAndATextNamedAviIsRefusedWithItsLine) {
  // Videos are kept on this machine only: the library shows them at once.
  for (const char* label : {"Asset Library", "Videos"}) ASSERT_NO_FATAL_FAILURE(realClickLabel(label));

  const fs::path notes = downloaded("notes", {{"notes.avi", "These are my holiday notes, not a film.\n"}});
  const auto before = folderSnapshot(notes);
  ASSERT_NO_FATAL_FAILURE(choose(notes / "notes.avi"));
  EXPECT_TRUE(dialogShows(kImportDialog, kNoVideo)) << windowText(kImportDialog);
  ASSERT_NO_FATAL_FAILURE(expectRefusedThenCancel());
  EXPECT_FALSE(fs::exists(fs::symlink_status(videos() / "notes.avi"))) << "nothing is stored";
  EXPECT_FALSE(drawnThisFrame("notes.avi")) << "nor listed";
  EXPECT_EQ(folderSnapshot(notes), before) << "the user's folder changed";
  EXPECT_EQ(errorShown(), "");

  const fs::path clip = downloaded("clip", {{"clip.avi", std::string("RIFF\x10\0\0\0AVI LIST", 16)}});
  ASSERT_NO_FATAL_FAILURE(choose(clip / "clip.avi"));
  EXPECT_TRUE(dialogShows(kImportDialog, "Video: clip.avi")) << windowText(kImportDialog);
  EXPECT_EQ(refusalRedIn(kImportDialog), 0) << "a video is not refused";
  ASSERT_NO_FATAL_FAILURE(realClickIn(kImportDialog, "Import"));
  EXPECT_TRUE(toastShows("Imported!")) << toastText();
  EXPECT_TRUE(framesUntil([this] { return drawnThisFrame("clip.avi"); })) << "the video's cell";
  EXPECT_TRUE(fs::exists(videos() / "clip.avi"));
  EXPECT_EQ(errorShown(), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, EditorVideoImportGlTest,
                         ::testing::Values(WindowSize{1280, 720}, WindowSize{1920, 1080}),
                         [](const ::testing::TestParamInfo<WindowSize>& size) {
                           return std::to_string(size.param.width) + "x" + std::to_string(size.param.height);
                         });

}  // namespace
