/*
 * Turns a game document into bytecode by driving an external compiler process inside a work
 * folder. compile() wraps one CompileRun, whose run() clears earlier outputs, writes the input,
 * finds the compiler and a media folder, launches it, then hands the generated Lua to the caller's
 * luaDump callback. Each step depends on files left by the one before, so their order matters. The
 * steps share one result object, which is returned on success and failure alike and which
 * buildPackage() later takes.
 */
#include "utils/export/BytecodeCompiler.h"

#include "utils/core/FailureReason.h"
#include "utils/export/ExportLog.h"
#include "utils/export/ProcessRunner.h"
#include "utils/storage/CaseBlindFolder.h"
#include "utils/storage/FileManager.h"

#include <exception>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

// Joined to the folder as it stands; no file extension is added.
constexpr const char* kCompilerName = "ZrvCompiler";

// Binary mode keeps the bytes as given on platforms that translate line ends, and an existing file
// is replaced. False when the file cannot be opened or the write fails.
bool writeFileBytes(const fs::path& path, const char* data, std::size_t size) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file.is_open()) return false;
  file.write(data, static_cast<std::streamsize>(size));
  return file.good();
}

// The error_code overload reports a failed lookup as false instead of throwing.
bool existsAt(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool hasCodeSchema(const fs::path& folder) { return existsAt(folder / "codeSchema.xml"); }

// The caller's media folder when it holds the code schema, else the
// "Media" folder beside the compiler (its name matched ignoring case: the
// project installs "media"), else the caller's as given. The compiler runs
// in the work folder, so a relative folder is made absolute.
std::string resolveMediaPath(const std::string& mediaPath, const fs::path& compiler) {
  std::string resolved = mediaPath;
  // The empty test comes first because an empty path joined with the schema's name would look in
  // the current folder of the editor.
  if (mediaPath.empty() || !hasCodeSchema(mediaPath)) {
    const auto besideCompiler = findFolderIgnoringCase(compiler.parent_path(), "Media");
    if (besideCompiler && hasCodeSchema(*besideCompiler)) resolved = besideCompiler->string();
  }
  // An empty path stays empty, which tells run() to leave out "--media-path".
  return resolved.empty() ? resolved : fs::absolute(resolved).string();
}

// State of a single compile. It keeps only a reference to the input, so the input must outlive it,
// and its result fills up as run() advances.
class CompileRun {
 public:
  explicit CompileRun(const BytecodeCompileInput& input) : input(input) {}

  BytecodeCompileResult run() {
    if (input.workDir.empty()) return fail("workDir is empty");
    if (!input.luaDump) return fail("luaDump callback not provided");
    std::error_code ec;
    // The error code is not read: the existence check that follows decides, and it also accepts a
    // folder that was there before.
    fs::create_directories(input.workDir, ec);
    if (!existsAt(input.workDir)) return fail("workDir does not exist and could not be created: " + input.workDir);

    // Absolute paths: the compiler runs with the work folder as its current
    // folder, so its own log lands there.
    const fs::path work = fs::absolute(input.workDir);
    const fs::path inputXml = work / "input.xml";
    const fs::path lua = work / "script.lua";
    // Filled before the steps that follow can fail, so a failed result still names these files.
    result.assetsXmlPath = (work / "assets.xml").string();
    result.metaJsonPath = (work / "meta.json").string();
    result.bytecodePath = (work / "bin.dat").string();

    // A compiler that writes no assets list or metadata must not leave an
    // earlier game's beside this one's.
    for (const fs::path& stale :
         {lua, fs::path(result.assetsXmlPath), fs::path(result.metaJsonPath), fs::path(result.bytecodePath)}) {
      // Removing a file that is not there is no error, so the check afterwards is what matters.
      // With the old script gone, a "script.lua" found after the launch comes from this run.
      fs::remove(stale, ec);
      if (existsAt(stale)) return fail("failed to remove the earlier output " + stale.string());
    }

    if (!writeFileBytes(inputXml, input.gameXml.data(), input.gameXml.size())) {
      return fail("failed to write input.xml to " + inputXml.string());
    }
    appendExportLog("BytecodeCompiler::compile: workDir='" + input.workDir + "' inputXml='" + inputXml.string() +
                    "' inputMediaPath='" + input.mediaPath + "'");

    const std::string compiler = BytecodeCompiler::locateCompilerExe();
    if (compiler.empty()) return failLogged("ZrvCompiler executable not found next to the editor (see zrv_export.log)");
    appendExportLog("BytecodeCompiler::compile: resolved compiler exe='" + compiler + "'");

    // Resolved only once the compiler is known, because the fallback media folder is looked for
    // beside it.
    const std::string mediaPath = resolveMediaPath(input.mediaPath, compiler);
    std::vector<std::string> arguments{"--input",         inputXml.string(),    "--output",      lua.string(),
                                       "--assets-output", result.assetsXmlPath, "--meta-output", result.metaJsonPath};
    if (!mediaPath.empty()) arguments.insert(arguments.end(), {"--media-path", mediaPath});
    appendExportLog("BytecodeCompiler::compile: mediaPath='" + mediaPath + "' \u2014 launching ZrvCompiler");

    std::int32_t exitCode = -1;
    std::string output;
    ProcessRunOptions options;
    options.timeout = BytecodeCompiler::kCompilerTimeout;
    options.workingFolder = work.string();
    // A false return is reported as a failed launch; a compiler that ran and gave up is told apart
    // below by its exit code.
    if (!ProcessRunner::run(compiler, arguments, &exitCode, &output, nullptr, nullptr, options)) {
      return failLogged("failed to launch ZrvCompiler: " + compiler);
    }
    appendExportLog("BytecodeCompiler::compile: ZrvCompiler exitCode=" + std::to_string(exitCode) + " output='" +
                    output + "'");
    // The whole output is in the log line above; the sentence carries
    // its last words.
    const std::string said = toolOutputReason(output);
    if (exitCode != 0) {
      // With exit code 2 and last words "bad node" the sentence ends in "code 2: bad node"; with
      // no output it ends after the number.
      return failLogged("ZrvCompiler exited with code " + std::to_string(exitCode) + (said.empty() ? "" : ": " + said));
    }
    // An exit code of 0 is not enough, the script must exist too. The assets list and metadata are
    // not checked here, as the package can do without them.
    if (!existsAt(lua)) {
      return failLogged("ZrvCompiler produced no Lua output at " + lua.string() +
                        (said.empty() ? "" : " \u2014 " + said));
    }

    std::vector<std::uint8_t> bytecode;
    // Empty bytecode counts as a failure even when the callback returns true.
    if (!input.luaDump(lua.string(), bytecode) || bytecode.empty()) {
      return failLogged("luaDump failed to produce bytecode from " + lua.string());
    }
    appendExportLog("BytecodeCompiler::compile: luaDump produced " + std::to_string(bytecode.size()) +
                    " bytes of bytecode");
    if (!writeFileBytes(result.bytecodePath, reinterpret_cast<const char*>(bytecode.data()), bytecode.size())) {
      return failLogged("failed to write bytecode to " + result.bytecodePath);
    }
    // Set only after "bin.dat" is written, so `ok` implies that every step before it passed.
    result.ok = true;
    appendExportLog("BytecodeCompiler: compiled OK -> " + result.bytecodePath);
    return result;
  }

  // Public because the handlers in compile() call it too. It returns a copy of the result,
  // including any paths filled so far; failLogged() adds a log line first.
  BytecodeCompileResult fail(const std::string& error) {
    result.ok = false;
    result.error = error;
    return result;
  }

 private:
  BytecodeCompileResult failLogged(const std::string& error) {
    appendExportLog("BytecodeCompiler::compile: ERROR " + error);
    return fail(error);
  }

  const BytecodeCompileInput& input;
  BytecodeCompileResult result;
};

}  // namespace

BytecodeCompileResult BytecodeCompiler::compile(const BytecodeCompileInput& input) {
  // Declared outside the try block so that the handlers can still reach its result. Calls such as
  // fs::absolute in run() have no error code and may throw.
  CompileRun run(input);
  try {
    return run.run();
  } catch (const std::exception& error) {
    return run.fail(std::string("BytecodeCompiler exception: ") + error.what());
  } catch (...) {
    return run.fail("BytecodeCompiler unknown exception");
  }
}

std::string BytecodeCompiler::locateCompilerExe() {
  const std::string folder = FileManager::getExecutableDir();
  appendExportLog("BytecodeCompiler::locateCompilerExe: exeDir='" + folder + "'");
  if (!folder.empty()) {
    const fs::path candidate = fs::path(folder) / kCompilerName;
    const bool exists = existsAt(candidate);
    appendExportLog("BytecodeCompiler::locateCompilerExe: candidate='" + candidate.string() +
                    "' exists=" + (exists ? "true" : "false"));
    if (exists) {
      std::error_code ec;
      const fs::path canonical = fs::weakly_canonical(candidate, ec);
      // Falls back to the plain path when it cannot be canonicalized. Otherwise symbolic links are
      // resolved, so resolveMediaPath() searches beside the real program and not beside a link to
      // it.
      return ec || canonical.empty() ? candidate.string() : canonical.string();
    }
  }
  appendExportLog("BytecodeCompiler: ZrvCompiler not found next to the editor (exeDir='" + folder + "')");
  return {};
}

}  // namespace Zorvane3D
