#include "utils/export/ExportStaging.h"

#include "utils/core/FailureReason.h"
#include "utils/core/ZrvLog.h"
#include "utils/export/ComponentManager.h"
#include "utils/export/PendingFile.h"
#include "utils/storage/AtomicFileWriter.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/ZipWriter.h"

#include <cerrno>
#include <exception>
#include <filesystem>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

// Staged trees are a template's and a game's few folders; anything deeper
// is a hostile or broken tree.
constexpr std::size_t kMaxZipDepth = 128;

void logStaging(const std::string& message) { ZrvLog::message("ExportStaging: " + message); }

// The staging folder is emptied with everything below it, so it must be a
// folder of our own: strictly below the Documents folder's "Zorvane3D".
// Without a Documents folder there is no folder of our own.
bool isOwnStagingFolder(const fs::path& staging) {
  return !FileManager::hasParentTraversal(staging.string()) &&
         FileManager::isStrictlyInside(FileManager::getUserDocumentsPath("Zorvane3D"), staging);
}

// The bytes of the file `from` over the file `to`, with its permission
// bits. The library's copy reports a disk that fills up mid-copy as an
// input/output error; this one reports what the write said.
std::error_code copyFileOver(const fs::path& from, const fs::path& to) {
  const auto lastError = [] { return std::error_code(errno, std::generic_category()); };
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return lastError();
  struct stat status {};
  std::error_code ec;
  int out = -1;
  if (::fstat(in, &status) != 0) {
    ec = lastError();
  } else if ((out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) < 0) {
    ec = lastError();
  }
  std::vector<char> buffer(std::size_t{1} << 16);
  while (!ec) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ec = lastError();
    if (got <= 0) break;
    for (ssize_t done = 0; !ec && done < got;) {
      const ssize_t put = ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno != EINTR) ec = lastError();
      if (put > 0) done += put;
    }
  }
  if (!ec && out >= 0 && ::fchmod(out, status.st_mode & 0777) != 0) ec = lastError();
  if (out >= 0 && ::close(out) != 0 && !ec) ec = lastError();
  ::close(in);
  return ec;
}

// Copies the contents of `from` (or the file it names) into the folder `to`,
// merging folders and replacing files, less an entry named `leftOutAtTop`
// at the top of `from`. Links inside are passed over, so no file from
// elsewhere on the machine is copied; the walk keeps its own stack. On an
// error `reason`, when given, names what failed (systemReason).
std::error_code mergeInto(const fs::path& from, const fs::path& to, const fs::path& leftOutAtTop,
                          std::string* reason) {
  std::error_code ec;
  const auto failed = [&](const std::string& action, const fs::path& path) {
    if (reason) *reason = systemReason(action, path.string(), ec.value());
    return ec;
  };
  const fs::path source = fs::canonical(from, ec);
  if (ec) return failed("read", from);
  if (!fs::is_directory(source, ec)) {
    if (ec) return failed("read", source);
    ec = copyFileOver(source, to / source.filename());
    return ec ? failed("copy " + source.string() + " to", to / source.filename()) : ec;
  }
  std::vector<std::pair<fs::path, fs::path>> pending{{source, to}};
  while (!pending.empty()) {
    const auto [folder, target] = std::move(pending.back());
    pending.pop_back();
    fs::create_directory(target, ec);
    if (ec) return failed("make", target);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (!leftOutAtTop.empty() && folder == source && it->path().filename() == leftOutAtTop) continue;
      const fs::file_status status = it->symlink_status(ec);
      if (ec) return failed("read", it->path());
      const fs::path destination = target / it->path().filename();
      if (fs::is_directory(status)) {
        pending.emplace_back(it->path(), destination);
      } else if (fs::is_regular_file(status)) {
        ec = copyFileOver(it->path(), destination);
        if (ec) return failed("copy " + it->path().string() + " to", destination);
      }
    }
    if (ec) return failed("read", folder);
  }
  return {};
}

// A template as installed holds the install's version record at its top;
// the record is the cache's, so no deliverable carries it.
std::error_code stageTemplate(const fs::path& templateDir, const fs::path& to, std::string* reason) {
  return mergeInto(templateDir, to, ComponentManager::kVersionRecord, reason);
}

std::string readDirectoryFailure(const fs::path& folder, const std::string& reason) {
  return "Failed to read directory '" + folder.string() + "': " + reason;
}

// Adds every regular file below `root`, depth first in listing order: a
// subfolder's files go in where the subfolder comes up in its parent's
// listing. Links are passed over, so a link back to an ancestor cannot loop.
bool addDirectoryToZip(ZipWriter& writer, const fs::path& root, std::size_t& added, std::string& error) {
  struct Level {
    fs::directory_iterator it;
    fs::path folder;
    std::string prefix;
  };
  std::vector<Level> levels;
  const auto open = [&](const fs::path& folder, std::string prefix) {
    if (levels.size() >= kMaxZipDepth) {
      error = readDirectoryFailure(folder, "folders nested too deeply");
      return false;
    }
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
      error = readDirectoryFailure(folder, ec.message());
      return false;
    }
    levels.push_back({std::move(it), folder, std::move(prefix)});
    return true;
  };
  if (!open(root, "")) return false;
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.it == fs::directory_iterator()) {
      levels.pop_back();
      continue;
    }
    const fs::directory_entry entry = *level.it;
    const std::string name = level.prefix + entry.path().filename().string();
    std::error_code ec;
    level.it.increment(ec);
    if (ec) {
      error = readDirectoryFailure(level.folder, ec.message());
      return false;
    }
    // An entry that vanished after it was listed has no type: passed over.
    const fs::file_status status = entry.symlink_status(ec);
    if (ec) continue;
    if (fs::is_directory(status)) {
      if (!open(entry.path(), name + "/")) return false;
    } else if (fs::is_regular_file(status)) {
      if (!writer.addFile(name, entry.path().string())) {
        error = withReason("Failed to add '" + name + "' to the zip archive.", writer.error());
        return false;
      }
      ++added;
    }
  }
  return true;
}

// libzip writes no file for an archive without entries: an empty folder
// still gives a valid archive, the bare end-of-central-directory record.
bool writeEmptyZip(const std::string& path, std::string& reason) {
  static constexpr char kEndRecord[22] = {'P', 'K', 5, 6};
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool written = fd >= 0 && ::write(fd, kEndRecord, sizeof kEndRecord) == static_cast<ssize_t>(sizeof kEndRecord);
  int failure = written ? 0 : errno;
  if (fd >= 0 && ::close(fd) != 0 && written) {
    written = false;
    failure = errno;
  }
  if (!written) reason = systemReason("write", path, failure == 0 ? EIO : failure);
  return written;
}

bool assemble(const ExportStagingInput& input, std::string& error) {
  const fs::path staging(input.stagingDir);
  if (staging.empty()) {
    error = ExportStaging::kNoDocumentsFolder;
    return false;
  }
  if (!isOwnStagingFolder(staging)) {
    error = "Failed to create the export work directory.";
    return false;
  }
  std::error_code removed;
  fs::remove_all(staging, removed);
  std::error_code ec;
  if (!fs::create_directories(staging, ec)) {
    // Not made anew: it could not be made, or what it held could not all
    // be removed.
    const std::error_code& why = ec ? ec : removed;
    error = withReason("Failed to create the export work directory.",
                       why ? systemReason(ec ? "make" : "empty", input.stagingDir, why.value())
                           : "cannot empty " + input.stagingDir);
    return false;
  }
  std::string why;
  if (stageTemplate(input.templateDir, staging, &why)) {
    error = withReason("Failed to copy the export template", why);
    return false;
  }
  if ((ec = copyFileOver(input.binDatPath, staging / "bin.dat"))) {
    error = withReason("Failed to copy bin.dat",
                       systemReason("copy " + input.binDatPath + " to", (staging / "bin.dat").string(), ec.value()));
    return false;
  }
  if (!AtomicFileWriter::write(staging / "app.json", input.appJson.data(), input.appJson.size(), why)) {
    error = withReason("Failed to write app.json.", why);
    return false;
  }
  if (!input.assetsDir.empty() && FileManager::fileSystemFileExists(input.assetsDir)) {
    if (mergeInto(input.assetsDir, staging, {}, &why)) {
      error = withReason("Failed to merge game assets", why);
      return false;
    }
  }
  return true;
}

constexpr const char* kZipNotCreated = "Failed to create the output zip archive.";

bool zip(const fs::path& root, const fs::path& zipPath, std::string& error) {
  if (zipPath.has_parent_path()) FileManager::createDirectories(zipPath.parent_path().string());
  // An export killed mid-zip left its temporary archive and the ZIP
  // library's own "<temporary>.<suffix>"; this run's go whatever it ends
  // with, and the earlier archive stays until the rename replaces it.
  PendingFile pending(zipPath.string());
  ZipWriter writer(pending.path());
  if (!writer.isOpen()) {
    error = withReason(kZipNotCreated, writer.error());
    return false;
  }
  std::size_t added = 0;
  if (!addDirectoryToZip(writer, root, added, error)) {
    writer.discard();
    return false;
  }
  std::string reason;
  bool written = false;
  if (added == 0) {
    writer.discard();
    written = writeEmptyZip(pending.path(), reason);
  } else {
    written = writer.close();
    if (!written) reason = writer.error();
  }
  if (!written) {
    error = withReason(kZipNotCreated, reason);
    return false;
  }
  if (!pending.commit(reason)) {
    error = withReason("Failed to finalize the output zip", reason);
    return false;
  }
  return true;
}

template <typename Step>
bool guarded(const char* activity, std::string& error, Step&& step) {
  error.clear();
  try {
    return step();
  } catch (const std::exception& e) {
    error = std::string("Unexpected error while ") + activity + ": " + e.what();
  } catch (...) {
    error = std::string("Unexpected unknown error while ") + activity + ".";
  }
  logStaging(error);
  return false;
}

}  // namespace

std::error_code ExportStaging::copyFile(const std::string& from, const std::string& to) {
  return copyFileOver(from, to);
}

std::error_code ExportStaging::mergeInto(const std::string& from, const std::string& to, std::string* reason) {
  return Zorvane3D::mergeInto(from, to, {}, reason);
}

std::error_code ExportStaging::stageTemplate(const std::string& templateDir, const std::string& to,
                                             std::string* reason) {
  return Zorvane3D::stageTemplate(templateDir, to, reason);
}

bool ExportStaging::assembleTree(const ExportStagingInput& input, std::string& error) {
  return guarded("staging", error, [&] { return assemble(input, error); });
}

bool ExportStaging::zipTree(const std::string& rootFolder, const std::string& zipPath, std::string& error) {
  return guarded("zipping", error, [&] { return zip(rootFolder, zipPath, error); });
}

bool ExportStaging::checkPackagerInput(const std::string& templateDir, const std::string& binDatPath,
                                       const std::string& gameName, const std::string& outputZipPath,
                                       std::string& error) {
  if (templateDir.empty() || !FileManager::fileSystemFileExists(templateDir)) {
    error = "Export template not found. Please make sure the template was downloaded.";
  } else if (!FileManager::fileSystemFileExists(binDatPath)) {
    error = "Compiled game data (bin.dat) not found.";
  } else if (gameName.empty()) {
    error = "Game name is empty.";
  } else if (!FileManager::isValidFolderName(gameName)) {
    // The name becomes one folder below the staging root, which is emptied.
    error = "Game name is not a valid file name.";
  } else if (outputZipPath.empty()) {
    error = "Output zip path is empty.";
  } else {
    return true;
  }
  return false;
}

std::string ExportStaging::stagingFolderFor(const std::string& platformFolder, const std::string& gameName) {
  const std::string documents = FileManager::getUserDocumentsPath("Zorvane3D");
  if (documents.empty()) return {};
  return (fs::path(documents) / platformFolder / gameName).string();
}

bool ExportStaging::runPackaging(const std::function<bool()>& body, std::string& error,
                                 const std::function<void(const std::string&)>& log) {
  error.clear();
  try {
    return body();
  } catch (const std::exception& e) {
    error = std::string("Unexpected error while packaging: ") + e.what();
  } catch (...) {
    error = "Unexpected unknown error while packaging.";
  }
  log(error);
  return false;
}

}  // namespace Zorvane3D
