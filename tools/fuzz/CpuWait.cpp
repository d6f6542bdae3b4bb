#include "tools/fuzz/CpuWait.h"

#include <fcntl.h>
#include <unistd.h>

namespace Zorvane3D::Fuzz {

namespace {

// Appends the decimal digits of value to text at used.
std::size_t appendNumber(char* text, std::size_t used, std::uint64_t value) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) text[used++] = digits[--count];
  return used;
}

std::size_t append(char* text, std::size_t used, const char* tail) {
  while (*tail) text[used++] = *tail++;
  return used;
}

// Reads /proc/self/task/<tid>/<file> into line; its length, 0 on failure.
std::size_t readTaskFile(pid_t thread, const char* file, char* line, std::size_t capacity) {
  char path[64];
  std::size_t used = append(path, 0, "/proc/self/task/");
  used = appendNumber(path, used, static_cast<std::uint64_t>(thread));
  used = append(path, used, "/");
  used = append(path, used, file);
  path[used] = '\0';
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t got = ::read(fd, line, capacity);
  ::close(fd);
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

// The number starting at `at` (after skipping one separator); `at` moves past it.
std::uint64_t nextNumber(const char* line, std::size_t size, std::size_t& at) {
  while (at < size && (line[at] < '0' || line[at] > '9')) ++at;
  std::uint64_t value = 0;
  for (; at < size && line[at] >= '0' && line[at] <= '9'; ++at) value = value * 10 + static_cast<unsigned>(line[at] - '0');
  return value;
}

}  // namespace

ThreadSchedule threadSchedule(pid_t thread) {
  ThreadSchedule schedule;
  // schedstat: time on a CPU, time waiting for one, and the number of time
  // slices, in one line.
  char line[512];
  std::size_t size = readTaskFile(thread, "schedstat", line, sizeof line);
  std::size_t at = 0;
  nextNumber(line, size, at);
  schedule.waitNs = static_cast<std::int64_t>(nextNumber(line, size, at));
  schedule.slices = nextNumber(line, size, at);
  // stat: "tid (name) S ...": the state follows the last ')', since the name
  // may hold one.
  size = readTaskFile(thread, "stat", line, sizeof line);
  std::size_t close = size;
  for (std::size_t i = 0; i < size; ++i) {
    if (line[i] == ')') close = i;
  }
  if (close + 2 < size) schedule.runnable = line[close + 2] == 'R';
  return schedule;
}

}  // namespace Zorvane3D::Fuzz
