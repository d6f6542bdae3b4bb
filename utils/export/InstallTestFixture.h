#pragma once

#include "testing/CraftedZip.h"
#include "utils/account/AccountTestFixture.h"
#include "utils/export/ComponentManager.h"
#include "utils/storage/FileManager.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zorvane3D::Testing {

// Tool and template installs against the stand-in service, in a temporary
// home, with every callback recorded.
class InstallTest : public HttpClientTest {
 protected:
  struct Events {
    std::vector<std::pair<float, std::string>> progress;
    int doneCalls = 0;
    bool success = false;
    std::string text;
  };

  ServiceAt service{server.baseUrl()};
  // The fixture owns the client; installs only share it.
  std::shared_ptr<MyHttpClient> shared{client.get(), [](MyHttpClient*) {}};
  std::shared_ptr<Events> events = std::make_shared<Events>();

  ComponentManager::Progress progress() {
    return [events = events](float fraction, const std::string& status) {
      events->progress.emplace_back(fraction, status);
    };
  }
  ComponentManager::Done done() {
    return [events = events](bool success, const std::string& text) {
      ++events->doneCalls;
      events->success = success;
      events->text = text;
    };
  }
  // Polls until the completion came; a fresh record for the next install.
  Events awaitDone() {
    EXPECT_TRUE(pollUntil([&] { return events->doneCalls > 0; })) << "no completion";
    Events seen = *events;
    *events = Events();
    return seen;
  }
  std::filesystem::path cacheRoot() const { return home / "data/Temp/Zorvane3D"; }
  std::size_t requestsTo(const std::string& path) const {
    std::size_t count = 0;
    for (const StubRequest& request : server.requests()) count += request.path == path ? 1 : 0;
    return count;
  }
  static std::string fileText(const std::filesystem::path& path) {
    std::string text;
    FileManager::readTextFile(path.string(), text);
    return text;
  }
};

}  // namespace Zorvane3D::Testing
