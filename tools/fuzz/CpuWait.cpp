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

}  // namespace

std::int64_t cpuWaitNs(pid_t thread) {
  // /proc/self/task/<tid>/schedstat: time on a CPU, time waiting for one,
  // and the number of time slices, in one line.
  char path[64];
  std::size_t used = append(path, 0, "/proc/self/task/");
  used = appendNumber(path, used, static_cast<std::uint64_t>(thread));
  used = append(path, used, "/schedstat");
  path[used] = '\0';
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char line[128];
  const ssize_t got = ::read(fd, line, sizeof line - 1);
  ::close(fd);
  if (got <= 0) return 0;
  std::size_t at = 0;
  const auto size = static_cast<std::size_t>(got);
  while (at < size && line[at] != ' ') ++at;
  std::int64_t waited = 0;
  for (++at; at < size && line[at] >= '0' && line[at] <= '9'; ++at) waited = waited * 10 + (line[at] - '0');
  return waited;
}

}  // namespace Zorvane3D::Fuzz
