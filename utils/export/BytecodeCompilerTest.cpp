#include "utils/export/BytecodeCompiler.h"

#include "utils/export/GamePackage.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/ZipReader.h"

#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

// Reads in binary mode so that byte comparisons hold. A file that cannot be opened gives an empty
// string, just like an empty file, so a test that cares about the difference has to check for
// existence itself.
std::string compilerFileText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// What a command prints on standard output, and whether it exited with 0
// (test fixtures' paths only).
std::pair<std::string, bool> compilerCommand(const std::string& command) {
  std::string printed;
  // popen() hands the string to a shell and the callers do not quote their paths, so a path with a
  // space or a shell character would break the command.
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {"", false};
  char buffer[4096];
  while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) printed.append(buffer, got);
  // pclose() returns the wait status, which is 0 just when the command ended normally with exit
  // code 0. A failed command still returns what it printed.
  return {printed, ::pclose(pipe) == 0};
}

// The callback's part is not under test here: "bin.dat" gets the Lua file's bytes.
bool copyLuaFile(const std::string& luaPath, std::vector<std::uint8_t>& bytes) {
  const std::string text = compilerFileText(luaPath);
  bytes.assign(text.begin(), text.end());
  return true;
}

// HOME and the XDG folders in a temporary folder, so the export log goes
// to the test's own cache root.
class BytecodeCompilerTest : public ::testing::Test {
 protected:
  // Must stay declared before the ScopedEnv members, because their initializers read it and
  // members are built in declaration order. Destruction runs the other way, so the folder outlives
  // them.
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  ScopedEnv cacheEnv{"XDG_CACHE_HOME", (home / "cache").string()};
  ScopedEnv configEnv{"XDG_CONFIG_HOME", (home / "config").string()};
  TempDir work;

  static std::string firstGame() { return compilerFileText(std::string(ZRV_SAMPLES_DIR) + "/FirstGame.xml"); }

  // The job folder is named but not created, so compile() has to make it. The empty second field
  // is the media path, for which the log test expects the "media" folder beside the executable.
  BytecodeCompileInput input(const std::string& gameXml) const {
    return BytecodeCompileInput{gameXml, "", (work / "job").string(), copyLuaFile};
  }

  fs::path exportLog() const { return fs::path(FileManager::getCachePath("Zorvane3D")) / "zrv_export.log"; }

  // A log that does not exist gives an empty list. std::getline() drops the line ends and adds no
  // empty last element for a final newline, so back() is the last message.
  std::vector<std::string> exportLogLines() const {
    std::istringstream text(compilerFileText(exportLog()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }
};

// A compile result naming files of a work folder, with the given contents;
// an absent content leaves the file out.
struct PackageSources {
  // Built before the constructor body uses it, and owns the files for as long as this object
  // lives. The result's paths are set even for a file that is left out, since buildPackage() names
  // them in its errors.
  TempDir folder;
  BytecodeCompileResult result;

  PackageSources(const std::optional<std::string>& meta, const std::optional<std::string>& assets,
                 const std::optional<std::string>& binDat) {
    result.ok = true;
    result.metaJsonPath = (folder / "meta.json").string();
    result.assetsXmlPath = (folder / "assets.xml").string();
    result.bytecodePath = (folder / "bin.dat").string();
    // An empty string still creates an empty file; std::nullopt creates none. Each temporary
    // stream closes at the end of its statement, so the contents are on disk before a test reads
    // them.
    if (meta) std::ofstream(result.metaJsonPath, std::ios::binary) << *meta;
    if (assets) std::ofstream(result.assetsXmlPath, std::ios::binary) << *assets;
    if (binDat) std::ofstream(result.bytecodePath, std::ios::binary) << *binDat;
  }
};

const std::string kMeta = "{\n  \"compilerVersion\": 146,\n  \"yieldCount\": 3\n}\n";
const std::string kAssets = "<?xml version=\"1.0\"?>\n<Quillmoor3D guidId=\"g\" />\n";
const std::string kLua = "local a = 1\nprint(a)\n";

}  // namespace

TEST_F(BytecodeCompilerTest, compilesTheSampleInItsWorkFolder) {
  const BytecodeCompileResult result = BytecodeCompiler::compile(input(firstGame()));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.error, "");
  const fs::path job = fs::absolute(work / "job");
  EXPECT_EQ(result.bytecodePath, (job / "bin.dat").string());
  EXPECT_EQ(result.assetsXmlPath, (job / "assets.xml").string());
  EXPECT_EQ(result.metaJsonPath, (job / "meta.json").string());
  for (const char* name : {"input.xml", "script.lua", "assets.xml", "meta.json", "bin.dat", "ZrvCompiler.log"}) {
    EXPECT_TRUE(fs::is_regular_file(job / name)) << name;
  }
  EXPECT_EQ(compilerFileText(job / "input.xml"), firstGame());
  // Holds because copyLuaFile() returns the script's own bytes; it shows that compile() stores the
  // callback's output unchanged.
  EXPECT_EQ(compilerFileText(job / "bin.dat"), compilerFileText(job / "script.lua"));
  EXPECT_NE(compilerFileText(job / "meta.json").find("\"compilerVersion\": 146"), std::string::npos);
}

TEST_F(BytecodeCompilerTest, theExportLogHoldsEachStepInOrder) {
  const BytecodeCompileResult result = BytecodeCompiler::compile(input(firstGame()));
  ASSERT_TRUE(result.ok) << result.error;
  const std::string exeDir = FileManager::getExecutableDir();
  const fs::path job = fs::absolute(work / "job");
  const std::string lua = (job / "script.lua").string();
  const std::vector<std::string> lines = exportLogLines();
  // Six lines are checked from the front and two from the end, so 8 is the least that keeps those
  // checks on separate lines. The compiler's output may itself span lines, which is why the last
  // two are counted from the end.
  ASSERT_GE(lines.size(), 8u);
  // The work folder is logged as it was passed in, while the path of "input.xml" is already
  // absolute.
  EXPECT_EQ(lines[0], "BytecodeCompiler::compile: workDir='" + (work / "job").string() + "' inputXml='" +
                          (job / "input.xml").string() + "' inputMediaPath=''");
  EXPECT_EQ(lines[1], "BytecodeCompiler::locateCompilerExe: exeDir='" + exeDir + "'");
  EXPECT_EQ(lines[2], "BytecodeCompiler::locateCompilerExe: candidate='" + exeDir + "/ZrvCompiler' exists=true");
  EXPECT_EQ(lines[3], "BytecodeCompiler::compile: resolved compiler exe='" + exeDir + "/ZrvCompiler'");
  EXPECT_EQ(lines[4], "BytecodeCompiler::compile: mediaPath='" + exeDir + "/media' \u2014 launching ZrvCompiler");
  // rfind() with position 0 can match at the very start and nowhere else, so this is a prefix
  // test; the compiler's output after it is left open.
  EXPECT_EQ(lines[5].rfind("BytecodeCompiler::compile: ZrvCompiler exitCode=0 output='", 0), 0u) << lines[5];
  // The callback copies the script, so the script's size is also the bytecode size in the log.
  const std::string size = std::to_string(fs::file_size(lua));
  EXPECT_EQ(lines[lines.size() - 2], "BytecodeCompiler::compile: luaDump produced " + size + " bytes of bytecode");
  EXPECT_EQ(lines.back(), "BytecodeCompiler: compiled OK -> " + result.bytecodePath);

  std::string error = "kept";
  ASSERT_TRUE(BytecodeCompiler::buildPackage(result, (work / "game.zip").string(), error));
  EXPECT_EQ(exportLogLines().back(), "BytecodeCompiler: built package -> " + (work / "game.zip").string());
}

TEST_F(BytecodeCompilerTest, inputErrorsAreCaughtInOrder) {
  // An ordinary file stands where the work folder would go, so "input.xml" cannot be created below
  // it.
  std::ofstream(work / "a-file") << "x";
  // The first case lacks both the work folder and the callback and expects the work folder's
  // message, which fixes the order of the two checks. The next two lack one each, and the last
  // passes both checks and fails on writing.
  const struct {
    BytecodeCompileInput input;
    std::string error;
  } cases[] = {
      {{"<Quillmoor3D/>", "", "", nullptr}, "workDir is empty"},
      {{"<Quillmoor3D/>", "", "", copyLuaFile}, "workDir is empty"},
      {{"<Quillmoor3D/>", "", (work / "job").string(), nullptr}, "luaDump callback not provided"},
      {{"<Quillmoor3D/>", "", (work / "a-file").string(), copyLuaFile},
       "failed to write input.xml to " + (fs::absolute(work / "a-file") / "input.xml").string()},
  };
  for (const auto& [compileInput, error] : cases) {
    const BytecodeCompileResult result = BytecodeCompiler::compile(compileInput);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, error);
  }
  // Each test gets a new fixture and so a new cache root, which means a log found here could come
  // from nowhere but the calls above.
  EXPECT_FALSE(fs::exists(exportLog())) << "these failures are not logged";
}

TEST_F(BytecodeCompilerTest, aDocumentThatDoesNotParseFailsWithTheCompilersMessage) {
  // The document stops in the middle of a tag, so the failure comes from the compiler process and
  // its exit code rather than from the input checks.
  const BytecodeCompileResult result = BytecodeCompiler::compile(input("<Quillmoor3D><Cube"));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error.rfind("ZrvCompiler exited with code 1: ", 0), 0u) << result.error;
  EXPECT_NE(result.error.find("Error: Failed to parse XML file"), std::string::npos) << result.error;
  const std::string log = compilerFileText(exportLog());
  const std::string last = "BytecodeCompiler::compile: ERROR " + result.error + "\n";
  // Keeps the subtraction below from wrapping around: with a log shorter than the expected line,
  // substr() would get a huge position and throw.
  ASSERT_GE(log.size(), last.size());
  EXPECT_EQ(log.substr(log.size() - last.size()), last);
}

TEST_F(BytecodeCompilerTest, aBrokenDocumentAfterAGoodOneLeavesNoOutputOfTheFirst) {
  // Both runs use the same job folder, so the first one leaves real outputs behind that the second
  // has to clear. Otherwise a caller could take the old program for the new one.
  ASSERT_TRUE(BytecodeCompiler::compile(input(firstGame())).ok);
  const BytecodeCompileResult result = BytecodeCompiler::compile(input("<Quillmoor3D><Cube"));
  EXPECT_FALSE(result.ok);
  for (const char* name : {"script.lua", "assets.xml", "meta.json", "bin.dat"}) {
    EXPECT_FALSE(fs::exists(work / "job" / name)) << name;
  }
  // The paths are filled in for a failed compile too, so a path in the result is no sign of
  // success; "ok" is.
  EXPECT_EQ(result.bytecodePath, (fs::absolute(work / "job") / "bin.dat").string());
}

TEST_F(BytecodeCompilerTest, aCallbackWithoutBytesFails) {
  BytecodeCompileInput compileInput = input(firstGame());
  // The callback claims success but leaves the vector empty, so compile() has to judge the bytes
  // as well as the return value.
  compileInput.luaDump = [](const std::string&, std::vector<std::uint8_t>&) { return true; };
  const BytecodeCompileResult result = BytecodeCompiler::compile(compileInput);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error,
            "luaDump failed to produce bytecode from " + (fs::absolute(work / "job") / "script.lua").string());
  EXPECT_FALSE(fs::exists(result.bytecodePath));
}

TEST_F(BytecodeCompilerTest, aPackageHoldsItsThreeEntriesDeflatedInOrder) {
  PackageSources sources(kMeta, kAssets, kLua);
  // The folder "out" does not exist yet, so buildPackage() has to create the parent of the output
  // path.
  const fs::path package = work / "out" / "bin.dat";
  std::string error = "earlier text";
  ASSERT_TRUE(BytecodeCompiler::buildPackage(sources.result, package.string(), error));
  // A successful build leaves the error text alone, so callers must go by the return value and not
  // by whether the text is empty.
  EXPECT_EQ(error, "earlier text");

  // This unzip mode prints bare names, one to a line, in the order the archive lists them.
  EXPECT_EQ(compilerCommand("unzip -Z1 " + package.string()).first, "meta.json\nassets.xml\nbin.dat\n");
  const std::string listing = compilerCommand("unzip -v " + package.string()).first;
  std::size_t deflated = 0;
  for (std::size_t at = listing.find("Defl:N"); at != std::string::npos; at = listing.find("Defl:N", at + 1)) {
    ++deflated;
  }
  EXPECT_EQ(deflated, 3u) << listing;
  EXPECT_TRUE(compilerCommand("unzip -tq " + package.string()).second);
  const std::pair<const char*, std::string> entries[] = {
      {"meta.json", kMeta}, {"assets.xml", kAssets}, {"bin.dat", kLua}};
  const std::string archive = compilerFileText(package);
  ZipReader reader(archive.data(), archive.size());
  for (const auto& [name, content] : entries) {
    EXPECT_EQ(compilerCommand("unzip -p " + package.string() + " " + name).first, content) << name;
    std::string bytes;
    EXPECT_EQ(reader.read(name, GamePackage::kMaxAssetsXmlBytes, bytes), ZipReader::Entry::found) << name;
    EXPECT_EQ(bytes, content) << name;
  }
  std::string bytes;
  // Entry names are matched by exact case, so the same letters in capitals count as missing.
  EXPECT_EQ(reader.read("BIN.DAT", GamePackage::kMaxBinDatBytes, bytes), ZipReader::Entry::missing);
}

TEST_F(BytecodeCompilerTest, withoutMetadataAndAssetsThePackageHoldsTheProgramAlone) {
  PackageSources sources(std::nullopt, std::nullopt, kLua);
  const fs::path package = work / "bin.dat";
  std::string error;
  ASSERT_TRUE(BytecodeCompiler::buildPackage(sources.result, package.string(), error));
  EXPECT_EQ(compilerCommand("unzip -Z1 " + package.string()).first, "bin.dat\n");
}

TEST_F(BytecodeCompilerTest, aFailedBuildLeavesNoPackageAtTheOutputPath) {
  PackageSources withoutProgram(kMeta, kAssets, std::nullopt);
  PackageSources assetsAsAFolder(kMeta, std::nullopt, kLua);
  // A folder in the place of "assets.xml" exists but cannot be read as a file. That is an error,
  // unlike an absent "assets.xml", which is simply left out.
  fs::create_directory(assetsAsAFolder.result.assetsXmlPath);
  PackageSources oversizedAssets(kMeta, "", kLua);
  // Grows the empty file to one byte past the limit, 33554432 + 1 = 33554433, the smallest size
  // that must be refused.
  fs::resize_file(oversizedAssets.result.assetsXmlPath, GamePackage::kMaxAssetsXmlBytes + 1);
  const fs::path package = work / "bin.dat";
  const struct {
    const BytecodeCompileResult& result;
    std::string error;
  } cases[] = {
      {withoutProgram.result, "package entry missing: bin.dat (" + withoutProgram.result.bytecodePath + ")"},
      {assetsAsAFolder.result,
       "failed to add assets.xml to package: " + assetsAsAFolder.result.assetsXmlPath + ": not a readable file"},
      {oversizedAssets.result, "package entry too large: assets.xml (33554433 bytes, the limit is 33554432)"},
  };
  for (const auto& [result, expected] : cases) {
    // Written anew for each case, because the failed build before it has removed the file. Without
    // it the check below would pass even if buildPackage() never deleted anything.
    std::ofstream(package) << "an earlier package";
    std::string error;
    EXPECT_FALSE(BytecodeCompiler::buildPackage(result, package.string(), error));
    EXPECT_EQ(error, expected);
    EXPECT_FALSE(fs::exists(package)) << expected;
  }
}

TEST_F(BytecodeCompilerTest, aFailedCompileResultIsNotPackaged) {
  PackageSources sources(kMeta, kAssets, kLua);
  // The three source files are present and valid, so the refusal can rest on this flag alone.
  sources.result.ok = false;
  const fs::path package = work / "new" / "bin.dat";
  std::string error;
  EXPECT_FALSE(BytecodeCompiler::buildPackage(sources.result, package.string(), error));
  EXPECT_EQ(error, "buildPackage called on a failed compile result");
  // The refusal comes before any work on the output path: not even its parent folder is made.
  EXPECT_FALSE(fs::exists(work / "new"));
}
