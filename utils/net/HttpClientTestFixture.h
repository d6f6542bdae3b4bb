#pragma once

#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/StubHttpServer.h"
#include "testing/TempDir.h"
#include "utils/net/MyHttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace Zorvane3D::Testing {

// A client with its cache in a temporary home folder, a headless OGRE for
// its log, and a loopback stand-in server.
class HttpClientTest : public ::testing::Test {
 protected:
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  HeadlessOgre ogre;
  StubHttpServer server;
  std::unique_ptr<MyHttpClient> client = std::make_unique<MyHttpClient>("Zorvane3D");

  std::string url(const std::string& path) const { return server.baseUrl() + path; }

  // Polls the client, as the frame loop does, until `done` or the limit.
  bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10),
                 int waitMs = 14) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      client->pollEvents(waitMs);
    }
    return true;
  }

  // A callback that keeps the record, and the record it keeps.
  struct Result {
    std::shared_ptr<HttpRequestData> data;
    int calls = 0;
  };
  HttpCallback keep(std::shared_ptr<Result> result) {
    return [result](std::shared_ptr<HttpRequestData> data) {
      result->data = std::move(data);
      ++result->calls;
    };
  }
  std::shared_ptr<HttpRequestData> await(const std::shared_ptr<Result>& result) {
    EXPECT_TRUE(pollUntil([&] { return result->calls > 0; })) << "request never completed";
    return result->data;
  }
};

}  // namespace Zorvane3D::Testing
