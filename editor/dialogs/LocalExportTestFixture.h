/*
 * Runs exports inside a temporary home and records what they report, so that a test can check the
 * callbacks, the log and the written archives. A test usually stores media, serves a template,
 * starts an export with progress() and completion(), and then calls awaitCompletion(). That last
 * call is needed because an export only moves on while the engine's HTTP client is polled. The
 * callbacks write into a shared ExportRun, which stays alive as long as either the test or a
 * callback holds it.
 */
#pragma once

// Local exports of a headless engine against a loopback stand-in of the
// service, in a temporary home: templates are archives the test builds with
// the zip layer, the script compiler is the one built beside the tests, and
// the outside tools are Debian's, as scripts/install-deps installs them.
#include "editor/dialogs/LocalExportService.h"
#include "engine/core/Zorvane3DEngine.h"
#include "testing/FileText.h"
#include "testing/HeadlessOgre.h"
#include "testing/RunProgram.h"
#include "testing/ScopedEnv.h"
#include "testing/StubHttpServer.h"
#include "testing/TempDir.h"
#include "utils/account/AccountTestFixture.h"
#include "utils/core/AppVersion.h"
#include "utils/export/TemplateManager.h"
#include "utils/net/MyHttpClient.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"
#include "utils/storage/ZipWriter.h"

#include <OgreResourceGroupManager.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Zorvane3D::Testing {

// Everything one export reported.
struct ExportRun {
  std::vector<std::pair<float, std::string>> progress;
  // A count and not a flag, so that a completion called twice is noticed.
  int completions = 0;
  bool success = false;
  // The output path after a success, the error message after a failure.
  std::string text;
  std::string notice;
  // Progress reports that came after the completion.
  int lateReports = 0;

  std::vector<float> fractions() const {
    std::vector<float> values;
    for (const auto& report : progress) values.push_back(report.first);
    return values;
  }
  // Compares floats exactly, so the caller has to pass the same literal the export reports, such
  // as 0.88f.
  bool reported(float fraction) const {
    return std::any_of(progress.begin(), progress.end(), [&](const auto& report) { return report.first == fraction; });
  }
  // Equal neighbours are allowed: 0.3, 0.35, 0.35 passes, while 0.35 followed by 0.3 does not. An
  // empty list passes too.
  bool neverFalls() const { return std::is_sorted(progress.begin(), progress.end(), [](auto& a, auto& b) { return a.first < b.first; }); }
};

// Hides tools from the export's lookup for its lifetime.
class HiddenTools {
 public:
  explicit HiddenTools(std::set<std::string> hidden) {
    // The set is moved into the function, so the lookup does not depend on this object's memory.
    LocalExportService::setToolLookup([hidden = std::move(hidden)](const std::string& tool) {
      return hidden.count(tool) ? SystemTools::Location() : SystemTools::find(tool);
    });
  }
  // Clears the lookup instead of restoring an earlier one, so two of these cannot be nested: the
  // inner one's end would uncover the outer one's tools.
  ~HiddenTools() { LocalExportService::setToolLookup({}); }
  // A copy would clear the lookup when it dies, while the original still counts on it.
  HiddenTools(const HiddenTools&) = delete;
  HiddenTools& operator=(const HiddenTools&) = delete;
};

class LocalExportTest : public ::testing::Test {
 protected:
  using Files = std::map<std::string, std::string>;

  // A game with a local texture (a cloud-bundled asset) and a local streamed
  // video (copied by the export itself).
  static constexpr const char* kGame =
      R"(<Quillmoor3D><Image name="wall" picture="local:wall.png"/>)"
      R"(<Video name="intro" fileName="local:clip.mp4"/></Quillmoor3D>)";

  // The order of these members matters. The environment values are built from home, and the
  // service address from the server, so each must be declared after what it uses; destruction then
  // runs the other way round.
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  ScopedEnv cacheEnv{"XDG_CACHE_HOME", (home / "cache").string()};
  ScopedEnv configEnv{"XDG_CONFIG_HOME", (home / "config").string()};
  // Without a value here the documents folder follows from HOME, which is what exportsDir()
  // assumes.
  ScopedEnv documentsEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
  ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", std::nullopt};
  HeadlessOgre ogre;
  StubHttpServer server;
  ServiceAt service{server.baseUrl()};
  std::unique_ptr<Zorvane3DEngine> engine;
  std::shared_ptr<ExportRun> run = std::make_shared<ExportRun>();

  // False: OGRE's resources hold no code schema.
  virtual bool withCodeSchema() const { return true; }

  // The media folder is registered before the engine is created, and the engine comes after every
  // environment variable and the service address are set, so it never sees the real ones.
  void SetUp() override {
    if (withCodeSchema()) {
      auto& groups = Ogre::ResourceGroupManager::getSingleton();
      groups.addResourceLocation(ZRV_TEST_MEDIA_DIR, "FileSystem", Ogre::RGN_DEFAULT);
      groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
    }
    engine = std::make_unique<Zorvane3DEngine>("ZrvCompiler");
    engine->setupHeadless();
    ASSERT_TRUE(engine->getHttpClient());
  }
  // Ends the engine while the server, OGRE and the temporary home still exist, as the members are
  // only destroyed after this.
  void TearDown() override { engine.reset(); }

  LocalExportService::Progress progress(const std::shared_ptr<ExportRun>& into) {
    // Holds the record by value, so a report that arrives after the test replaced run still goes
    // to the record it belongs to.
    return [into](float fraction, const std::string& text) {
      // Uses the count set by completion(), so both callbacks of an export must be given the same
      // record.
      if (into->completions > 0) ++into->lateReports;
      into->progress.emplace_back(fraction, text);
    };
  }
  LocalExportService::Completion completion(const std::shared_ptr<ExportRun>& into) {
    return [into](bool success, const std::string& text, const std::string& notice) {
      ++into->completions;
      into->success = success;
      into->text = text;
      into->notice = notice;
    };
  }
  LocalExportService::Progress progress() { return progress(run); }
  LocalExportService::Completion completion() { return completion(run); }

  // Polls the engine's HTTP client, as the frame loop does, until the
  // export completed, then a few more times for anything reported late.
  bool awaitCompletion(const std::shared_ptr<ExportRun>& of, std::chrono::seconds limit = std::chrono::seconds(120)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (of->completions == 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      engine->getHttpClient()->pollEvents(14);
    }
    for (int i = 0; i < 5; ++i) engine->getHttpClient()->pollEvents(1);
    return true;
  }
  bool awaitCompletion() { return awaitCompletion(run); }

  static std::string templatePath(ExportService::Platform platform) {
    return "/updates/" + TemplateManager::platformTag(platform) + "/templates/v" + kAppVersion + "/" +
           TemplateManager::remoteZipName(platform);
  }
  // A template archive of `files`, written with the zip layer.
  std::string templateArchive(const std::string& name, const Files& files) {
    const std::filesystem::path source = home / "template-sources" / name;
    const std::filesystem::path archive = home / "template-archives" / (name + ".zip");
    std::filesystem::create_directories(archive.parent_path());
    ZipWriter writer(archive.string());
    for (const auto& [entry, content] : files) {
      writeFileText(source / entry, content);
      EXPECT_TRUE(writer.addFile(entry, (source / entry).string())) << writer.error();
    }
    // Must come before the file is read back: closing writes the archive's directory, without
    // which the zip is incomplete.
    EXPECT_TRUE(writer.close()) << writer.error();
    return readFileText(archive);
  }
  // Uses the platform's tag as the archive name too, so templates of different platforms served in
  // one test do not overwrite each other.
  void serveTemplate(ExportService::Platform platform, const Files& files) {
    server.replaceReplies("GET", templatePath(platform),
                          StubReply::text(200, templateArchive(TemplateManager::platformTag(platform), files)));
  }
  static Files webTemplate() {
    return {{"ZrvExportedPlayer.html", "<html>player</html>"}, {"ZrvExportedPlayer.js", "player();"}};
  }
  static Files windowsTemplate(const std::string& player = "not a program") {
    return {{"ZrvExportedPlayer.exe", player}, {"runtime/readme.txt", "runtime"}};
  }

  static std::filesystem::path putLocalAsset(const std::string& category, const std::string& name,
                                             const std::string& content) {
    // Asks LocalStorage for the folder, so the file lands where the export will look for it, below
    // the test's home.
    const std::filesystem::path path = std::filesystem::path(LocalStorage::getAssetsPath(category)) / name;
    writeFileText(path, content);
    return path;
  }
  // Stores exactly the two files that kGame names.
  void putGameMedia() {
    putLocalAsset("textures", "wall.png", "wall pixels");
    putLocalAsset("videos", "clip.mp4", "video frames");
  }

  // Expects a name that is already cleaned, such as "My Game_", and does not create the folder.
  std::filesystem::path workDir(const std::string& cleanName) const {
    return home / "data/Temp/Zorvane3D/export_build" / cleanName;
  }
  std::filesystem::path exportsDir() const { return home / "Documents/Zorvane3D/Exports"; }

  // The entry names of an archive, sorted.
  static std::vector<std::string> archiveNames(const std::filesystem::path& archive) {
    std::vector<std::string> names = unzipListing(archive);
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string archiveEntry(const std::filesystem::path& archive, const std::string& entry) {
    // With -p, unzip writes only the entry's content to its output, so the result can be compared
    // byte for byte. A missing entry shows as an exit code other than 0.
    const ProgramRun shown = runProgram("/usr/bin/unzip", {"-p", archive.string(), entry}, scratch());
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    return shown.out;
  }
  // Where tools the test runs leave their captured output.
  std::filesystem::path scratch() {
    const std::filesystem::path folder = home / "scratch";
    std::filesystem::create_directories(folder);
    return folder;
  }
  bool logged(const std::string& fragment) { return ogre.log().contains(fragment); }
};

}  // namespace Zorvane3D::Testing
