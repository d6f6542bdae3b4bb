/*
 * Lets tests run the engine's asset loader against a loopback HTTP server and see how it groups
 * its downloads. The fixture starts the engine, wraps its HTTP client in a recorder and hands that
 * to a loader, so a request passes from loader to recorder to real client to stub server. Tests
 * then drive the client by polling it through pollUntil. Completions and progress values gather in
 * fixture members that are not reset between loads, so a test that loads twice must clear or
 * account for them.
 */
#pragma once

#include "engine/assets/AssetLoader.h"
#include "engine/assets/AssetTestFixture.h"
#include "testing/StubHttpServer.h"
#include "utils/net/MyHttpClient.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// The engine's HTTP client, with every batch of GETs it is handed recorded.
class BatchRecordingClient : public IMyHttpClient {
 public:
  explicit BatchRecordingClient(std::shared_ptr<MyHttpClient> client) : inner(std::move(client)) {}

  std::vector<std::vector<std::string>> batches;

  void httpGetMulti(const std::vector<std::string>& urls, HttpBatchCallback onComplete, bool useCache, int retries,
                    HttpBatchProgressCallback onProgress, bool flatCacheName) override {
    // Recorded before forwarding: a batch answered from the cache can complete inside the inner
    // call, and a batch started by its callback would otherwise be listed ahead of it.
    batches.push_back(urls);
    inner->httpGetMulti(urls, std::move(onComplete), useCache, retries, std::move(onProgress), flatCacheName);
  }
  // Single GETs are forwarded but not recorded, so `batches` shows only what came through
  // httpGetMulti.
  void httpGet(const char* url, HttpCallback onComplete, bool useCache, int retries, bool passThrough,
               bool flatCacheName, HttpProgressCallback onProgress) override {
    inner->httpGet(url, std::move(onComplete), useCache, retries, passThrough, flatCacheName, std::move(onProgress));
  }
  void httpPost(const char* url, const std::string& body, HttpCallback onComplete, int retries, bool passThrough,
                int timeoutMs) override {
    inner->httpPost(url, body, std::move(onComplete), retries, passThrough, timeoutMs);
  }
  void httpPostMultipart(const char* url, const std::vector<MultipartField>& fields, HttpCallback onComplete,
                         int retries, bool passThrough) override {
    inner->httpPostMultipart(url, fields, std::move(onComplete), retries, passThrough);
  }
  void pollEvents(int waitMs) override { inner->pollEvents(waitMs); }
  bool isUrlInCache(const std::string& url) override { return inner->isUrlInCache(url); }
  bool isUrlInCache(const std::string& url, std::string& urlPath) override { return inner->isUrlInCache(url, urlPath); }
  bool getFromCache(const std::string& url, std::vector<std::uint8_t>& data) override {
    return inner->getFromCache(url, data);
  }
  bool addToCache(const std::string& url, const std::vector<std::uint8_t>& data, bool flat) override {
    return inner->addToCache(url, data, flat);
  }
  bool isUrlInFlatCache(const std::string& url) override { return inner->isUrlInFlatCache(url); }
  bool getFromFlatCache(const std::string& url, std::vector<std::uint8_t>& data) override {
    return inner->getFromFlatCache(url, data);
  }
  void clearCache() override { inner->clearCache(); }
  bool removeFromCache(const std::string& url) override { return inner->removeFromCache(url); }
  bool hasActiveRequests() const override { return inner->hasActiveRequests(); }

 private:
  std::shared_ptr<MyHttpClient> inner;
};

// A loader of the engine's whose GETs go through a BatchRecordingClient.
class RecordingAssetLoader : public AssetLoader {
 public:
  // The member belongs to the base class, so it is set in the body, after the base constructor has
  // run.
  explicit RecordingAssetLoader(std::shared_ptr<BatchRecordingClient> client) { httpClient = std::move(client); }
};

// The shipped schema's engine with the service's web root on a loopback
// stand-in, and a loader whose batches are recorded.
class AssetPipelineTest : public AssetLoaderTest {
 protected:
  void SetUp() override {
    startWithShippedSchema();
    // A failing ASSERT_NE ends only this function; a fixture built on this one has to check
    // HasFatalFailure() before it goes on.
    ASSERT_NE(engine->getHttpClient(), nullptr);
    client = std::make_shared<BatchRecordingClient>(engine->getHttpClient());
    pipeline = std::make_unique<RecordingAssetLoader>(client);
  }
  void TearDown() override {
    // The loader is destroyed before the base class starts its own teardown.
    pipeline.reset();
    AssetLoaderTest::TearDown();
  }

  void serve(const std::string& path, const std::string& body, int status = 200) {
    server.reply("GET", path, StubReply::text(status, body));
  }
  // Polls the HTTP client, as the frame loop does, until `done`.
  bool pollUntil(const std::function<bool()>& done);
  // Parses `xml` into `document` and loads it; counts completions and keeps
  // every progress value.
  void load(const std::string& xml);
  std::string cacheDir() const;

  StubHttpServer server;
  // Built from the server's address, so `server` has to be declared above it; destruction runs the
  // other way round and ends the scoped root first.
  ScopedWebRoot serverRoot{server.baseUrl()};
  std::shared_ptr<BatchRecordingClient> client;
  std::unique_ptr<RecordingAssetLoader> pipeline;
  int completions = 0;
  std::vector<double> progress;
};

}  // namespace Zorvane3D::Testing
