/*
 * Writes a download to a temporary file and moves it into place when it is complete. The calls run
 * from create through any number of appends to commit, and the destructor clears up whatever was
 * not committed. One descriptor serves both writing and reading back, and the byte count kept by
 * append tells readAll how much to expect.
 */
#include "utils/net/DownloadFile.h"

#include "utils/core/FailureReason.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zorvane3D {

namespace {

// Reads errno, so it must be called right after the failed system call, before another call can
// change it.
std::string downloadError(const char* action, const std::filesystem::path& path) {
  return systemReason(action, path.string(), errno);
}

}  // namespace

std::unique_ptr<DownloadFile> DownloadFile::create(const std::filesystem::path& target, std::string& error) {
  if (target.filename().empty()) {
    error = "no file name in " + target.string();
    return nullptr;
  }
  std::error_code made;
  // A bare file name has no parent folder, and an empty path cannot be created.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), made);
  if (made) {
    error = "cannot create " + target.parent_path().string() + ": " + made.message();
    return nullptr;
  }
  // Hidden and cut so that the name stays within the 255-byte limit.
  std::string pattern =
      (target.parent_path() / ("." + target.filename().string().substr(0, 200) + ".part-XXXXXX")).string();
  // The call replaces the X's in place, so the pattern is the real file name from here on. Staying
  // in the target's folder keeps the later rename within one file system. O_CLOEXEC keeps the
  // descriptor out of programs started meanwhile.
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    error = downloadError("create", pattern);
    return nullptr;
  }
  // mkostemp makes the file private; a cache entry is as readable as any other.
  ::fchmod(fd, 0644);
  return std::unique_ptr<DownloadFile>(new DownloadFile(target, pattern, fd));
}

DownloadFile::DownloadFile(std::filesystem::path target, std::filesystem::path temporary, int fd)
    : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd) {}

DownloadFile::~DownloadFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temporary_.c_str());
}

bool DownloadFile::append(const void* data, std::size_t size, std::string& error) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    // A write may take only part of the data: if 4 of 10 bytes go out, the loop continues with the
    // other 6. Bytes written before a failure stay counted.
    const ssize_t written = ::write(fd_, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      error = downloadError("write", temporary_);
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
    size_ += static_cast<std::uint64_t>(written);
  }
  return true;
}

bool DownloadFile::readAll(std::vector<std::uint8_t>& data, std::string& error) const {
  data.resize(size_);
  std::uint64_t done = 0;
  while (done < size_) {
    // pread leaves the file position alone, so more can be appended after reading back.
    const ssize_t got = ::pread(fd_, data.data() + done, size_ - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      error = got == 0 ? "the file " + temporary_.string() + " is shorter than written"
                       : downloadError("read", temporary_);
      data.clear();
      return false;
    }
    done += static_cast<std::uint64_t>(got);
  }
  return true;
}

// No fsync: this runs on the frame's thread, and a cache entry lost to a
// power cut is fetched again.
bool DownloadFile::commit(std::string& error) {
  // The rename replaces an earlier target in one step. If it fails, committed_ stays false and the
  // destructor removes the temporary file.
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error = downloadError("rename over", target_);
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace Zorvane3D
