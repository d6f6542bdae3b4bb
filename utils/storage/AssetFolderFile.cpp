/*
 * Reads files below a folder by walking the name one part at a time, each step resolved against a
 * folder descriptor already held rather than against a whole path. Both public calls go through
 * openRegular, which splits the name, enters the folders, checks the last part and hands back an
 * open descriptor with its stat; readUpTo then takes the bytes from that descriptor. System errors
 * turn into Missing or Refused on the way.
 */
#include "utils/storage/AssetFolderFile.h"

#include "utils/core/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zorvane3D {

namespace {

using Outcome = AssetFolderFile::Outcome;

using Descriptor = FileDescriptor;

Outcome failureOf(int error) { return error == ENOENT || error == ENOTDIR ? Outcome::Missing : Outcome::Refused; }

// The name's parts without empty and "." ones; false for a ".." part.
bool splitName(const std::string& name, std::vector<std::string>& parts) {
  // "./sub//bark.png" gives "sub" and "bark.png". A leading slash only makes an empty part, so an
  // absolute name becomes a relative one; "" and "/" leave no parts and are refused.
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return !parts.empty();
}

// Reads until the end of the file, or `limit` bytes; `tooLong` tells
// whether the file had more.
Outcome readUpTo(int fd, std::vector<std::uint8_t>& bytes, std::size_t expected, std::size_t limit, bool& tooLong) {
  // `expected` is only a first guess at the size; the loop grows the buffer up to `limit` when the
  // file turns out longer.
  std::vector<std::uint8_t> buffer(std::min(expected, limit));
  std::size_t used = 0;
  tooLong = false;
  while (true) {
    // A full buffer does not mean the end of the file: only a read of 0 bytes does, so there must
    // be room for one more read.
    if (used == buffer.size()) {
      if (used == limit) {
        // One byte more says whether the file goes on past the limit.
        std::uint8_t probe = 0;
        ssize_t got = 0;
        do got = ::read(fd, &probe, 1);
        while (got < 0 && errno == EINTR);
        if (got < 0) return Outcome::Refused;
        tooLong = got > 0;
        break;
      }
      buffer.resize(std::min(buffer.size() + 65536, limit));
    }
    const ssize_t got = ::read(fd, buffer.data() + used, buffer.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Outcome::Refused;
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  // Cuts off the part never filled. `bytes` is set only here, so a failed read leaves the caller's
  // vector alone.
  buffer.resize(used);
  bytes = std::move(buffer);
  return Outcome::Read;
}

// Opens the regular file `name` below `folder`, as read() describes.
Outcome openRegular(const std::string& folder, const std::string& name, AssetFolderFile::Links links,
                    Descriptor& file, struct stat& opened) {
  std::vector<std::string> parts;
  if (folder.empty() || !splitName(name, parts)) return Outcome::Refused;
  // The folder itself may be a link; links are refused only for the parts below it.
  Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.valid()) return failureOf(errno);
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    Descriptor inner(::openat(directory.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // Stricter than failureOf: a link opened with O_NOFOLLOW and O_DIRECTORY can fail with
    // ENOTDIR, as a plain file does, and that has to be Refused, not Missing.
    if (!inner.valid()) return errno == ENOENT ? Outcome::Missing : Outcome::Refused;
    directory = std::move(inner);
  }
  const std::string& last = parts.back();
  const bool follow = links == AssetFolderFile::Links::FollowLast;
  // Looked at before it is opened: opening a device can do something.
  struct stat seen {};
  // When links are followed this describes the link's target, so a link to a FIFO or device fails
  // the next check and a dangling link is Missing.
  if (::fstatat(directory.get(), last.c_str(), &seen, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) return failureOf(errno);
  if (!S_ISREG(seen.st_mode)) return Outcome::Refused;
  // O_NONBLOCK keeps the open from waiting for a writer should a FIFO have taken the file's place
  // since the look above.
  const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW);
  file = Descriptor(::openat(directory.get(), last.c_str(), flags));
  if (!file.valid()) return failureOf(errno);
  // Still the file looked at, not one swapped in since.
  if (::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != seen.st_dev ||
      opened.st_ino != seen.st_ino) {
    return Outcome::Refused;
  }
  return Outcome::Read;
}

}  // namespace

AssetFolderFile::Outcome AssetFolderFile::read(const std::string& folder, const std::string& name,
                                               std::vector<std::uint8_t>& bytes, Links links, std::size_t maxBytes) {
  Descriptor file;
  struct stat opened {};
  if (const Outcome outcome = openRegular(folder, name, links, file, opened); outcome != Outcome::Read) return outcome;
  if (static_cast<std::uintmax_t>(opened.st_size) > maxBytes) return Outcome::Refused;
  try {
    bool tooLong = false;
    std::vector<std::uint8_t> read;
    const Outcome outcome =
        readUpTo(file.get(), read, static_cast<std::size_t>(opened.st_size), maxBytes, tooLong);
    // A file that grew past the limit while it was read is refused too.
    if (outcome != Outcome::Read || tooLong) return Outcome::Refused;
    bytes = std::move(read);
    return Outcome::Read;
  } catch (const std::bad_alloc&) {
    return Outcome::Refused;
  }
}

AssetFolderFile::Outcome AssetFolderFile::readHead(const std::string& folder, const std::string& name,
                                                   std::size_t count, std::vector<std::uint8_t>& bytes, Links links) {
  Descriptor file;
  struct stat opened {};
  if (const Outcome outcome = openRegular(folder, name, links, file, opened); outcome != Outcome::Read) return outcome;
  bool tooLong = false;
  // Here `count` is both the guess and the limit, and a longer file is the normal case, so
  // `tooLong` is ignored.
  return readUpTo(file.get(), bytes, count, count, tooLong);
}

}  // namespace Zorvane3D
