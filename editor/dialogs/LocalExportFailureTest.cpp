// Local exports that fail where the user's disk refuses them, and an
// installer build stopped half way: the completion says why, and nothing
// stands under the deliverable's name that is not whole.
#include "editor/dialogs/LocalExportTestFixture.h"
#include "testing/FileSizeLimit.h"
#include "testing/FileText.h"
#include "testing/FullDisk.h"
#include "testing/WithoutFileOverride.h"
#include "utils/storage/ImageResampler.h"

#include <optional>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

using Platform = ExportService::Platform;

// Bytes no compression shrinks, so the archive holding them cannot fit a
// disk smaller than they are.
std::string incompressible(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t seed = 12345;
  for (char& c : bytes) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  return bytes;
}

std::vector<std::string> namesInFolder(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class LocalExportFailureTest : public LocalExportTest {
 protected:
  const std::string noise = incompressible(256 * 1024);

  // Exports "Big Two" for `platform` into the exports folder, reporting to
  // `onProgress` and the fixture's completion.
  void exportBigTwo(Platform platform, const std::string& output, LocalExportService::Progress onProgress,
                    const ExportService::Options& options = {}) {
    if (platform == Platform::web) {
      LocalExportService::exportWeb(engine.get(), "Big Two", kGame, options, output, std::move(onProgress),
                                    completion());
    } else {
      LocalExportService::exportWindows(engine.get(), "Big Two", kGame, options, {}, output, std::move(onProgress),
                                        completion());
    }
  }
};

}  // namespace

// A folder the user may not write, and a disk that fills up: the sentence
// names the file and the system's reason, the earlier deliverable stays as
// it was, and no temporary file is left beside it.
TEST_F(LocalExportFailureTest, aZipThatCannotBeWrittenSaysWhyAndLeavesTheEarlierOneAlone) {
  struct Case {
    Platform platform;
    const char* suffix;
    bool fullDisk;
  };
  const std::vector<Case> cases = {
      {Platform::win, ".zip", false},
      {Platform::web, "-web.zip", false},
      {Platform::win, ".zip", true},
      {Platform::web, "-web.zip", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.suffix) + (c.fullDisk ? " on a full disk" : " in a read-only folder"));
    Files files = c.platform == Platform::web ? webTemplate() : windowsTemplate();
    files["big.bin"] = noise;
    serveTemplate(c.platform, files);
    const std::string output = LocalExportService::exportsOutputPath("Big Two", c.suffix);

    std::optional<FullDisk> disk;
    if (c.fullDisk) disk.emplace(exportsDir(), 64 * 1024);
    writeFileText(output, "the earlier export");
    // Without a mount, this process's files may not grow past the staged
    // copy of the noise once the template is in: the archive is the first
    // file that would.
    const bool limited = c.fullDisk && !disk->mounted();
    std::optional<ScopedFileSizeLimit> limit;
    run = std::make_shared<ExportRun>();
    const LocalExportService::Progress reports = progress();
    const auto onProgress = [&limit, limited, cap = noise.size() + 16, reports](float fraction,
                                                                                 const std::string& text) {
      if (limited && !limit && text == "Packaging the game...") limit.emplace(cap);
      reports(fraction, text);
    };
    if (!c.fullDisk) fs::permissions(exportsDir(), fs::perms::owner_read | fs::perms::owner_exec);
    {
      std::optional<WithoutFileOverride> asAUser;
      if (!c.fullDisk) asAUser.emplace();
      exportBigTwo(c.platform, output, onProgress);
      ASSERT_TRUE(awaitCompletion());
    }
    limit.reset();
    fs::permissions(exportsDir(), fs::perms::owner_all);

    const std::string reason =
        !c.fullDisk ? "Permission denied" : (limited ? "File too large" : "No space left on device");
    EXPECT_EQ(run->completions, 1);
    EXPECT_FALSE(run->success);
    EXPECT_EQ(run->text, "Packaging failed: Failed to create the output zip archive: cannot write " + output +
                             ".tmp: " + reason + ".");
    EXPECT_TRUE(logged("LocalExportService: " + run->text));
    EXPECT_EQ(readFileText(output), "the earlier export");
    EXPECT_EQ(namesInFolder(exportsDir()), std::vector<std::string>{fs::path(output).filename()});
    fs::remove(output);
  }
}

// makensis stopped half way through writing the installer (killed, as a
// stop would): the ZIP is delivered, the notice ends with makensis's last
// words, and no installer stands under its name, whole or partial.
TEST_F(LocalExportFailureTest, anInstallerBuildStoppedHalfWayLeavesNoInstallerAndSaysWhatMakensisSaid) {
  serveTemplate(Platform::win, windowsTemplate());
  putGameMedia();
  const fs::path makensis = home / "stopped" / "makensis";
  writeFileText(makensis,
                "#!/bin/sh\nout=\"${1#-DOUT_FILE=}\"\n"
                "head -c 49283072 /dev/zero > \"$out\"\n"
                "echo 'Output: \"'\"$out\"'\"'\necho 'Error: can'\\''t write 155648 bytes to output' >&2\n"
                "kill -9 $$\n");
  fs::permissions(makensis, fs::perms::owner_all);
  LocalExportService::setToolLookup([makensis](const std::string& tool) {
    if (tool != "nsis") return SystemTools::find(tool);
    SystemTools::Location stopped;
    stopped.source = SystemTools::Location::Source::manifest;
    stopped.folder = makensis.parent_path().string();
    stopped.programs = {{"makensis", makensis.string()}};
    return stopped;
  });
  ExportService::Options options;
  options.windowsFormat = 1;
  std::vector<std::uint8_t> rgba(16 * 16 * 4, 200);
  ASSERT_TRUE(ImageResampler::encodePng(rgba, 16, 16, options.iconJpeg));
  const std::string output = LocalExportService::exportsOutputPath("Big Two", ".zip");
  const fs::path installer = exportsDir() / "Big Two.exe";
  run = std::make_shared<ExportRun>();
  exportBigTwo(Platform::win, output, progress(), options);
  ASSERT_TRUE(awaitCompletion());
  LocalExportService::setToolLookup({});

  ASSERT_TRUE(run->success) << run->text;
  EXPECT_EQ(run->text, output);
  EXPECT_EQ(run->notice, "Installer skipped: Installer build failed (makensis exit 137): Output: \"" +
                             installer.string() + ".tmp\"; Error: can't write 155648 bytes to output.");
  EXPECT_EQ(namesInFolder(exportsDir()), std::vector<std::string>{"Big Two.zip"});
}
