// The local export's names, its refusals, and Web and Windows exports end to
// end: template from the stand-in, the real script compiler, the assets, the
// packagers; archives read back with unzip.
#include "editor/dialogs/ExportSigningOptions.h"
#include "editor/dialogs/LocalExportTestFixture.h"
#include "testing/FileText.h"
#include "testing/TexturedModels.h"
#include "testing/UnmakeableFolders.h"
#include "engine/document/CodeSchema.h"
#include "utils/storage/ImageResampler.h"

#include <pugixml.hpp>

#include <atomic>
#include <thread>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

// Pins the order of the cleaning: a name is cut to 64 bytes and blanks and dots are trimmed from
// the end that the cut leaves. The last case shows it: 60 letters, three blanks, three dots and
// "xyzz" make 70 bytes, the cut keeps 60 letters, three blanks and one dot, and the trim leaves
// the letters.
TEST(LocalExportNames, sanitizeNameKeepsWindowsFileNamesSafe) {
  const std::string seventy = std::string(60, 'a') + "   ...xyz";  // bytes 61-66 are blanks and dots
  ASSERT_EQ(seventy.size(), 69u);
  // Device names are refused in any case of letters, but only when they are the whole name, so
  // "con.txt" passes. Replacement works byte by byte: the two-byte letter in the ninth case
  // becomes two underscores.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "game"},
      {"...", "game"},
      {"   ", "game"},
      {"CoN", "game"},
      {"lpt9", "game"},
      {"con.txt", "con.txt"},
      {"  My Game.. ", "My Game"},
      {"a/b:c", "a_b_c"},
      {"\xC3\xA9", "__"},
      {"tab\there", "tab_here"},
      {std::string(70, 'x'), std::string(64, 'x')},
      {seventy + "z", std::string(60, 'a')},
  };
  for (const auto& [name, clean] : cases) EXPECT_EQ(LocalExportService::sanitizeName(name), clean) << name;
}

// A run of characters that cannot be in a segment is dropped at either end and becomes an
// underscore only in the middle, while an underscore the user typed stays. So "My Game!" gives
// "my_game" but "My Game_" gives "my_game_", and a result that starts with a digit or underscore
// gets a "g" in front.
TEST(LocalExportNames, androidPackageSegmentIsLowerCaseAndStartsWithALetter) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"My Game!", "my_game"}, {"My Game_", "my_game_"}, {"123", "g123"}, {"!!!", "game"},
      {"_x", "g_x"},           {"\xC3\xA9t\xC3\xA9", "t"}, {"A-b.C", "a_b_c"},
  };
  for (const auto& [name, segment] : cases) {
    EXPECT_EQ(LocalExportService::androidPackageSegment(name), segment) << name;
  }
  // Cleaning the name first changes the result: the "!" has become a real underscore by then, and
  // that one is kept. The two functions therefore cannot be chained freely when a package name
  // must stay stable.
  EXPECT_EQ(LocalExportService::androidPackageSegment(LocalExportService::sanitizeName("My Game!")), "my_game_");
}

// The fullScreen key is absent, not false, when it was not asked for. The strings are compared
// whole, so indentation and key order are part of what is checked.
TEST(LocalExportNames, appJsonNamesTheGameAndSaysFullScreenOnlyWhenAsked) {
  EXPECT_EQ(LocalExportService::buildAppJson("My Game!", false), "{\n  \"displayName\": \"My Game!\"\n}");
  EXPECT_EQ(LocalExportService::buildAppJson("My Game!", true),
            "{\n  \"displayName\": \"My Game!\",\n  \"fullScreen\": true\n}");
  EXPECT_EQ(LocalExportService::buildAppJson("\xC3\xA9t\xC3\xA9", false), "{\n  \"displayName\": \"\xC3\xA9t\xC3\xA9\"\n}");
  // Invalid UTF-8 is replaced (U+FFFD), not thrown over.
  EXPECT_EQ(LocalExportService::buildAppJson("bad \xFF name", false),
            "{\n  \"displayName\": \"bad \xEF\xBF\xBD name\"\n}");
}

namespace {

using Platform = ExportService::Platform;

enum class Entry { windows, web, android };

// Gives the three entry points one signature so that a table of cases can run through all of them.
// The android options reach only the Android export and the windows options only the Windows
// export; for the other entries they are ignored.
void startExport(Entry entry, Zorvane3DEngine* engine, const std::string& name, const std::string& xml,
                 const ExportService::Options& options, const std::string& output, LocalExportService::Progress progress,
                 LocalExportService::Completion completion, const AndroidSigningOptions& android = {},
                 const WindowsSigningOptions& windows = {}) {
  // Only one branch runs, so moving the callbacks in each of them is fine: they are handed over
  // once.
  switch (entry) {
    case Entry::windows:
      return LocalExportService::exportWindows(engine, name, xml, options, windows, output, std::move(progress),
                                               std::move(completion));
    case Entry::web:
      return LocalExportService::exportWeb(engine, name, xml, options, output, std::move(progress),
                                           std::move(completion));
    case Entry::android:
      return LocalExportService::exportAndroid(engine, name, xml, options, android, output, std::move(progress),
                                               std::move(completion));
  }
}

}  // namespace

TEST_F(LocalExportTest, exportsOutputPathIsTheCleanNameInTheExportsFolder) {
  // Asking for the path also creates the Exports folder, which the directory check two lines on
  // depends on, as nothing else in this test makes it.
  const std::string path = LocalExportService::exportsOutputPath("My Game!", "-web.zip");
  EXPECT_EQ(path, (exportsDir() / "My Game_-web.zip").string());
  EXPECT_TRUE(fs::is_directory(exportsDir()));
}

TEST_F(LocalExportTest, withoutADocumentsFolderThereIsNoOutputPath) {
  // HOME is pointed at a regular file, so no Documents folder can exist or be created below it.
  const fs::path notAFolder = home / "home-file";
  ASSERT_TRUE(FileManager::writeBinaryFile(notAFolder.string(), {'x'}));
  ScopedEnv fileHome("HOME", notAFolder.string());
  // The working folder may already hold an "Exports" from elsewhere, so the test compares with the
  // state before the call instead of demanding that there is none. A relative path built from an
  // empty root would show up here.
  const bool there = fs::exists("Exports");
  EXPECT_EQ(LocalExportService::exportsOutputPath("My Game!", "-web.zip"), "");
  EXPECT_EQ(fs::exists("Exports"), there) << "nothing made in the working folder";
}

// Covers the checks made before any work starts: engine, project XML and, for Android, the version
// code. Each of them must report through the completion, so a caller needs no second way to learn
// of a failure.
TEST_F(LocalExportTest, anExportThatCannotStartCompletesAtOnceWithoutProgress) {
  struct Case {
    Entry entry;
    bool withEngine;
    std::string xml;
    std::int32_t versionCode;
    std::string message;
  };
  const std::string nullEngine = "Engine/HTTP client not available for export.";
  const std::string empty = "Project XML is empty \u2014 nothing to export.";
  const std::string version = "Version code must be between 1 and 2100000000.";
  // The version codes lie just outside the range at both ends: 0 is one below the smallest,
  // 2100000001 one above the largest, and -7 is a negative value. They are tried with Android
  // alone.
  const std::vector<Case> cases = {
      {Entry::windows, false, kGame, 1, nullEngine}, {Entry::web, false, kGame, 1, nullEngine},
      {Entry::android, false, kGame, 1, nullEngine}, {Entry::windows, true, "", 1, empty},
      {Entry::web, true, "", 1, empty},              {Entry::android, true, "", 1, empty},
      {Entry::android, true, kGame, 0, version},     {Entry::android, true, kGame, -7, version},
      {Entry::android, true, kGame, 2100000001, version},
  };
  for (const Case& c : cases) {
    // A fresh record for each case, since the completions are counted up and would otherwise add
    // up over the table.
    auto seen = std::make_shared<ExportRun>();
    ExportService::Options options;
    options.versionCode = c.versionCode;
    startExport(c.entry, c.withEngine ? engine.get() : nullptr, "My Game!", c.xml, options,
                (home / "out.zip").string(), progress(seen), completion(seen));
    // Before the entry point returned.
    EXPECT_EQ(seen->completions, 1) << c.message;
    // No polling of the HTTP client happens in this loop, so whatever is seen here was reported
    // synchronously by the call itself.
    EXPECT_FALSE(seen->success);
    EXPECT_EQ(seen->text, c.message);
    EXPECT_TRUE(seen->progress.empty()) << c.message;
    EXPECT_TRUE(logged("LocalExportService: " + c.message));
  }
  // No tool ran: no template was asked for, no work folder was made.
  EXPECT_EQ(server.requestCount(), 0u);
  // The folder is looked up under the cleaned name, in which the "!" is an underscore.
  EXPECT_FALSE(fs::exists(workDir("My Game_")));
}

// The work folder is emptied at the start: without a cache root the export
// fails at once, and the working folder's "export_build" stays as it is.
TEST_F(LocalExportTest, withoutACacheRootTheExportFailsBeforeEmptyingAnyFolder) {
  Testing::UnmakeableFolders folders;
  // With an empty root, the work path would be the relative "export_build/My Game_". The file
  // planted there would be lost if the export emptied that folder.
  writeFileText(folders.workFolder() / "export_build/My Game_/keep.txt", "kept");
  auto seen = std::make_shared<ExportRun>();
  startExport(Entry::web, engine.get(), "My Game!", kGame, {}, (home / "out.zip").string(), progress(seen),
              completion(seen));
  EXPECT_EQ(seen->completions, 1);
  EXPECT_FALSE(seen->success);
  EXPECT_EQ(seen->text, LocalExportService::kNoWorkFolder);
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_EQ(readFileText(folders.workFolder() / "export_build/My Game_/keep.txt"), "kept");
  EXPECT_EQ(folders.missingFiles(), std::vector<std::string>{});
}

// Follows one complete export from the first report to the bytes in the archive, then repeats it
// to show what the template cache changes. The asserts on success and on the number of reports
// come first because the later lines index into the reports.
TEST_F(LocalExportTest, aWebExportHoldsThePageThePackageAndBothMediaFiles) {
  putGameMedia();
  serveTemplate(Platform::web, webTemplate());
  const std::string output = LocalExportService::exportsOutputPath("My Game!", "-web.zip");
  LocalExportService::exportWeb(engine.get(), "My Game!", kGame, {}, output, progress(), completion());
  ASSERT_TRUE(awaitCompletion());

  EXPECT_EQ(run->completions, 1);
  ASSERT_TRUE(run->success) << run->text;
  EXPECT_EQ(run->text, output);
  EXPECT_EQ(run->lateReports, 0);
  const auto& reports = run->progress;
  ASSERT_GE(reports.size(), 6u);
  // The first report comes at 0.0, before the template is there, so the user sees text at once.
  EXPECT_EQ(reports.front(), std::make_pair(0.0f, std::string("Preparing export template...")));
  EXPECT_TRUE(std::count(reports.begin(), reports.end(), std::make_pair(0.3f, std::string("template (first time only) ready"))));
  EXPECT_TRUE(std::count(reports.begin(), reports.end(), std::make_pair(0.35f, std::string("Compiling the game..."))));
  // The texture, and the video as an asset of the list; the video itself
  // comes along as streamed media.
  const auto assetReport = std::find_if(reports.begin(), reports.end(), [](const auto& report) {
    return report.second == "Preparing assets (1/2)...";
  });
  ASSERT_NE(assetReport, reports.end());
  // The fractions fit an asset stage that runs from 0.45 to 0.85 and is shared evenly: with two
  // assets, 0.45 + 0.4 * 1/2 = 0.65 and 0.45 + 0.4 * 2/2 = 0.85.
  EXPECT_FLOAT_EQ(assetReport->first, 0.65f);
  // The second asset's report must follow the first directly, with no other report between them.
  EXPECT_EQ(assetReport[1].second, "Preparing assets (2/2)...");
  EXPECT_FLOAT_EQ(assetReport[1].first, 0.85f);
  EXPECT_EQ(reports[reports.size() - 2], std::make_pair(0.88f, std::string("Packaging the game...")));
  EXPECT_EQ(reports.back(), std::make_pair(1.0f, std::string("Done")));
  EXPECT_TRUE(run->neverFalls());
  for (const auto& [fraction, text] : reports) {
    // Whatever is reported between the start and the compile stage belongs to the template stage,
    // which may not go beyond its end at 0.3.
    if (fraction < 0.35f && fraction > 0.0f) EXPECT_LE(fraction, 0.3f) << text;
  }

  // The template's ZrvExportedPlayer.html has to arrive as index.html, while its script keeps its
  // name. The list names what must be there and does not forbid further entries.
  const std::vector<std::string> names = archiveNames(output);
  for (const std::string& entry :
       {"index.html", "bin.dat", "app.json", "textures/local_wall.png", "videos/clip.mp4", "ZrvExportedPlayer.js"}) {
    EXPECT_TRUE(std::count(names.begin(), names.end(), entry)) << entry;
  }
  EXPECT_EQ(archiveEntry(output, "app.json"), "{\n  \"displayName\": \"My Game!\"\n}");
  EXPECT_EQ(archiveEntry(output, "videos/clip.mp4"), "video frames");
  EXPECT_EQ(archiveEntry(output, "textures/local_wall.png"), "wall pixels");
  // The package is the game package: its program is the compiler's Lua.
  const std::vector<std::string> package = archiveNames(workDir("My Game_") / "bin.dat");
  EXPECT_EQ(package, (std::vector<std::string>{"assets.xml", "bin.dat", "meta.json"}));
  EXPECT_TRUE(logged("LocalExportService: Web export complete -> " + output));

  // Again, full screen: the template is cached now.
  auto again = std::make_shared<ExportRun>();
  ExportService::Options fullScreen;
  fullScreen.fullScreen = true;
  LocalExportService::exportWeb(engine.get(), "My Game!", kGame, fullScreen, output, progress(again),
                                completion(again));
  ASSERT_TRUE(awaitCompletion(again));
  ASSERT_TRUE(again->success) << again->text;
  // With a cached template the second report is already the end of the template stage, with no
  // download progress before it.
  EXPECT_EQ(again->progress[1], std::make_pair(0.3f, std::string("Template ready")));
  // The same output path is used again, so this also shows that the earlier archive was replaced,
  // not added to.
  EXPECT_EQ(archiveEntry(output, "app.json"), "{\n  \"displayName\": \"My Game!\",\n  \"fullScreen\": true\n}");
  // One request over both exports: the second never asked the server for the template.
  EXPECT_EQ(server.requestCount(), 1u);
}

// What the library no longer has is left out, the export still delivered,
// and its result names each such file once, with why: a picture of the
// game, a video it streams (listed and copied both) and a picture a model
// names by the rule the game's loader follows.
TEST_F(LocalExportTest, aWebExportWithoutFilesOfTheLibraryIsDeliveredAndNamesEachOnce) {
  // Stores the model and its material file but not the picture the material names, so the gap is
  // only found by following the model's own references.
  for (const auto& [name, content] : TexturedModels::objWithLibrary()) {
    if (name != "crate.png") putLocalAsset("models", name, content);
  }
  serveTemplate(Platform::web, webTemplate());
  // Neither wall.png nor clip.mp4 is put into the library. The video is met twice, in the asset
  // list and in the copy of streamed media, and must still be named once.
  const std::string game =
      R"(<Quillmoor3D><Image name="wall" picture="local:wall.png"/><Video name="intro" fileName="local:clip.mp4"/>)"
      R"(<Model name="crate" fileName="local:crate.obj"/></Quillmoor3D>)";
  const std::string output = LocalExportService::exportsOutputPath("Lost", "-web.zip");
  LocalExportService::exportWeb(engine.get(), "Lost", game, {}, output, progress(), completion());
  ASSERT_TRUE(awaitCompletion());

  ASSERT_TRUE(run->success) << run->text;
  EXPECT_EQ(run->text, output);
  EXPECT_EQ(run->notice,
            "Left out of the export, so the game plays without them: wall.png (not in the library); crate.png named by "
            "crate.obj (not in the library); clip.mp4 (not in the library).");
  const std::vector<std::string> names = archiveNames(output);
  EXPECT_TRUE(std::count(names.begin(), names.end(), "models/local_crate.obj"));
  // Files a model refers to go into a folder named after the exported model with ".files" added,
  // here beside models/local_crate.obj.
  EXPECT_TRUE(std::count(names.begin(), names.end(), "models/local_crate.obj.files/crate.mtl"));
  EXPECT_TRUE(logged("LocalExportService: left out: crate.png named by crate.obj (not in the library)"));
  EXPECT_TRUE(logged("LocalExportService: notice: Left out of the export"));
}

// Holds the first export at its template download, starts a second one that maps to the same work
// folder, and checks that the refusal leaves the first untouched. Without the refusal the second
// would empty the folder under the first.
TEST_F(LocalExportTest, aSecondExportOfTheSameNameIsRefusedWhileTheFirstWaitsForItsTemplate) {
  putGameMedia();
  const std::string archive = templateArchive("web", webTemplate());
  std::atomic<bool> release{false};
  server.setHandler([&](const StubRequest&) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return StubReply::text(200, archive);
  });
  // Lets the stand-in's worker go on every way out of the test.
  const std::unique_ptr<std::atomic<bool>, void (*)(std::atomic<bool>*)> letGo(&release,
                                                                              [](std::atomic<bool>* flag) { *flag = true; });
  const std::string output = LocalExportService::exportsOutputPath("My Game!", "-web.zip");
  LocalExportService::exportWeb(engine.get(), "My Game!", kGame, {}, output, progress(), completion());
  // The stand-in records a request once it has answered: the held one
  // shows as a connection.
  for (int i = 0; i < 700 && server.connectionCount() == 0; ++i) engine->getHttpClient()->pollEvents(14);
  ASSERT_EQ(server.connectionCount(), 1u);
  for (int i = 0; i < 5; ++i) engine->getHttpClient()->pollEvents(1);
  ASSERT_EQ(run->completions, 0);
  // Stands for the first export's work in progress; it must survive the second call.
  const fs::path marker = workDir("My Game_") / "compile" / "first.txt";
  writeFileText(marker, "the first export's");

  // Another project whose name cleans to the same folder name.
  auto second = std::make_shared<ExportRun>();
  // "My Game?" and "My Game!" both clean to "My Game_", so the clash is decided by the folder name
  // and not by the name the user typed.
  LocalExportService::exportWeb(engine.get(), "My Game?", kGame, {}, output, progress(second), completion(second));
  EXPECT_EQ(second->completions, 1);
  EXPECT_FALSE(second->success);
  // The message gives the name of the export that is running, as its user typed it, not the one
  // being refused.
  EXPECT_EQ(second->text, "An export is already running (Web, \"My Game!\").");
  EXPECT_TRUE(second->progress.empty());
  EXPECT_EQ(readFileText(marker), "the first export's");

  release = true;
  ASSERT_TRUE(awaitCompletion());
  EXPECT_EQ(run->completions, 1);
  EXPECT_TRUE(run->success) << run->text;
  // Checked again after the first export has ended: the refused one was not queued and reports
  // nothing more.
  EXPECT_EQ(second->completions, 1);

  // The name is free again once the first has completed.
  auto third = std::make_shared<ExportRun>();
  // The very name that was refused before now goes through, so the refusal was about the running
  // export and not about the name.
  LocalExportService::exportWeb(engine.get(), "My Game?", kGame, {}, output, progress(third), completion(third));
  ASSERT_TRUE(awaitCompletion(third));
  EXPECT_TRUE(third->success) << third->text;
}

// One asset that cannot be resolved costs only itself: it becomes a warning in the log and a gap
// in the archive, while the other asset and the export as a whole still succeed.
TEST_F(LocalExportTest, anAssetWithoutAVersionTwoUserIdFailsAloneAndTheExportCompletesOnce) {
  serveTemplate(Platform::web, webTemplate());
  server.replaceReplies("GET", "/assets/system/textures/sky.png", StubReply::text(200, "sky pixels"));
  const std::string game =
      R"(<Quillmoor3D version="2"><Image name="a" picture="0/tree.png"/><Image name="b" picture="sky.png"/></Quillmoor3D>)";
  // The test does not create the "out" folder, so a success here means the export made the missing
  // parent of its output path.
  const std::string output = (home / "out" / "game-web.zip").string();
  LocalExportService::exportWeb(engine.get(), "Trees", game, {}, output, progress(), completion());
  ASSERT_TRUE(awaitCompletion());
  EXPECT_EQ(run->completions, 1);
  ASSERT_TRUE(run->success) << run->text;
  EXPECT_TRUE(logged("LocalExportService: asset bundle warnings: could not resolve URL for asset: 0/tree.png"));
  const std::vector<std::string> names = archiveNames(output);
  EXPECT_TRUE(std::count(names.begin(), names.end(), "textures/sky.png"));
  EXPECT_FALSE(std::count(names.begin(), names.end(), "textures/tree.png"));
}

TEST_F(LocalExportTest, aWindowsZipReportsPackagingThenDoneWithTheOutputPath) {
  putGameMedia();
  serveTemplate(Platform::win, windowsTemplate());
  const std::string output = LocalExportService::exportsOutputPath("My Game!", ".zip");
  // Signing is switched on with a certificate file that does not exist, so an attempt to sign
  // would have nothing to work with and could not pass unnoticed.
  WindowsSigningOptions signing;
  signing.mode = 1;  // a ZIP is never signed
  signing.pfxPath = (home / "missing.pfx").string();
  LocalExportService::exportWindows(engine.get(), "My Game!", kGame, {}, signing, output, progress(), completion());
  ASSERT_TRUE(awaitCompletion());
  ASSERT_TRUE(run->success) << run->text;
  EXPECT_EQ(run->text, output);
  const auto& reports = run->progress;
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports[reports.size() - 2], std::make_pair(0.88f, std::string("Packaging the game...")));
  EXPECT_EQ(reports.back(), std::make_pair(1.0f, std::string("Done")));
  const std::vector<std::string> names = archiveNames(output);
  // The template's ZrvExportedPlayer.exe is delivered under the cleaned game name, and the other
  // template files keep their relative paths.
  for (const std::string& entry : {"My Game_.exe", "bin.dat", "app.json", "runtime/readme.txt", "videos/clip.mp4"}) {
    EXPECT_TRUE(std::count(names.begin(), names.end(), entry)) << entry;
  }
  EXPECT_TRUE(logged("LocalExportService: export complete -> " + output));
}

namespace {

// A real, decodable picture of 16 by 16 pixels with four bytes each, 1024 bytes in all, every one
// of them 200. The content does not matter, only that an icon can be made from it.
std::vector<std::uint8_t> fallbackIconPicture() {
  std::vector<std::uint8_t> rgba(16 * 16 * 4, 200);
  std::vector<std::uint8_t> png;
  EXPECT_TRUE(ImageResampler::encodePng(rgba, 16, 16, png));
  return png;
}

// A makensis that fails at once.
SystemTools::Location failingMakensis(const fs::path& folder) {
  writeFileText(folder / "makensis", "#!/bin/sh\necho broken >&2\nexit 3\n");
  // A freshly written file is not executable; without the permission the run would fail to start
  // instead of failing with code 3.
  fs::permissions(folder / "makensis", fs::perms::owner_all);
  SystemTools::Location broken;
  broken.source = SystemTools::Location::Source::manifest;
  broken.folder = folder.string();
  broken.programs = {{"makensis", (folder / "makensis").string()}};
  return broken;
}

}  // namespace

// However the installer step ends without an installer, the user gets the
// ZIP and is told why, and no installer of an earlier export of the game
// is left beside it with the older game inside.
TEST_F(LocalExportTest, anInstallerStepThatMakesNoInstallerDeliversTheZipAndLeavesNoOlderInstaller) {
  // The game's files are all there: the notice is the installer's alone.
  putGameMedia();
  serveTemplate(Platform::win, windowsTemplate());
  const std::string output = LocalExportService::exportsOutputPath("My Game!", ".zip");
  const fs::path installer = exportsDir() / "My Game_.exe";
  const SystemTools::Location broken = failingMakensis(home / "broken");
  struct Case {
    const char* what;
    std::set<std::string> hidden;
    bool withIcon;
    bool failingTool;
    std::string reason;
    // The installer step got as far as running makensis.
    bool built;
  };
  // The three cases stop at different points: the first two before makensis is started, the last
  // one after it ran. The built column records that difference.
  const std::vector<Case> cases = {
      {"no makensis", {"nsis"}, true, false, "makensis is not installed (Debian package nsis)", false},
      {"no icon", {}, false, false, "no app icon could be prepared for the installer", false},
      {"makensis fails", {}, true, true, "Installer build failed (makensis exit 3): broken", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFileText(installer, "the installer of an earlier export");
    // A hidden tool gets an empty location, which is how the export learns that it is not
    // installed. Other tools are looked up for real, except that the failing case swaps nsis for
    // the broken script.
    LocalExportService::setToolLookup([&c, &broken](const std::string& tool) {
      if (c.hidden.count(tool)) return SystemTools::Location();
      return c.failingTool && tool == "nsis" ? broken : SystemTools::find(tool);
    });
    ExportService::Options options;
    options.windowsFormat = 1;
    // The picture is PNG data although the field says JPEG; the case whose makensis runs shows
    // that it is accepted as an icon.
    if (c.withIcon) options.iconJpeg = fallbackIconPicture();
    // Has to come before progress() and completion() are called below, because they bind to the
    // record that run points to at that moment.
    run = std::make_shared<ExportRun>();
    LocalExportService::exportWindows(engine.get(), "My Game!", kGame, options, {}, output, progress(), completion());
    ASSERT_TRUE(awaitCompletion());
    // The lookup refers to this round's case, so it is taken off before the loop moves on.
    LocalExportService::setToolLookup({});
    EXPECT_EQ(run->completions, 1);
    ASSERT_TRUE(run->success) << run->text;
    EXPECT_EQ(run->text, output);
    EXPECT_EQ(run->notice, "Installer skipped: " + c.reason + ".");
    EXPECT_TRUE(logged("LocalExportService: installer skipped (" + c.reason + "); delivering ZIP -> " + output));
    // The 0.92 report marks the start of the makensis run, so it appears only where the step got
    // that far.
    EXPECT_EQ(run->reported(0.92f), c.built);
    EXPECT_EQ(run->progress.back(), std::make_pair(1.0f, std::string("Done")));
    EXPECT_FALSE(fs::exists(installer));
    EXPECT_TRUE(fs::exists(output));
  }

  // An older installer that cannot be removed is named in the notice.
  fs::create_directories(installer / "held");
  const HiddenTools hidden({"nsis"});
  run = std::make_shared<ExportRun>();
  ExportService::Options options;
  options.windowsFormat = 1;
  LocalExportService::exportWindows(engine.get(), "My Game!", kGame, options, {}, output, progress(), completion());
  ASSERT_TRUE(awaitCompletion());
  ASSERT_TRUE(run->success) << run->text;
  EXPECT_EQ(run->notice, "Installer skipped: makensis is not installed (Debian package nsis). The installer of an "
                         "earlier export is still at " +
                             installer.string() + " (Directory not empty).");
}

// The missing tool is noticed after the compile stage was reported at 0.35 and before the
// packaging report at 0.88, which must not appear.
TEST_F(LocalExportTest, anAndroidExportWithoutApktoolFailsBeforePackaging) {
  serveTemplate(Platform::android, {{"AndroidManifest.xml", "<manifest/>"}});
  const HiddenTools hidden({"apktool"});
  LocalExportService::exportAndroid(engine.get(), "My Game!", kGame, {}, {}, (home / "game.apk").string(), progress(),
                                    completion());
  ASSERT_TRUE(awaitCompletion());
  EXPECT_EQ(run->completions, 1);
  EXPECT_FALSE(run->success);
  EXPECT_EQ(run->text, "Android build tools are not installed.");
  EXPECT_FALSE(run->reported(0.88f));
  EXPECT_TRUE(run->reported(0.35f));
}

// An exception from the caller's completion is caught by the service and logged. If it escaped, it
// would come out of pollEvents below and end the test there.
TEST_F(LocalExportTest, aCompletionThatThrowsIsLoggedAndNothingFollows) {
  serveTemplate(Platform::web, webTemplate());
  int calls = 0;
  // Counts its calls itself and does not touch the fixture's record, so awaitCompletion would
  // never see an end; the test polls in its own bounded loop instead.
  LocalExportService::exportWeb(engine.get(), "Thrower", kGame, {}, (home / "t-web.zip").string(), progress(),
                                [&](bool, const std::string&, const std::string&) {
                                  ++calls;
                                  throw std::runtime_error("caller broke");
                                });
  for (int i = 0; i < 2000 && calls == 0; ++i) engine->getHttpClient()->pollEvents(14);
  // A few more polls give a second call the chance to happen before the count is checked.
  for (int i = 0; i < 5; ++i) engine->getHttpClient()->pollEvents(1);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(logged("Error in LocalExportService::onComplete: caller broke"));
}

namespace {

// OGRE's resources without the code schema: reading it throws.
class LocalExportWithoutSchemaTest : public LocalExportTest {
 protected:
  // SetUp asks this before it registers the media folder, so the engine starts normally and the
  // lack only shows once an export reads the schema.
  bool withCodeSchema() const override { return false; }
};

}  // namespace

// An exception inside a step ends up as the completion's text, unchanged, and no packaging
// follows.
TEST_F(LocalExportWithoutSchemaTest, aStepThatThrowsFailsTheExportOnceWithItsMessage) {
  serveTemplate(Platform::web, webTemplate());
  LocalExportService::exportWeb(engine.get(), "My Game!", kGame, {}, (home / "x-web.zip").string(), progress(),
                                completion());
  ASSERT_TRUE(awaitCompletion());
  EXPECT_EQ(run->completions, 1);
  EXPECT_FALSE(run->success);
  EXPECT_EQ(run->text, "codeSchema.xml is in no folder of the resource group General");
  EXPECT_EQ(run->lateReports, 0);
  EXPECT_FALSE(run->reported(0.88f));
}

namespace {

// Calls the copy step directly, without an export around it, so what it writes and what it leaves
// out can be checked by themselves.
class LocalStreamedMediaTest : public LocalExportTest {
 protected:
  // Read straight from the file, because the copy step is handed a schema and does not look one up
  // in OGRE's resources.
  std::shared_ptr<CodeSchema> schema = CodeSchema::fromFile(std::string(ZRV_TEST_MEDIA_DIR) + "/codeSchema.xml");
  fs::path assets = home / "work" / "assets";

  std::vector<LeftOutAsset> copy(const std::string& xml) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(xml.c_str()));
    // The first child is the game's root element. The parsed document only lives in this function,
    // so just the list of left out assets is returned.
    return LocalExportService::copyLocalStreamedMediaForNode(document.first_child(), *schema, assets.string()).leftOut;
  }
  // Every file below the home folder, but the local asset store's and the
  // export log.
  std::set<std::string> filesOutsideTheStore() const {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(home.path())) {
      const std::string path = entry.path().string();
      // The store is skipped because the tests fill it themselves, and the log because writing a
      // line to it is no copied file.
      if (entry.is_regular_file() && path.find("/Documents/Zorvane3D/Assets/") == std::string::npos &&
          entry.path().filename() != "zrv_export.log") {
        files.insert(path);
      }
    }
    return files;
  }
};

}  // namespace

TEST_F(LocalStreamedMediaTest, onlyPlainLocalNamesAreCopiedIntoTheAssetsFolder) {
  fs::create_directories(assets);
  putLocalAsset("videos", "clip.mp4", "video frames");
  const fs::path outside = home / "elsewhere" / "x.mp4";
  // Taken after the asset was stored and the assets folder made, so any difference later comes
  // from the copy.
  const std::set<std::string> before = filesOutsideTheStore();
  // What the game names in the library but cannot have is left out, with
  // why; what names nothing there is no asset of the library.
  const std::vector<std::pair<std::string, std::vector<LeftOutAsset>>> refused = {
      {"local:", {}},
      {"local:../x.mp4", {{"../x.mp4", "its name leads outside the asset library"}}},
      {"local:" + outside.string(), {{outside.string(), "its name leads outside the asset library"}}},
      {"locax.mp4", {}},
      {"clip.mp4", {}},
      {"local:gone.mp4", {{"gone.mp4", "not in the library"}}},
  };
  for (const auto& [value, leftOut] : refused) {
    EXPECT_EQ(copy("<Quillmoor3D><Video name=\"v\" fileName=\"" + value + "\"/></Quillmoor3D>"), leftOut) << value;
  }
  EXPECT_EQ(filesOutsideTheStore(), before);
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_TRUE(logged("LocalExportService: local media copy skipped (videos/" + outside.string() +
                     "): the name leaves the assets folder"));
  EXPECT_FALSE(logged("videos/../x.mp4")) << "\"..\" is skipped without a line";

  // Found at any depth; attributes without a media category are passed over.
  std::string nested = "<Video name=\"v\" videoURL=\"local:clip.mp4\" fileName=\"local:clip.mp4\"/>";
  // Wraps the video from the inside out in 3000 groups, so the search is tried on a very deep tree
  // as well.
  for (int i = 0; i < 3000; ++i) nested = "<Group>" + nested + "</Group>";
  // An empty list also shows that videoURL was ignored: it holds a local name too, but its
  // attribute has no media category.
  EXPECT_EQ(copy("<Quillmoor3D>" + nested + "</Quillmoor3D>"), std::vector<LeftOutAsset>{});
  EXPECT_EQ(readFileText(assets / "videos" / "clip.mp4"), "video frames");
  std::set<std::string> after = filesOutsideTheStore();
  // Taking out the one expected file must give the first snapshot again, so exactly that file was
  // added.
  after.erase((assets / "videos" / "clip.mp4").string());
  EXPECT_EQ(after, before);
}
