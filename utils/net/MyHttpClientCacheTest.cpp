#include "utils/net/HttpClientTestFixture.h"

#include <filesystem>
#include <fstream>
#include <thread>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

void age(const fs::path& file, std::chrono::seconds by) {
  fs::last_write_time(file, fs::file_time_type::clock::now() - by);
}

}  // namespace

TEST(HttpCacheNames, urlPathAndCacheNames) {
  struct Case {
    std::string url, path, cacheName, shortName;
  };
  const Case cases[] = {
      {"https://h/editor/data/7/Tree.PNG?v=2#x", "/editor/data/7/Tree.PNG", "7/tree.png", "tree.png"},
      {"https://h/a/b/c/d.png", "/a/b/c/d.png", "c/d.png", "d.png"},
      {"http://h/x.png", "/x.png", "x.png", "x.png"},
      {"http://h/api/resources.php?id=3", "", "", ""},
      {"http://h/a/../b.png", "", "", ""},
      {"no-scheme/x.png", "", "", ""},
      {"ab", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MyHttpClient::getUrlPath(c.url), c.path) << c.url;
    if (c.path.empty()) continue;
    std::string shortName;
    EXPECT_EQ(MyHttpClient::getCacheFileName(c.path, shortName), c.cacheName) << c.url;
    EXPECT_EQ(shortName, c.shortName) << c.url;
  }
  EXPECT_EQ(MyHttpClient::getUrlPath("http://host"), "/");
  EXPECT_THROW(MyHttpClient::getCacheFileName(""), std::invalid_argument);
  EXPECT_EQ(MyHttpClient::getCacheFileNameVariants("/a/b/c/d.png"), (std::vector<std::string>{"c/d.png", "d.png"}));
  EXPECT_EQ(MyHttpClient::getCacheFileNameVariants("/x.png"), (std::vector<std::string>{"x.png"}));
}

TEST_F(HttpClientTest, secondGetOfAnAssetIsServedFromTheCacheInsideTheCall) {
  server.reply("GET", "/editor/assets/7/Tree.png", StubReply::text(200, "png-bytes"));
  auto first = std::make_shared<Result>();
  client->httpGet(url("/editor/assets/7/Tree.png").c_str(), keep(first), true, 0);
  EXPECT_EQ(await(first)->statusCode, 200);
  EXPECT_TRUE(fs::exists(client->getCacheDir() + "7/tree.png"));

  // Another host and another query: the same entry.
  auto second = std::make_shared<Result>();
  client->httpGet(("http://localhost:" + std::to_string(server.port()) + "/editor/assets/7/Tree.png?v=9").c_str(),
                  keep(second), true, 0);
  ASSERT_EQ(second->calls, 1) << "completes before httpGet returns";
  EXPECT_TRUE(second->data->success);
  EXPECT_EQ(second->data->statusCode, 0);
  EXPECT_EQ(second->data->responseText(), "png-bytes");
  EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(HttpClientTest, cachedEntryIsUsedEvenWithoutCacheUse) {
  ASSERT_TRUE(client->addToCache(url("/a/b/c/d.png"), bytes("cached"), false));
  age(client->getCacheDir() + "c/d.png", 100000s);
  auto result = std::make_shared<Result>();
  client->httpGet(url("/a/b/c/d.png").c_str(), keep(result), false, 0);
  ASSERT_EQ(result->calls, 1);
  EXPECT_EQ(result->data->responseText(), "cached");
  EXPECT_EQ(server.requestCount(), 0u) << "no revalidation without cache use";
}

TEST_F(HttpClientTest, staleEntryIsRevalidatedAndAFailedRefreshServesTheCachedCopy) {
  const std::string asset = url("/a/b/c/d.png");
  const fs::path file = client->getCacheDir() + "c/d.png";
  ASSERT_TRUE(client->addToCache(asset, bytes("old"), false));

  age(file, 86400s - 5s);
  EXPECT_FALSE(client->isCacheEntryStale(asset));
  age(file, 86400s + 5s);
  EXPECT_TRUE(client->isCacheEntryStale(asset));

  server.reply("GET", "/a/b/c/d.png", StubReply::text(404, "gone"));
  server.reply("GET", "/a/b/c/d.png", StubReply::text(200, "new"));
  auto failed = std::make_shared<Result>();
  client->httpGet(asset.c_str(), keep(failed), true, 3);
  auto data = await(failed);
  EXPECT_EQ(server.requestCount(), 1u) << "a revalidation is not retried";
  EXPECT_EQ(data->statusCode, 200);
  EXPECT_TRUE(data->success);
  EXPECT_EQ(data->responseText(), "old");
  EXPECT_FALSE(client->isCacheEntryStale(asset)) << "fresh for another day";

  age(file, 90000s);
  auto refreshed = std::make_shared<Result>();
  client->httpGet(asset.c_str(), keep(refreshed), true, 0);
  EXPECT_EQ(await(refreshed)->responseText(), "new");
  std::vector<std::uint8_t> stored;
  ASSERT_TRUE(client->getFromCache(asset, stored));
  EXPECT_EQ(stored, bytes("new"));
}

TEST_F(HttpClientTest, emptyCacheFileCountsAsMissing) {
  fs::create_directories(client->getCacheDir());
  std::ofstream(client->getCacheDir() + "x.png").close();
  std::vector<std::uint8_t> data;
  EXPECT_TRUE(client->isUrlInCache(url("/x.png")));
  EXPECT_FALSE(client->getFromCache(url("/x.png"), data));
  EXPECT_FALSE(client->addToCache(url("/x.png"), {}, false));
}

TEST_F(HttpClientTest, removeFromCacheRemovesAnOldFlatCopy) {
  ASSERT_TRUE(client->addToCache(url("/a/b/c/d.png"), bytes("flat"), true));
  EXPECT_TRUE(fs::exists(client->getCacheDir() + "d.png"));
  EXPECT_TRUE(client->removeFromCache(url("/a/b/c/d.png")));
  EXPECT_FALSE(fs::exists(client->getCacheDir() + "d.png"));
  EXPECT_FALSE(client->removeFromCache(url("/a/b/c/d.png")));
  EXPECT_FALSE(client->removeFromCache(url("/api/list.php")));
}

TEST_F(HttpClientTest, localMappingServesFilesAndRefusesEscapes) {
  const fs::path bundle = home / "bundle";
  fs::create_directories(bundle / "7");
  std::ofstream(bundle / "7" / "tree.png") << "local";
  std::ofstream(home / "secret.png") << "secret";
  client->setLocalFileMapping({url("/editor/"), url("/editor/data/")}, bundle.string());

  auto served = std::make_shared<Result>();
  client->httpGet(url("/editor/data/7/tree.png").c_str(), keep(served), true, 0);
  ASSERT_EQ(served->calls, 1);
  EXPECT_EQ(served->data->statusCode, 200);
  EXPECT_EQ(served->data->responseText(), "local");

  auto escaped = std::make_shared<Result>();
  client->httpGet(url("/editor/../secret.png").c_str(), keep(escaped), true, 0);
  ASSERT_EQ(escaped->calls, 1);
  EXPECT_EQ(escaped->data->statusCode, 404);
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_FALSE(client->matchedLocalPrefix(url("/editor/")).has_value()) << "a prefix equal to the URL does not match";
}

TEST_F(HttpClientTest, batchDeliversOneRecordPerUrlInOrderWithMonotonicProgress) {
  server.reply("GET", "/big/a.png", StubReply::text(200, std::string(300000, 'a')));
  server.reply("GET", "/big/c.png", StubReply::text(200, std::string(200000, 'c')));
  std::vector<double> progress;
  std::vector<std::shared_ptr<HttpRequestData>> results;
  bool done = false;
  client->httpGetMulti({url("/big/a.png"), "", url("/big/c.png")},
                       [&](std::vector<std::shared_ptr<HttpRequestData>> batch) {
                         results = std::move(batch);
                         done = true;
                       },
                       false, 0, [&](double fraction) { progress.push_back(fraction); });
  ASSERT_TRUE(pollUntil([&] { return done; }));
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0]->responseBody.size(), 300000u);
  EXPECT_TRUE(results[1]->completed);
  EXPECT_FALSE(results[1]->success);
  EXPECT_TRUE(results[1]->url.empty());
  EXPECT_EQ(results[2]->responseBody.size(), 200000u);
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(std::count(progress.begin(), progress.end(), 1.0), 1);
  EXPECT_EQ(progress.back(), 1.0);
}

TEST_F(HttpClientTest, batchOfCachedUrlsCompletesInsideTheCall) {
  ASSERT_TRUE(client->addToCache(url("/x/y/z/a.png"), bytes("a"), false));
  bool done = false;
  client->httpGetMulti({url("/x/y/z/a.png")}, [&](auto) { done = true; }, true, 0);
  EXPECT_TRUE(done);
  bool emptyDone = false;
  client->httpGetMulti({}, [&](auto batch) { emptyDone = batch.empty(); });
  EXPECT_TRUE(emptyDone);
}

TEST_F(HttpClientTest, cleanupTrimsOnlyTheOldestFilesOverTheLimit) {
  const std::string dir = client->getCacheDir();
  // Sparse files: 1 GiB + 1 byte in three files, the oldest first.
  const std::pair<std::string, std::uint64_t> files[] = {
      {"old/a.png", 400u << 20}, {"mid/b.png", 400u << 20}, {"new/c.png", (224u << 20) + 1}};
  int ageHours = 30;
  for (const auto& [name, size] : files) {
    fs::create_directories(fs::path(dir + name).parent_path());
    std::ofstream(dir + name) << "x";
    fs::resize_file(dir + name, size);
    age(dir + name, std::chrono::hours(ageHours--));
  }
  std::atomic<bool> called{false};
  client->startCacheCleanup([&] { called = true; });
  for (int i = 0; i < 500 && !called; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(called);
  EXPECT_FALSE(fs::exists(dir + "old/a.png"));
  EXPECT_FALSE(fs::exists(dir + "old")) << "emptied folders are removed";
  EXPECT_TRUE(fs::exists(dir + "mid/b.png"));
  EXPECT_TRUE(fs::exists(dir + "new/c.png"));
}
