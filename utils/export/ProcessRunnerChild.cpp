// The child program of the process runner's tests. Without arguments, or
// with "argv" first, it prints each of its arguments (argument zero
// included) as "<length>:<bytes>" on a line of its own. Otherwise its
// arguments are steps, done in order:
//   out N | err N   write N bytes ('o' or 'e') to standard output or error
//   read            read standard input to its end; print "read N"
//   echo            read standard input to its end; print "[" + it + "]"
//   env NAME        print "NAME=value", "NAME unset", and how often NAME is set
//   sleep S         sleep S seconds
//   grandchild      start a process that sleeps 60 s; print "grandchild PID"
//   fds             print the open descriptors, one a line
//   cwd             print the current folder
//   signal N        raise signal N
//   exit N          exit with code N

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <unistd.h>

extern char** environ;

namespace {

void writeToPipe(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) std::exit(3);
    data += put;
    size -= static_cast<std::size_t>(put);
  }
}

void print(const std::string& text) { writeToPipe(1, text.data(), text.size()); }

void writeBytes(int fd, char fill, std::size_t count) {
  const std::string block(65536, fill);
  while (count > 0) {
    const std::size_t step = count < block.size() ? count : block.size();
    writeToPipe(fd, block.data(), step);
    count -= step;
  }
}

std::string readInput() {
  std::string input;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(0, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    input.append(buffer, static_cast<std::size_t>(got));
  }
  return input;
}

void printEnvironment(const std::string& name) {
  int count = 0;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, name.c_str(), name.size()) == 0 && (*entry)[name.size()] == '=') ++count;
  }
  const char* value = std::getenv(name.c_str());
  print(value ? name + "=" + value + " (" + std::to_string(count) + ")\n" : name + " unset\n");
}

void printDescriptors() {
  DIR* folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) std::exit(4);
  const int own = ::dirfd(folder);
  while (const dirent* entry = ::readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    if (std::atoi(entry->d_name) == own) continue;
    print(std::string(entry->d_name) + "\n");
  }
  ::closedir(folder);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "argv") == 0) {
    for (int i = 0; i < argc; ++i) {
      print(std::to_string(std::strlen(argv[i])) + ":" + argv[i] + "\n");
    }
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string step = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : "0";
    if (step == "out" || step == "err") {
      writeBytes(step == "out" ? 1 : 2, step[0], std::strtoull(value, nullptr, 10));
      ++i;
    } else if (step == "read") {
      print("read " + std::to_string(readInput().size()) + "\n");
    } else if (step == "echo") {
      print("[" + readInput() + "]\n");
    } else if (step == "env") {
      printEnvironment(value);
      ++i;
    } else if (step == "sleep") {
      ::sleep(static_cast<unsigned>(std::atoi(value)));
      ++i;
    } else if (step == "grandchild") {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::sleep(60);
        ::_exit(0);
      }
      print("grandchild " + std::to_string(pid) + "\n");
    } else if (step == "fds") {
      printDescriptors();
    } else if (step == "cwd") {
      char folder[4096];
      print(std::string(::getcwd(folder, sizeof folder) ? folder : "?") + "\n");
    } else if (step == "signal") {
      ::raise(std::atoi(value));
      ++i;
    } else if (step == "exit") {
      return std::atoi(value);
    } else {
      std::fprintf(stderr, "unknown step %s\n", step.c_str());
      return 2;
    }
  }
  return 0;
}
