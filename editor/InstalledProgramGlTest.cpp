// The editor and the player as installed: started from a copy of their
// folder (the programs, their libraries, plugins.cfg, resources.cfg and the
// media folder) under the test's X server, by a user whose folders cannot
// be made, from a broken install, and stopped in the middle of their start.
#include "testing/FramesUntil.h"
#include "testing/OtherUser.h"
#include "testing/SpawnedProgram.h"
#include "testing/StubHttpServer.h"
#include "testing/TempDir.h"
#include "testing/XWindowProbe.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

struct Program {
  const char* name;
  const char* path;
  const char* title;
  std::vector<std::string> args;
};

const Program kPrograms[] = {
    {"editor", ZRV_EDITOR, "Zorvane3D", {}},
    {"player", ZRV_PLAYER, "ZrvPlayer", {"Zorvane3DPlayer://play?pid=03abcxyz42"}},
};

// A start that fails is reported within this; a window and its frames come
// within the programs' usual limit on a loaded machine.
constexpr std::chrono::milliseconds kFailLimit = 15s;
constexpr std::chrono::milliseconds kStartLimit = 90s;
constexpr std::chrono::milliseconds kStopLimit = 5s;

std::string readWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every file below `folder` with its bytes.
std::map<std::string, std::string> filesBelow(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::error_code ec;
    const std::string name = fs::relative(entry.path(), folder).string();
    if (entry.is_symlink(ec)) {
      files[name] = "link";
    } else if (entry.is_regular_file(ec)) {
      files[name] = fs::file_size(entry.path()) > (1u << 20) ? std::to_string(fs::file_size(entry.path()))
                                                             : readWhole(entry.path());
    } else if (entry.is_directory(ec)) {
      files[name + "/"] = "";
    }
  }
  return files;
}

// Whoever may enter it: the programs run as another user in some cases.
void openToAll(const fs::path& path) { ::chmod(path.c_str(), 0755); }

class InstalledProgramTest : public ::testing::TestWithParam<Program> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.open()) << "no X display";
    openToAll(base.path());
  }

  // The program's folder as installed, with a notes file of the user's:
  // the programs and libraries linked, their data files copied.
  fs::path installedCopy(const std::string& name) {
    const fs::path bin = fs::path(GetParam().path).parent_path();
    const fs::path copy = base / name / "bin";
    fs::create_directories(copy);
    openToAll(copy.parent_path());
    openToAll(copy);
    for (const auto& entry : fs::directory_iterator(bin)) {
      const std::string file = entry.path().filename().string();
      const bool library = file.rfind("libZ", 0) == 0 && entry.path().extension() == ".so";
      if (library || file == fs::path(GetParam().path).filename()) fs::create_hard_link(entry.path(), copy / file);
    }
    for (const char* file : {"plugins.cfg", "resources.cfg"}) fs::copy_file(bin / file, copy / file);
    fs::copy(bin / "media", copy / "media", fs::copy_options::recursive);
    std::ofstream(copy / "my notes.txt") << "the user's notes, kept beside the program";
    return copy;
  }

  // The user's environment: the service at the stand-in; HOME and the XDG
  // folders as given.
  std::vector<std::string> environment(const std::vector<std::string>& folders) const {
    std::vector<std::string> values = {"ZRV_API_URL=" + service.baseUrl(), "ALSOFT_DRIVERS=null"};
    values.insert(values.end(), folders.begin(), folders.end());
    return values;
  }

  // A home of its own, for runs that are not about the folders.
  std::vector<std::string> ownHome(const std::string& name) {
    const fs::path home = base / name / "home";
    fs::create_directories(home);
    return {"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
            "XDG_CONFIG_HOME=" + (home / "config").string(), "XDG_CACHE_HOME=" + (home / "cache").string(),
            "XDG_RUNTIME_DIR="};
  }

  // Started from the copy's folder as the user would, as the other user
  // when `otherUser` (setpriv keeps the process id, the window's).
  std::unique_ptr<SpawnedProgram> start(const fs::path& copy, const std::vector<std::string>& folders,
                                        const std::string& name, bool otherUser = false) {
    const std::string program = (copy / fs::path(GetParam().path).filename()).string();
    std::vector<std::string> args = GetParam().args;
    if (!otherUser) return std::make_unique<SpawnedProgram>(program, args, environment(folders), base / (name + ".err"));
    const std::string id = std::to_string(kOtherUser);
    args.insert(args.begin(), {"--reuid=" + id, "--regid=" + id, "--clear-groups", "--", program});
    return std::make_unique<SpawnedProgram>("/usr/bin/setpriv", args, environment(folders), base / (name + ".err"));
  }

  TempDir base;
  StubHttpServer service;
  XWindowProbe x;
};

}  // namespace

// A user whose data folder cannot be made loses nothing of the program's
// folder, the program's working folder: the programs run without what
// needs the data folder and say so once.
TEST_P(InstalledProgramTest, withoutItsDataFolderTheProgramRunsAndItsFolderKeepsEveryFile) {
  struct Case {
    std::string name;
    std::vector<std::string> folders;
    bool otherUser;
  };
  std::vector<Case> cases;
  // A home that is a plain file: nothing below it can be made.
  const fs::path homeFile = base / "home-file";
  std::ofstream(homeFile) << "a file where the home folder should be";
  cases.push_back({"homeFile",
                   {"HOME=" + homeFile.string(), "XDG_DATA_HOME=" + (homeFile / "data").string(),
                    "XDG_CONFIG_HOME=" + (homeFile / "config").string(),
                    "XDG_CACHE_HOME=" + (homeFile / "cache").string(), "XDG_RUNTIME_DIR="},
                   false});
  // A data folder the user may not write to; root may write anywhere, so
  // the program then runs as another user.
  const fs::path home = base / "home";
  const fs::path readOnly = base / "read-only-data";
  fs::create_directories(home);
  fs::create_directories(readOnly);
  ::chmod(readOnly.c_str(), 0555);
  const bool otherUser = canBecomeOtherUser();
  if (otherUser) ASSERT_EQ(::chown(home.c_str(), kOtherUser, kOtherUser), 0);
  cases.push_back({"readOnlyData",
                   {"HOME=" + home.string(), "XDG_DATA_HOME=" + readOnly.string(),
                    "XDG_CONFIG_HOME=" + (home / "config").string(), "XDG_CACHE_HOME=" + (home / "cache").string(),
                    "XDG_RUNTIME_DIR="},
                   otherUser});

  struct Run {
    fs::path copy;
    std::map<std::string, std::string> before;
    std::unique_ptr<SpawnedProgram> program;
  };
  std::vector<Run> runs;
  for (const Case& c : cases) {
    Run run;
    run.copy = installedCopy(c.name);
    run.before = filesBelow(run.copy);
    run.program = start(run.copy, c.folders, c.name, c.otherUser);
    runs.push_back(std::move(run));
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_TRUE(x.waitForWindow(runs[i].program->pid, GetParam().title, kStartLimit).has_value())
        << runs[i].program->errors();
    ASSERT_TRUE(framesUntil([] {}, [&] { return runs[i].program->errors().find("Error getting cache path: ") !=
                                                std::string::npos; },
                            kStartLimit, 50ms))
        << runs[i].program->errors();
  }
  // Clean-ups run on their own threads from the start on: the programs are
  // left running a while (the time a user's first look takes), then
  // stopped gracefully, which ends their clean-ups, before the folders are
  // compared. Nothing here waits for a result: the time is the exposure.
  std::this_thread::sleep_for(10s);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    Run& run = runs[i];
    ASSERT_EQ(::kill(run.program->pid, SIGTERM), 0);
    ASSERT_TRUE(run.program->waitExit(kStopLimit * 4).has_value()) << "still running after SIGTERM";
    EXPECT_EQ(filesBelow(run.copy), run.before) << run.program->errors();
    const std::string errors = run.program->errors();
    const auto first = errors.find("Error getting cache path: ");
    EXPECT_EQ(errors.find("Error getting cache path: ", first + 1), std::string::npos) << "said once\n" << errors;
    EXPECT_NE(errors.find("settings, sign-in, saved games, autosaves and downloads are not kept"), std::string::npos)
        << errors;
  }
}

// A broken install ends the start with 1, naming the file and what is
// wrong with it; nothing waits on it.
TEST_P(InstalledProgramTest, aBrokenInstallEndsWithOneNamingTheFileAndWhatIsWrong) {
  struct Case {
    std::string name;
    std::string file;
    std::function<void(const fs::path&)> breakIt;
    std::string problem;
    bool otherUser = false;
    // The folder (in the copy) that `file` names, when that is what is wrong.
    std::string namedFolder;
  };
  const auto replaceWith = [](const std::string& text) {
    return [text](const fs::path& file) {
      fs::remove(file);
      std::ofstream(file, std::ios::binary) << text;
    };
  };
  const auto folder = [](const fs::path& file) {
    fs::remove(file);
    fs::create_directory(file);
  };
  const auto missing = [](const fs::path& file) { fs::remove(file); };
  const std::string binary("\x7f" "ELF\x02\x01\x01\0\0\0", 10);
  std::vector<Case> cases;
  for (const char* file : {"plugins.cfg", "resources.cfg"}) {
    cases.push_back({std::string(file) + " missing", file, missing, " is missing"});
    cases.push_back({std::string(file) + " a folder", file, folder, " is a folder, not a file"});
    cases.push_back({std::string(file) + " empty", file, replaceWith(""), " is empty"});
    cases.push_back({std::string(file) + " not text", file, replaceWith(binary), " is not text"});
    if (canBecomeOtherUser()) {
      cases.push_back({std::string(file) + " unreadable", file, [](const fs::path& path) { ::chmod(path.c_str(), 0); },
                       " cannot be read (Permission denied)", true});
    }
  }
  cases.push_back({"plugins.cfg without a plug-in", "plugins.cfg", replaceWith("# nothing\n"), " names no Plugin"});
  const auto withFolder = [](const std::string& folder) {
    return [folder](const fs::path& file) {
      fs::remove(file);
      std::ofstream(file) << "[General]\nFileSystem=" << folder << "\n";
    };
  };
  cases.push_back({"resources.cfg naming a missing folder", "resources.cfg", withFolder("gone"), ", which is missing",
                   false, "gone"});
  cases.push_back({"resources.cfg naming a file", "resources.cfg", withFolder("plugins.cfg"),
                   ", which is not a folder", false, "plugins.cfg"});
  cases.push_back({"media folder missing", "resources.cfg",
                   [](const fs::path& file) { fs::remove_all(file.parent_path() / "media"); }, ", which is missing",
                   false, "media"});
  const std::string schema = "media/codeSchema.xml";
  cases.push_back({"codeSchema.xml missing", schema, missing, " is missing"});
  cases.push_back({"codeSchema.xml a folder", schema, folder, " is a folder, not a file"});
  cases.push_back({"codeSchema.xml empty", schema, replaceWith(""), " is empty"});
  cases.push_back({"codeSchema.xml not XML", schema, replaceWith("<Zorvane3D><commands>"), " is not XML: "});
  cases.push_back({"codeSchema.xml a FIFO", schema,
                   [](const fs::path& file) {
                     fs::remove(file);
                     ::mkfifo(file.c_str(), 0644);
                   },
                   " is not a regular file"});
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "broken" + std::to_string(index++);
    const fs::path copy = installedCopy(name);
    c.breakIt(copy / c.file);
    std::vector<std::string> folders = ownHome(name);
    if (c.otherUser) ASSERT_EQ(::chown((base / name / "home").c_str(), kOtherUser, kOtherUser), 0);
    auto run = start(copy, folders, name, c.otherUser);
    const std::optional<int> code = run->waitExit(kFailLimit);
    ASSERT_TRUE(code.has_value()) << "still running " << kFailLimit.count() << " ms after its start\n" << run->errors();
    EXPECT_EQ(*code, 1) << run->errors();
    const std::string problem =
        c.namedFolder.empty() ? c.problem : " names the folder " + (copy / c.namedFolder).string() + c.problem;
    const std::string said = "Fatal exception in main: " + (copy / c.file).string() + problem;
    EXPECT_NE(run->errors().find(said), std::string::npos) << run->errors();
    // And in OGRE's log, in the user's cache folder, once there is one: it
    // comes with OGRE's root, which the plug-in list comes before.
    if (c.file == "plugins.cfg") continue;
    std::string log;
    for (const auto& entry : fs::recursive_directory_iterator(base / name / "home")) {
      if (entry.path().filename() == "ogre.log") log = readWhole(entry.path());
    }
    EXPECT_NE(log.find(said), std::string::npos) << log;
  }
}

// A stop signal ends a start wherever it is: before the window, and once
// the window is there and the start goes on behind it.
TEST_P(InstalledProgramTest, aStopSignalEndsTheProgramAtAnyPointOfItsStart) {
  const fs::path copy = installedCopy("stop");
  for (const bool afterWindow : {false, true}) {
    SCOPED_TRACE(afterWindow ? "once the window is there" : "at once");
    const std::string name = afterWindow ? "window" : "atOnce";
    auto run = start(copy, ownHome(name), name);
    if (afterWindow) {
      ASSERT_TRUE(x.waitForWindow(run->pid, GetParam().title, kStartLimit).has_value()) << run->errors();
    }
    ASSERT_EQ(::kill(run->pid, SIGTERM), 0);
    EXPECT_TRUE(run->waitExit(kStopLimit).has_value()) << "still running 5 s after SIGTERM\n" << run->errors();
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, InstalledProgramTest, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });
