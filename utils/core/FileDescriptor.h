/*
 * Owns a POSIX descriptor by moves alone, so one holder closes it; any negative value means none
 * is held.
 */
#pragma once

#include <utility>

#include <unistd.h>

namespace Zorvane3D {

// An open file descriptor, closed with its owner.
class FileDescriptor {
 public:
  explicit FileDescriptor(int value = -1) : fd(value) {}
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  // Swapping hands the old descriptor to `other`, whose destructor closes it; self-assignment
  // changes nothing.
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(fd, other.fd);
    return *this;
  }
  // Emptying the source prevents a second close.
  FileDescriptor(FileDescriptor&& other) noexcept : fd(other.fd) { other.fd = -1; }

  int get() const { return fd; }
  bool valid() const { return fd >= 0; }

 private:
  int fd;
};

}  // namespace Zorvane3D
