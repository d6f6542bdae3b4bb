// The model open dialog as a user meets it: real zenity on the test's X
// server, started by FileDialogUtils, answered with real keys.

#include "utils/desktop/FileDialogUtils.h"

#include "testing/FileText.h"
#include "testing/FramesUntil.h"
#include "testing/OpenWatch.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "testing/XTestInput.h"
#include "testing/XWindowProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr const char* kModelDialogTitle = "Select 3D Model";

// Ends what this process started and still runs (a dialog program whose
// window never came), so that a failed wait ends the test instead of
// leaving it to CTest's time-out.
void endDialogPrograms() {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // The parent follows the state, after the command name's ")".
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(line.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    if (fields >> state >> parent && parent == ::getpid()) ::kill(std::stoi(name), SIGTERM);
  }
}

// Whether the file list shows a selected row: GTK's chooser selects the
// first file once it is listed, in its theme's blue. The column at two
// thirds of the width lies in the list, right of the places.
bool showsSelectedFileRow(XWindowProbe& probe, XWindowProbe::WindowId window) {
  int width = 0;
  int height = 0;
  if (!probe.size(window, width, height)) return false;
  for (int y = 0; y < height; y += 3) {
    const auto pixel = probe.pixel(window, width * 2 / 3, y);
    if (pixel && (*pixel)[2] >= 180 && (*pixel)[2] - (*pixel)[0] >= 100) return true;
  }
  return false;
}

class DesktopFileDialogsGlTest : public ::testing::Test {
 protected:
  // GTK's chooser opens on the recently used files unless the user's
  // settings say the current folder; this user's do, in GLib's settings
  // file of the fresh home.
  ScopedEnv settings{"GSETTINGS_BACKEND", "keyfile"};

  void SetUp() override {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    writeFileText(fs::path(config) / "glib-2.0" / "settings" / "keyfile",
                  "[org/gtk/settings/file-chooser]\nstartup-mode='cwd'\n");
  }

  // Opens the model dialog on `folder`, made to hold `files` (the program's
  // working folder, where the chooser starts), and on a thread of its own
  // acts as the user: once the dialog shows, Home and Return, which choose
  // the first listed file. `listed` says whether a file is listed; without
  // one the same keys leave the dialog up and Escape cancels it. Returns
  // what the dialog's callback got; `problem` says what did not come.
  static std::vector<FileData> chooseFirstListed(const fs::path& folder, const std::vector<std::string>& files,
                                                 bool listed, std::string& problem) {
    for (const std::string& name : files) writeFileText(folder / name, "");
    OpenWatch reads(folder);
    std::atomic<bool> ended{false};
    std::thread user([&] { problem = actAsTheUser(reads, listed, ended); });
    std::vector<FileData> records;
    const fs::path started = fs::current_path();
    fs::current_path(folder);
    FileDialogUtils::openModelFile([&](const FileData& record) { records.push_back(record); });
    fs::current_path(started);
    ended = true;
    user.join();
    return records;
  }

 private:
  static std::string actAsTheUser(OpenWatch& reads, bool listed, const std::atomic<bool>& ended) {
    // Without a display the dialog program cannot show either, and ends.
    XWindowProbe probe;
    if (!probe.open()) return "no X display";
    XWindowProbe::WindowId window = 0;
    const bool shown = waitUntil(
        [&] {
          for (const XWindowProbe::Found& found : probe.windowsTitled(kModelDialogTitle)) {
            if (probe.viewable(found.window)) window = found.window;
          }
          return window != 0 || ended;
        },
        60s);
    if (window == 0) {
      if (!shown) endDialogPrograms();
      return std::string("no window titled \"") + kModelDialogTitle + "\" was shown" +
             (shown ? " before the dialog ended" : " within 60 s");
    }
    XTestInput input;
    if (!input.open()) {
      endDialogPrograms();
      return "the X display has no XTest";
    }
    const auto hasEnded = [&] { return ended.load(); };
    input.target(window);
    std::string problem;
    if (!waitUntil([&] { return input.targetFocused(); }, 10s)) {
      problem = "the dialog's window never had the keyboard";
    } else if (listed && !waitUntil([&] { return showsSelectedFileRow(probe, window); }, 30s)) {
      problem = "the dialog listed no file within 30 s";
    } else if (!listed && !waitUntil([&] { return reads.closedAfterReading().count(".") > 0; }, 30s)) {
      problem = "the dialog did not read its folder within 30 s";
    } else if (listed) {
      input.tap("Home");
      input.tap("Return");
      if (waitUntil(hasEnded, 30s)) return "";
      problem = "Return did not end the dialog";
    } else {
      input.tap("Home");
      input.tap("Return");
      // A Return that chose would end the dialog a moment after GTK handled
      // it (a button activated by a key stays pressed for 250 ms before it
      // acts), so nothing may end it for a while before the Escape.
      if (!probe.answersPing(window, 30s)) {
        problem = "the dialog did not answer after the keys";
      } else if (waitUntil(hasEnded, 2s)) {
        return "Home and Return ended the dialog with no file listed";
      }
    }
    input.tap("Escape");
    if (!waitUntil(hasEnded, 30s)) {
      endDialogPrograms();
      if (problem.empty()) problem = "Escape did not end the dialog";
    }
    return problem;
  }
};

}  // namespace

// GTK's filter globs are case-sensitive: before the filters took every letter
// case, a folder holding only BOX.GLB showed an empty list and nothing could
// be chosen.
TEST_F(DesktopFileDialogsGlTest, aModelNamedInCapitalsIsListedAndChosenWithTheKeys) {
  for (const std::string name : {"BOX.GLB", "CRATE.OBJ"}) {
    const TempDir folder;
    std::string problem;
    const std::vector<FileData> records = chooseFirstListed(folder.path(), {name}, true, problem);
    EXPECT_EQ(problem, "") << name;
    ASSERT_EQ(records.size(), 1u) << name;
    EXPECT_EQ(records[0].name, name);
    EXPECT_EQ(fs::path(records[0].path), folder / name);
  }
}

TEST_F(DesktopFileDialogsGlTest, withoutAModelTheSameKeysChooseNothingAndEscapeCancels) {
  const TempDir folder;
  std::string problem;
  const std::vector<FileData> records = chooseFirstListed(folder.path(), {"NOTES.TXT", "BOX.GLB.TXT"}, false, problem);
  EXPECT_EQ(problem, "");
  ASSERT_EQ(records.size(), 1u) << "a cancelled dialog still calls back";
  EXPECT_TRUE(records[0].path.empty()) << records[0].path;
  EXPECT_TRUE(records[0].name.empty());
}
