/*
 * Opens, measures and reads an install file through one descriptor, so the checks and the read
 * concern the same file even if the path is replaced meanwhile. loadConfig feeds the text from
 * readText to OGRE's parser out of memory, and the two require functions turn the wording of
 * folderProblem into an exception. Nothing is kept between calls.
 */
#include "utils/core/InstallFile.h"

#include "utils/core/FileDescriptor.h"

#include <OgreConfigFile.h>
#include <OgreDataStream.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zorvane3D {

BrokenInstallFile::BrokenInstallFile(const std::string& path, const std::string& problem)
    : std::runtime_error(path + " " + problem) {}

namespace {

// Bytes from 0x80 up pass, so UTF-8 text is accepted. The parameter is unsigned because 0xC3 in a
// signed char would be negative and fail the first test.
bool isTextByte(unsigned char byte) {
  return byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f' || byte == '\v';
}

std::string unreadable(int error) { return std::string("cannot be read (") + std::strerror(error) + ")"; }

}  // namespace

std::string InstallFile::readText(const std::string& path, std::size_t maxBytes) {
  // Non-blocking: a FIFO in the file's place opens without a writer, and
  // is then refused for what it is.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) {
    if (errno == ENOENT) throw BrokenInstallFile(path, "is missing");
    throw BrokenInstallFile(path, unreadable(errno));
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) throw BrokenInstallFile(path, unreadable(errno));
  if (S_ISDIR(info.st_mode)) throw BrokenInstallFile(path, "is a folder, not a file");
  if (!S_ISREG(info.st_mode)) throw BrokenInstallFile(path, "is not a regular file");
  if (info.st_size == 0) throw BrokenInstallFile(path, "is empty");
  // Refused before the buffer is allocated. With the default limit, 1048576 bytes still pass and
  // 1048577 do not.
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    throw BrokenInstallFile(path, "is too large (" + std::to_string(info.st_size) + " bytes)");
  }
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t used = 0;
  while (used < text.size()) {
    // A read may deliver less than asked, so the next one continues at `used`. Bytes appended
    // after fstat lie beyond the buffer and are left out.
    const ssize_t got = ::read(file.get(), text.data() + used, text.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw BrokenInstallFile(path, unreadable(errno));
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  // A file cut short while it was read holds what was there.
  text.resize(used);
  if (text.empty()) throw BrokenInstallFile(path, "is empty");
  if (!std::all_of(text.begin(), text.end(), [](char c) { return isTextByte(static_cast<unsigned char>(c)); })) {
    throw BrokenInstallFile(path, "is not text");
  }
  return text;
}

void InstallFile::loadConfig(Ogre::ConfigFile& config, const std::string& path, const std::string& required) {
  std::string text = readText(path);
  // The stream reads straight from the buffer of `text`, which therefore has to outlive the load.
  Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(path, text.data(), text.size()));
  config.load(stream);
  if (required.empty()) return;
  // One section holding the setting is enough. When none does, `config` is already filled by the
  // time of the throw.
  for (const auto& [section, settings] : config.getSettingsBySection()) {
    if (settings.count(required) > 0) return;
  }
  throw BrokenInstallFile(path, "names no " + required);
}

std::string InstallFile::folderProblem(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno == ENOENT ? "is missing" : unreadable(errno);
  return S_ISDIR(info.st_mode) ? std::string() : "is not a folder";
}

void InstallFile::requireFolder(const std::string& path) {
  const std::string problem = folderProblem(path);
  if (!problem.empty()) throw BrokenInstallFile(path, problem);
}

void InstallFile::requireNamedFolder(const std::string& file, const std::string& folder) {
  const std::string problem = folderProblem(folder);
  if (!problem.empty()) throw BrokenInstallFile(file, "names the folder " + folder + ", which " + problem);
}

}  // namespace Zorvane3D
