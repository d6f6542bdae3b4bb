#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// The folder holding the npm packages test peers use (ws), installed by
// scripts/test and named by ZRV_TEST_NODE_MODULES.
std::filesystem::path testNodeModules();

// A Node.js script run as a test's peer on 127.0.0.1: it prints
// "port <n>" once it listens, reads commands from its standard input and
// exits when that closes, so it never outlives the test.
class NodeScript {
 public:
  // Empty `error()` when the script listens.
  NodeScript(const std::string& script, const std::vector<std::string>& arguments = {});
  ~NodeScript();
  NodeScript(const NodeScript&) = delete;
  NodeScript& operator=(const NodeScript&) = delete;

  const std::string& error() const { return error_; }
  int port() const { return port_; }

  // The next whole output line starting with `prefix`; the lines before it
  // are passed over.
  std::optional<std::string> waitForLine(const std::string& prefix, std::chrono::milliseconds limit);
  // One command line to the script.
  void sendLine(const std::string& line);

 private:
  pid_t pid_ = -1;
  int toScript_ = -1;
  int fromScript_ = -1;
  int port_ = 0;
  std::string output_;
  std::string error_;
};

}  // namespace Zorvane3D::Testing
