/*
 * Checks the dialogs from the title and filters of a request to the record its callback gets. The
 * fixture puts a mock backend in place before each test, so most tests script the answer of
 * openFile or saveFile and compare what comes out. The last two go back to the desktop's own
 * backend and steer it through environment variables, with a temporary folder as the whole PATH.
 * Backend and listener are process-wide, so what a test sets must be reset before the next one.
 */
#include "utils/desktop/FileDialogUtils.h"

#include "utils/desktop/IFileDialogBackend.h"

#include "testing/DialogProgramStandIn.h"
#include "testing/FakeFileDialogs.h"
#include "testing/ProcessReads.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::_;
using ::testing::Return;

namespace {

// The backend slot shares ownership of the mock. Passing null in TearDown gives up that share, so
// the mock dies with the fixture and gMock checks its expectations within the test that set them.
class FileDialogUtilsTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
  TempDir folder;

  void SetUp() override { FileDialogUtils::setBackend(dialogs); }
  void TearDown() override { FileDialogUtils::setBackend(nullptr); }

  // Binary mode writes the content byte for byte, including a NUL inside it.
  std::string file(const std::string& name, const std::string& content) {
    const auto path = folder / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  // Runs a dialog and returns the records its callback got.
  static std::vector<FileData> collect(void (*dialog)(const FileDialogUtils::FileCallback&)) {
    // Collecting into a vector lets a test tell exactly one call from none or several.
    std::vector<FileData> records;
    dialog([&](const FileData& record) { records.push_back(record); });
    return records;
  }
};

}  // namespace

TEST_F(FileDialogUtilsTest, typedDialogsAskWithTheirFixedFilters) {
  struct Case {
    void (*dialog)(const FileDialogUtils::FileCallback&);
    std::string title;
    std::vector<std::string> patterns;
    std::string description;
  };
  const std::vector<Case> cases = {
      {&FileDialogUtils::openImageFile, "Select Image", {"*.png", "*.jpg", "*.jpeg", "*.gif"}, "Image files"},
      {&FileDialogUtils::openModelFile,
       "Select 3D Model",
       {"*.obj", "*.awd", "*.3ds", "*.md5mesh", "*.md5anim", "*.dae", "*.fbx", "*.blend", "*.mesh", "*.gltf", "*.glb"},
       "3D Model files"},
      {&FileDialogUtils::openSoundFile, "Select Sound", {"*.wav", "*.mp3", "*.ogg", "*.flac"}, "Sound files"},
  };
  for (const Case& c : cases) {
    // A request with another title, pattern list or description matches no expectation and fails
    // the test, so this line pins the fixed filters.
    EXPECT_CALL(*dialogs, openFile(c.title, "", c.patterns, c.description)).WillOnce(Return(std::nullopt));
    const auto records = collect(c.dialog);
    ASSERT_EQ(records.size(), 1u) << c.title << ": a cancelled dialog still calls back";
    EXPECT_TRUE(records[0].name.empty());
    EXPECT_TRUE(records[0].path.empty());
    EXPECT_TRUE(records[0].data.empty());
    EXPECT_TRUE(records[0].link);
  }
}

// A chosen file can be gigabytes: its receiver decides what to read of it.
TEST_F(FileDialogUtilsTest, typedDialogsHandOverTheChosenFileUnread) {
  // The explicit length of 6 keeps the NUL and the byte after it; built from the plain literal,
  // the string would end after four bytes.
  const std::string path = file("tree.png", std::string("\x89PNG\0\x01", 6));
  // Grows the file to 2 << 30 bytes, that is 2 GiB, so reading it whole could not stay under the
  // limit checked below.
  std::filesystem::resize_file(path, std::uintmax_t{2} << 30);
  for (const auto dialog : {&FileDialogUtils::openImageFile, &FileDialogUtils::openModelFile,
                            &FileDialogUtils::openSoundFile}) {
    // gMock tries the newest matching expectation first, so those used up in earlier rounds do not
    // get in the way.
    EXPECT_CALL(*dialogs, openFile(_, _, _, _)).WillOnce(Return(path));
    const std::uint64_t before = processBytesRead();
    const auto records = collect(dialog);
    // 64 << 10 is 65536 bytes: room for small unrelated reads between the two measurements, yet a
    // tiny fraction of the file.
    EXPECT_LT(processBytesRead() - before, std::uint64_t{64} << 10);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "tree.png");
    EXPECT_EQ(records[0].path, path);
    EXPECT_TRUE(records[0].data.empty());
    EXPECT_TRUE(records[0].thumbnailPath.empty());
    EXPECT_TRUE(records[0].link);
  }
}

TEST_F(FileDialogUtilsTest, unreadableOrEmptyChoiceKeepsNameAndPathWithoutBytes) {
  // Three choices with nothing to read: a file of zero bytes, a path where no file exists, and a
  // folder with a trailing slash. The dialog treats them alike because it works on the path text
  // alone.
  for (const std::string& path : {file("empty.wav", ""), (folder / "missing.wav").string(), folder.path().string() + "/"}) {
    EXPECT_CALL(*dialogs, openFile(_, _, _, _)).WillOnce(Return(path));
    const auto records = collect(&FileDialogUtils::openSoundFile);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].path, path);
    // A path that ends in a slash has no last component, so its name is empty although the path is
    // not. That makes the path, not the name, the sign that something was chosen.
    EXPECT_EQ(records[0].name, path.back() == '/' ? "" : path.substr(path.rfind('/') + 1));
    EXPECT_TRUE(records[0].data.empty()) << path;
  }
}

TEST_F(FileDialogUtilsTest, anyFileGivesNameAndPathWithoutReading) {
  // The backslash row must give "ship.fbx" on every platform, since both separators count wherever
  // the code runs. The last row has no separator and is its own name.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/home/user/models/ship.obj", "ship.obj"},
      {"C:\\Users\\me\\ship.fbx", "ship.fbx"},
      {"/home/user/models/", ""},
      {"ship.obj", "ship.obj"},
  };
  for (const auto& [path, name] : cases) {
    EXPECT_CALL(*dialogs, openFile("Import", "", std::vector<std::string>{"*.obj", "*.fbx"}, "Models"))
        .WillOnce(Return(path));
    std::vector<FileData> records;
    FileDialogUtils::openAnyFile("Import", {"*.obj", "*.fbx"}, "Models",
                                 [&](const FileData& record) { records.push_back(record); });
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].path, path);
    EXPECT_EQ(records[0].name, name);
    EXPECT_TRUE(records[0].data.empty());
    EXPECT_TRUE(records[0].link);
  }
}

TEST_F(FileDialogUtilsTest, anyFileWithoutFiltersAndCancelled) {
  // An empty pattern list and description must reach the backend unchanged, with no default filter
  // put in their place.
  EXPECT_CALL(*dialogs, openFile("Pick", "", std::vector<std::string>{}, "")).WillOnce(Return(std::nullopt));
  std::vector<FileData> records;
  FileDialogUtils::openAnyFile("Pick", {}, "", [&](const FileData& record) { records.push_back(record); });
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records[0].path.empty());
  EXPECT_TRUE(records[0].name.empty());
}

TEST_F(FileDialogUtilsTest, saveDeliversTheChosenPathOrEmptyWhenCancelled) {
  // The two actions are used in order: the first request gets a path, the second a cancel. A third
  // request would fail the test.
  EXPECT_CALL(*dialogs, saveFile("Export", "/home/user/game.zip", std::vector<std::string>{"*.zip"}, "Archives"))
      .WillOnce(Return("/home/user/out.zip"))
      .WillOnce(Return(std::nullopt));
  std::vector<std::string> paths;
  for (int i = 0; i < 2; ++i) {
    FileDialogUtils::saveFile("Export", "/home/user/game.zip", {"*.zip"}, "Archives",
                              [&](const std::string& path) { paths.push_back(path); });
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"/home/user/out.zip", ""}));
}

// The desktop's own dialogs with no dialog program on PATH: the listener
// set by the program hears why, before the caller's callback gets the
// cancelled choice, and one set later replaces it.
TEST_F(FileDialogUtilsTest, theDesktopsDialogsTellTheListenerWhenNoneCanBeShown) {
  // Undoes the fixture's mock, so the first request below builds the desktop's dialogs.
  FileDialogUtils::setBackend(nullptr);
  // The folder is still empty, so a search along PATH finds no dialog program at all.
  ScopedEnv path("PATH", folder.path().string());
  std::vector<std::string> events;
  // The second round reuses the backend built in the first. Hearing "second" there shows that the
  // listener is looked up at each failure and not fixed when the backend is made.
  for (const char* listener : {"first", "second"}) {
    FileDialogUtils::setUnavailableListener(
        [&, listener](const std::string& sentence) { events.push_back(listener + (": " + sentence)); });
    FileDialogUtils::openSoundFile([&](const FileData& record) {
      events.push_back(record.path.empty() ? "cancelled" : record.path);
    });
  }
  // Unsetting the listener also drops the lambda that refers to the local events vector, which
  // must not outlive this test. The save that follows adds just "saved ", because its callback
  // still runs with an empty path.
  FileDialogUtils::setUnavailableListener({});
  FileDialogUtils::saveFile("Save", "", {}, "", [&](const std::string& chosen) { events.push_back("saved " + chosen); });
  const std::string sentence =
      "No file can be chosen: the file dialog program zenity is not installed (kdialog would also do). Install "
      "zenity, for example with \"sudo apt install zenity\", then try again.";
  EXPECT_EQ(events, (std::vector<std::string>{"first: " + sentence, "cancelled", "second: " + sentence, "cancelled",
                                              "saved "}));
}

// The typed dialogs on the desktop's own backend: zenity (a stand-in on
// PATH) gets each one's filter in every letter case, so a file named in
// capitals is listed, and the chosen one is handed over by name and path.
TEST_F(FileDialogUtilsTest, theTypedDialogsFiltersReachZenityInEveryLetterCase) {
  FileDialogUtils::setBackend(nullptr);
  installDialogStandIn(folder.path(), "zenity");
  ScopedEnv path("PATH", folder.path().string());
  // Names the file that the check below reads the program's arguments back from. The environment
  // has to be set before a dialog starts, because a child process gets its copy at launch.
  ScopedEnv argsEnv("ZRV_FAKE_ARGS", (folder / "args").string());
  ScopedEnv exitEnv("ZRV_FAKE_EXIT", "0");
  struct Case {
    void (*dialog)(const FileDialogUtils::FileCallback&);
    std::string chosen;
    std::string filter;
  };
  // Each letter becomes a bracket pair while dots and digits stay as they are, so "*.mp3" is
  // expected as "*.[mM][pP]3". The chosen names mix cases to show that they come back unchanged.
  const std::vector<Case> cases = {
      {&FileDialogUtils::openImageFile, "/home/user/TREE.PNG",
       "--file-filter=Image files | *.[pP][nN][gG] *.[jJ][pP][gG] *.[jJ][pP][eE][gG] *.[gG][iI][fF]"},
      {&FileDialogUtils::openModelFile, "/home/user/BOX.GLB",
       "--file-filter=3D Model files | *.[oO][bB][jJ] *.[aA][wW][dD] *.3[dD][sS] *.[mM][dD]5[mM][eE][sS][hH] "
       "*.[mM][dD]5[aA][nN][iI][mM] *.[dD][aA][eE] *.[fF][bB][xX] *.[bB][lL][eE][nN][dD] *.[mM][eE][sS][hH] "
       "*.[gG][lL][tT][fF] *.[gG][lL][bB]"},
      {&FileDialogUtils::openSoundFile, "/home/user/Beep.Wav",
       "--file-filter=Sound files | *.[wW][aA][vV] *.[mM][pP]3 *.[oO][gG][gG] *.[fF][lL][aA][cC]"},
  };
  for (const Case& c : cases) {
    ScopedEnv choiceEnv("ZRV_FAKE_CHOICE", c.chosen);
    const auto records = collect(c.dialog);
    // The filter is expected as the last argument, so a new argument placed after it would break
    // this check.
    EXPECT_EQ(dialogStandInArguments(folder / "args").back(), c.filter);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].path, c.chosen);
    EXPECT_EQ(records[0].name, c.chosen.substr(c.chosen.rfind('/') + 1));
  }
}
