/*
 * Packs the outputs of a successful compile into one zip archive. buildPackage() opens the writer
 * on the target path, walks a small table of entries, checks each source file for presence and
 * size before adding it, and closes the archive last. Once the writer is open, failures go through
 * failBuild(), which drops the archive and sets the error sentence.
 */
#include "utils/export/BytecodeCompiler.h"

#include "utils/export/ExportLog.h"
#include "utils/export/GamePackage.h"
#include "utils/storage/ZipWriter.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

// `source` refers to a path string inside the compile result, so the table must not outlive that
// result.
struct PackageEntry {
  const char* name;
  const std::string& source;
  bool required;
  std::uint64_t maxBytes;
};

// The archive is written only when every entry is in place; a failed build
// also removes an older package at the path, so no package of another
// build stands there.
bool failBuild(ZipWriter& writer, const std::string& outputZipPath, std::string& error, const std::string& sentence) {
  // The writer was opened on this same path, so it is told to discard before the file is removed.
  // A file that is already gone is no error here.
  writer.discard();
  std::error_code ec;
  fs::remove(outputZipPath, ec);
  error = sentence;
  return false;
}

}  // namespace

bool BytecodeCompiler::buildPackage(const BytecodeCompileResult& result, const std::string& outputZipPath,
                                    std::string& error) {
  // A failed result can carry filled paths as well, so `ok` is tested and not the paths.
  if (!result.ok) {
    error = "buildPackage called on a failed compile result";
    return false;
  }
  std::error_code ec;
  const fs::path folder = fs::path(outputZipPath).parent_path();
  // A bare name such as "game.zip" has no parent folder, so there is nothing to create.
  if (!folder.empty()) fs::create_directories(folder, ec);

  ZipWriter writer(outputZipPath);
  if (!writer.isOpen()) {
    error = "failed to create package zip at " + outputZipPath;
    return false;
  }
  const PackageEntry entries[] = {
      {GamePackage::kMetaJsonEntry, result.metaJsonPath, false, GamePackage::kMaxMetaJsonBytes},
      {GamePackage::kAssetsXmlEntry, result.assetsXmlPath, false, GamePackage::kMaxAssetsXmlBytes},
      {GamePackage::kBinDatEntry, result.bytecodePath, true, GamePackage::kMaxBinDatBytes},
  };
  for (const PackageEntry& entry : entries) {
    const std::string name = entry.name;
    // A compile without "meta.json" still gives a package, while a missing "bin.dat" ends the
    // build.
    if (entry.source.empty() || !fs::exists(entry.source, ec)) {
      if (!entry.required) continue;
      return failBuild(writer, outputZipPath, error, "package entry missing: " + name + " (" + entry.source + ")");
    }
    // The runtime refuses an entry past its limit: no such package is made.
    const std::uintmax_t size = fs::is_regular_file(entry.source, ec) ? fs::file_size(entry.source, ec) : 0;
    // The limit itself is allowed: with a limit of 100 bytes, 100 pass and 101 fail. When the size
    // cannot be read, the value is meaningless, so the comparison is skipped and addFile()
    // decides.
    if (!ec && size > entry.maxBytes) {
      return failBuild(writer, outputZipPath, error,
                       "package entry too large: " + name + " (" + std::to_string(size) + " bytes, the limit is " +
                           std::to_string(entry.maxBytes) + ")");
    }
    if (!writer.addFile(name, entry.source)) {
      return failBuild(writer, outputZipPath, error, "failed to add " + name + " to package: " + writer.error());
    }
  }
  // Closing can fail too, so success is logged and returned only after it.
  if (!writer.close()) {
    return failBuild(writer, outputZipPath, error,
                     "failed to write package zip at " + outputZipPath + ": " + writer.error());
  }
  appendExportLog("BytecodeCompiler: built package -> " + outputZipPath);
  return true;
}

}  // namespace Zorvane3D
