#include "testing/NodeScript.h"

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Zorvane3D::Testing {

namespace fs = std::filesystem;

fs::path testNodeModules() {
  const char* configured = std::getenv("ZRV_TEST_NODE_MODULES");
  return configured && *configured ? fs::path(configured) : fs::path(ZRV_DEFAULT_TEST_NODE_MODULES);
}

NodeScript::NodeScript(const std::string& script, const std::vector<std::string>& arguments) {
  const fs::path modules = testNodeModules();
  if (!fs::exists(modules / "ws" / "package.json")) {
    error_ = "the npm package ws is not installed in " + modules.string() +
             ": run scripts/test, which installs it (or set ZRV_TEST_NODE_MODULES)";
    return;
  }
  int input[2];
  int output[2];
  if (pipe2(input, O_CLOEXEC) != 0) {
    error_ = "cannot create pipes";
    return;
  }
  if (pipe2(output, O_CLOEXEC) != 0) {
    close(input[0]);
    close(input[1]);
    error_ = "cannot create pipes";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  std::vector<std::string> words = {"node", script};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    if (std::string(*entry).rfind("ZRV_TEST_NODE_MODULES=", 0) != 0) environment.emplace_back(*entry);
  }
  environment.push_back("ZRV_TEST_NODE_MODULES=" + modules.string());
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const int spawned = posix_spawnp(&pid_, "node", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(input[0]);
  close(output[1]);
  toScript_ = input[1];
  fromScript_ = output[0];
  if (spawned != 0) {
    pid_ = -1;
    error_ = "cannot start node (Node.js is needed for the WebSocket tests; scripts/install-deps installs it): " +
             std::string(strerror(spawned));
    return;
  }
  // Node starts slowly on a loaded machine; the wait ends as soon as it listens.
  const auto line = waitForLine("port ", std::chrono::seconds(60));
  if (!line) {
    error_ = "the Node.js peer did not start listening; its output: " + output_;
    return;
  }
  port_ = std::stoi(line->substr(5));
}

NodeScript::~NodeScript() {
  if (toScript_ >= 0) close(toScript_);
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (fromScript_ >= 0) close(fromScript_);
}

std::optional<std::string> NodeScript::waitForLine(const std::string& prefix, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    std::size_t start = 0;
    for (std::size_t end; (end = output_.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = output_.substr(start, end - start);
      if (line.rfind(prefix, 0) == 0) {
        output_.erase(0, end + 1);
        return line;
      }
    }
    // At least one look at the pipe, however short the limit.
    const auto now = std::chrono::steady_clock::now();
    const int waitMs =
        now >= deadline ? 0
                        : static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count()) + 1;
    pollfd waiting{fromScript_, POLLIN, 0};
    if (::poll(&waiting, 1, waitMs) <= 0) {
      if (now >= deadline) return std::nullopt;
      continue;
    }
    char buffer[4096];
    const ssize_t n = read(fromScript_, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    output_.append(buffer, static_cast<std::size_t>(n));
  }
}

void NodeScript::sendLine(const std::string& line) {
  const std::string text = line + "\n";
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(toScript_, text.data() + written, text.size() - written);
    if (n <= 0) return;
    written += static_cast<std::size_t>(n);
  }
}

}  // namespace Zorvane3D::Testing
