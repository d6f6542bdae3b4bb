#include "testing/OneConnectionDisplay.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Zorvane3D::Testing {

namespace {

std::string unixSocketOf(int number) { return "/tmp/.X11-unix/X" + std::to_string(number); }

int connectTo(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof(address.sun_path) - 1);
  if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// What `from` has, written whole to `to`; false once either end is closed.
bool pass(int from, int to) {
  std::array<char, 65536> bytes{};
  const ssize_t got = read(from, bytes.data(), bytes.size());
  if (got <= 0) return false;
  for (ssize_t sent = 0; sent < got;) {
    const ssize_t wrote = write(to, bytes.data() + sent, static_cast<size_t>(got - sent));
    if (wrote <= 0) return false;
    sent += wrote;
  }
  return true;
}

}  // namespace

OneConnectionDisplay::OneConnectionDisplay(const std::string& realDisplay) {
  if (realDisplay.size() < 2 || realDisplay[0] != ':') return;
  const std::string realSocket = unixSocketOf(std::stoi(realDisplay.substr(1)));
  // Numbers above those of the suite's pool and of XvfbScreen, spread by
  // process; one whose lock file exists is another's.
  for (int attempt = 0; attempt < 50 && name.empty(); ++attempt) {
    const int number = 900 + static_cast<int>((getpid() * 11 + attempt * 41) % 500);
    const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    const int lockFile = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
    if (lockFile < 0) continue;
    // The form X servers write and read: the holder's process id.
    const std::string holder = std::to_string(getpid());
    const std::string line = std::string(10 - std::min<size_t>(10, holder.size()), ' ') + holder + "\n";
    const bool locked = write(lockFile, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    close(lockFile);
    const std::string path = unixSocketOf(number);
    unlink(path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    if (locked && fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
        listen(fd, 16) == 0) {
      listener = fd;
      socketPath = path;
      lockPath = lock;
      name = ":" + std::to_string(number);
    } else {
      if (fd >= 0) close(fd);
      unlink(lock.c_str());
    }
  }
  if (name.empty() || pipe2(stopPipe, O_CLOEXEC) != 0) {
    name.clear();
    return;
  }
  thread = std::thread([this, realSocket] { serve(realSocket); });
}

OneConnectionDisplay::~OneConnectionDisplay() {
  if (thread.joinable()) {
    const char stop = 1;
    if (write(stopPipe[1], &stop, 1) != 1) std::perror("OneConnectionDisplay: stop");
    thread.join();
  }
  for (const int fd : {listener, stopPipe[0], stopPipe[1]}) {
    if (fd >= 0) close(fd);
  }
  if (!socketPath.empty()) unlink(socketPath.c_str());
  if (!lockPath.empty()) unlink(lockPath.c_str());
}

void OneConnectionDisplay::serve(const std::string& realSocket) {
  int client = -1;
  int server = -1;
  bool firstTaken = false;
  for (;;) {
    std::vector<pollfd> watched{{stopPipe[0], POLLIN, 0}, {listener, POLLIN, 0}};
    if (client >= 0) watched.push_back({client, POLLIN, 0});
    if (server >= 0) watched.push_back({server, POLLIN, 0});
    if (poll(watched.data(), watched.size(), -1) < 0) continue;
    if (watched[0].revents) break;
    if (watched[1].revents & POLLIN) {
      const int accepted = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (accepted >= 0 && !firstTaken) {
        firstTaken = true;
        client = accepted;
        server = connectTo(realSocket);
      } else if (accepted >= 0) {
        close(accepted);
        ++refusedCount;
      }
    }
    // The first connection lasts while both of its ends do.
    bool open = client >= 0 && server >= 0;
    for (std::size_t i = 2; open && i < watched.size(); ++i) {
      if (!watched[i].revents) continue;
      open = watched[i].fd == client ? pass(client, server) : pass(server, client);
    }
    if (!open && client >= 0) {
      close(client);
      if (server >= 0) close(server);
      client = server = -1;
    }
  }
  if (client >= 0) close(client);
  if (server >= 0) close(server);
}

}  // namespace Zorvane3D::Testing
