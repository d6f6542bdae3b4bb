#pragma once

// ZrvMultiplayerPeer processes as the tests and the latency benchmark drive
// them (ZRV_MULTIPLAYER_PEER names the program), and the game they play.
#include "testing/TempDir.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Zorvane3D::Testing {

using namespace std::chrono_literals;

// Two shared cubes, c1 and c2 (their guids are their names, as both
// players load the one document), and each player's instance "Avatar".
inline constexpr const char* kPeerGame = R"(<Quillmoor3D formatVersion="2" guidId="peers-game">
  <Cube name="c1" guidId="c1" multiPlayerSend="1" multiPlayerReceive="1"/>
  <Cube name="c2" guidId="c2" x="300" multiPlayerSend="1" multiPlayerReceive="1"/>
  <Cube name="Avatar" guidId="avatar" y="500" multiPlayerInstance="1" multiPlayerSend="1"/>
</Quillmoor3D>)";

// A game document in a file of its own, for peers to play.
class PeerGame {
 public:
  explicit PeerGame(const std::string& text = kPeerGame) {
    std::ofstream(folder / "game.xml", std::ios::binary | std::ios::trunc) << text;
  }
  std::string path() const { return (folder / "game.xml").string(); }

 private:
  TempDir folder;
};

// One peer process, driven through its standard input and read line by line.
class PeerProcess {
 public:
  PeerProcess(const std::string& relayUrl, const std::string& room, const PeerGame& game) {
    int input[2];
    int output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    std::string program = ZRV_MULTIPLAYER_PEER;
    std::string url = relayUrl;
    std::string roomName = room;
    std::string document = game.path();
    char* argv[] = {program.data(), url.data(), roomName.data(), document.data(), nullptr};
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    toPeer = input[1];
    fromPeer = output[0];
  }
  ~PeerProcess() {
    endInput();
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (fromPeer >= 0) close(fromPeer);
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  bool send(const std::string& line) {
    const std::string text = line + "\n";
    return write(toPeer, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }
  // Closing standard input ends the peer as a player who stops the game.
  void endInput() {
    if (toPeer >= 0) close(toPeer);
    toPeer = -1;
  }
  void killNow() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  // The next line for which `accept` holds; the lines before it are passed over.
  std::optional<std::string> waitFor(const std::function<bool(const std::string&)>& accept,
                                     std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
      for (std::size_t end; (end = buffered.find('\n')) != std::string::npos;) {
        std::string line = buffered.substr(0, end);
        buffered.erase(0, end + 1);
        if (accept(line)) return line;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd readable{fromPeer, POLLIN, 0};
      if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[4096];
      const ssize_t got = read(fromPeer, chunk, sizeof chunk);
      if (got <= 0) return std::nullopt;
      buffered.append(chunk, static_cast<std::size_t>(got));
    }
  }
  std::optional<std::string> waitForPrefix(const std::string& prefix, std::chrono::milliseconds limit = 10s) {
    return waitFor([&](const std::string& line) { return line.rfind(prefix, 0) == 0; }, limit);
  }
  // Joined: its player guid. The game plays first, which takes longer.
  std::string ready() {
    const auto line = waitForPrefix("ready ", 30s);
    return line ? line->substr(6) : "";
  }
  // The guid of its object of that name; empty when it has none.
  std::string guidOf(const std::string& name) {
    if (!send("guid " + name)) return "";
    const auto line = waitForPrefix("guid " + name + " ");
    return line ? line->substr(6 + name.size()) : "";
  }

 private:
  pid_t pid = -1;
  int toPeer = -1;
  int fromPeer = -1;
  std::string buffered;
};

struct Pose {
  std::string guid;
  double x = 0, y = 0, z = 0;
  std::string player;
};

inline Pose poseOf(const std::string& line) {
  Pose pose;
  std::istringstream words(line.substr(5));
  words >> pose.guid >> pose.x >> pose.y >> pose.z >> pose.player;
  return pose;
}

// A pose line of `guid` within 0.01 of the place.
inline std::function<bool(const std::string&)> poseNear(const std::string& guid, double x, double y, double z) {
  return [=](const std::string& line) {
    if (line.rfind("pose " + guid + " ", 0) != 0) return false;
    const Pose pose = poseOf(line);
    return std::fabs(pose.x - x) < 0.01 && std::fabs(pose.y - y) < 0.01 && std::fabs(pose.z - z) < 0.01;
  };
}

}  // namespace Zorvane3D::Testing
