#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Zorvane3D {

// What the editor's export hands to a compile.
struct BytecodeCompileInput {
  using LuaDump = std::function<bool(const std::string& luaPath, std::vector<std::uint8_t>& bytecode)>;

  // The game document, written byte for byte into "input.xml".
  std::string gameXml;
  // A folder holding "codeSchema.xml"; may be empty.
  std::string mediaPath;
  // Created with its parents when missing; must not be empty.
  std::string workDir;
  // Checks the Lua file at the given path and appends what "bin.dat" is to
  // carry; false when the file does not pass.
  LuaDump luaDump;
};

struct BytecodeCompileResult {
  bool ok = false;
  // One sentence when `ok` is false.
  std::string error;
  // In the work folder; filled once it exists, also when a later step fails.
  std::string bytecodePath;
  std::string assetsXmlPath;
  std::string metaJsonPath;
};

// Compiles a game document into the files of its game package by running
// the script compiler program in a work folder, and packs them. Steps and
// their outcome go to the export log "zrv_export.log".
class BytecodeCompiler {
 public:
  BytecodeCompiler() = delete;

  // A compile that takes longer than this is ended.
  static constexpr std::chrono::seconds kCompilerTimeout = std::chrono::minutes(10);

  // Writes "input.xml", runs ZrvCompiler for "script.lua", "assets.xml" and
  // "meta.json" (the outputs of an earlier run are deleted first), passes
  // "script.lua" through `luaDump` and writes the result to "bin.dat".
  // Never throws.
  static BytecodeCompileResult compile(const BytecodeCompileInput& input);

  // "ZrvCompiler" beside the running program; empty when it is not there.
  static std::string locateCompilerExe();

  // Zips "meta.json" and "assets.xml" (each when present) and "bin.dat" of
  // a successful compile into a new package at `outputZipPath`. On failure
  // returns false with one sentence in `error`, and no file is left at
  // `outputZipPath`; on success `error` is left as it was.
  static bool buildPackage(const BytecodeCompileResult& result, const std::string& outputZipPath, std::string& error);
};

}  // namespace Zorvane3D
