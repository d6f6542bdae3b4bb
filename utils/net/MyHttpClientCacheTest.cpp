/*
 * Drives MyHttpClient against a stub HTTP server and checks the delivered record, the files under
 * the cache folder and the server's request log. A typical test registers replies with
 * server.reply, starts a request whose callback fills a Result through keep, and waits with await
 * or pollUntil. Where an answer must come without the network, the test reads result->calls
 * straight after httpGet, so a deferred delivery would fail it. Cache state is prepared with
 * addToCache or by writing files directly, and age() moves modification times back to make them
 * stale. Some tests destroy the client on purpose, to check what its shutdown leaves on disk.
 */
#include "utils/net/HttpClientTestFixture.h"

#include "testing/FileText.h"
#include "testing/UnmakeableFolders.h"

#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <ctime>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Moves the modification time back from now, which is what the staleness and clean-up checks react
// to. A birth time kept by the file system stays as it was, and the not-modified test relies on
// that difference.
void age(const fs::path& file, std::chrono::seconds by) {
  fs::last_write_time(file, fs::file_time_type::clock::now() - by);
}

}  // namespace

// Checks the two steps from URL to cache file: getUrlPath drops host, query and fragment and
// decodes percent escapes, then getCacheFileName keeps the last folder and the file name in lower
// case. So "/a/b/c/d.png" is stored as "c/d.png", while a file directly under /editor/textures/
// gets no folder part.
TEST(HttpCacheNames, urlPathAndCacheNames) {
  struct Case {
    std::string url, path, cacheName, shortName;
  };
  // An empty path marks a URL that is refused: a .php script, a parent step written plainly or as
  // %2e%2e, an encoded control or zero byte, or text without a scheme. Non-ASCII bytes such as
  // \xC3\xA9 pass through the lower-casing unchanged.
  const Case cases[] = {
      {"https://h/editor/data/7/Tree.PNG?v=2#x", "/editor/data/7/Tree.PNG", "7/tree.png", "tree.png"},
      {"https://h/a/b/c/d.png", "/a/b/c/d.png", "c/d.png", "d.png"},
      {"http://h/x.png", "/x.png", "x.png", "x.png"},
      {"http://h/api/resources.php?id=3", "", "", ""},
      {"http://h/a/../b.png", "", "", ""},
      {"http://h/editor/textures/my%20tree.png", "/editor/textures/my tree.png", "my tree.png", "my tree.png"},
      {"http://h/editor/textures/a+b%C3%A9.PNG", "/editor/textures/a+b\xC3\xA9.PNG", "a+b\xC3\xA9.png",
       "a+b\xC3\xA9.png"},
      {"http://h/editor/textures/%2e%2e/%2E%2E/x.png", "", "", ""},
      {"http://h/editor/textures/a%0Ab.png", "", "", ""},
      {"http://h/editor/textures/a%00.png", "", "", ""},
      {"no-scheme/x.png", "", "", ""},
      {"ab", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MyHttpClient::getUrlPath(c.url), c.path) << c.url;
    // Refused URLs stop here because getCacheFileName throws std::invalid_argument for an empty
    // path, as asserted after the loop.
    if (c.path.empty()) continue;
    std::string shortName;
    EXPECT_EQ(MyHttpClient::getCacheFileName(c.path, shortName), c.cacheName) << c.url;
    EXPECT_EQ(shortName, c.shortName) << c.url;
  }
  EXPECT_EQ(MyHttpClient::getUrlPath("http://host"), "/");
  EXPECT_THROW(MyHttpClient::getCacheFileName(""), std::invalid_argument);
  // The full name comes first and the flat one second. When the path has no folder both are the
  // same, and the list holds one entry instead of a duplicate.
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
  // Read without waiting. It has to be an ASSERT, as the following lines dereference second->data,
  // which a callback that has not run yet would not have filled.
  ASSERT_EQ(second->calls, 1) << "completes before httpGet returns";
  EXPECT_TRUE(second->data->success);
  // Status 0 together with success marks an answer from the cache: no HTTP exchange took place, so
  // there is no status to report.
  EXPECT_EQ(second->data->statusCode, 0);
  EXPECT_EQ(second->data->responseText(), "png-bytes");
  EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(HttpClientTest, cachedEntryIsUsedEvenWithoutCacheUse) {
  ASSERT_TRUE(client->addToCache(url("/a/b/c/d.png"), bytes("cached"), false));
  // 100000 s is past the 86400 s after which an entry is stale, so the same call with cache use
  // switched on would go to the server first. No reply is registered here, and the request count
  // proves that nothing was asked.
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

  // An entry goes stale after one day. The five seconds on either side leave room for the time
  // that passes between setting the file's age and the check, which would make an exact 86400 s
  // ambiguous.
  age(file, 86400s - 5s);
  EXPECT_FALSE(client->isCacheEntryStale(asset));
  age(file, 86400s + 5s);
  EXPECT_TRUE(client->isCacheEntryStale(asset));

  // Two replies for one path are used in order: the first refresh meets the 404 and the second one
  // the 200.
  server.reply("GET", "/a/b/c/d.png", StubReply::text(404, "gone"));
  server.reply("GET", "/a/b/c/d.png", StubReply::text(200, "new"));
  auto failed = std::make_shared<Result>();
  client->httpGet(asset.c_str(), keep(failed), true, 3);
  auto data = await(failed);
  EXPECT_EQ(server.requestCount(), 1u) << "a revalidation is not retried";
  // The caller sees the cached copy as a plain success with status 200; the server's 404 does not
  // reach the record.
  EXPECT_EQ(data->statusCode, 200);
  EXPECT_TRUE(data->success);
  EXPECT_EQ(data->responseText(), "old");
  EXPECT_FALSE(client->isCacheEntryStale(asset)) << "fresh for another day";

  // The failed refresh renewed the file's time, so without ageing it again the next request would
  // be served from disk and the second reply would stay unused.
  age(file, 90000s);
  auto refreshed = std::make_shared<Result>();
  client->httpGet(asset.c_str(), keep(refreshed), true, 0);
  EXPECT_EQ(await(refreshed)->responseText(), "new");
  std::vector<std::uint8_t> stored;
  ASSERT_TRUE(client->getFromCache(asset, stored));
  EXPECT_EQ(stored, bytes("new"));
}

// isUrlInCache answers for the file's existence alone, while getFromCache also wants content. Code
// that needs the bytes must therefore go by the result of getFromCache. Adding empty data is
// refused, so addToCache does not create such a file itself.
TEST_F(HttpClientTest, emptyCacheFileCountsAsMissing) {
  fs::create_directories(client->getCacheDir());
  std::ofstream(client->getCacheDir() + "x.png").close();
  std::vector<std::uint8_t> data;
  EXPECT_TRUE(client->isUrlInCache(url("/x.png")));
  EXPECT_FALSE(client->getFromCache(url("/x.png"), data));
  EXPECT_FALSE(client->addToCache(url("/x.png"), {}, false));
}

// With true as its last argument addToCache stores under the bare file name, here "oak.mtl". The
// ordinary lookups use "sub/oak.mtl" and do not fall back to the flat name, so a caller has to ask
// for the flat entry explicitly.
TEST_F(HttpClientTest, aFlatEntryIsFoundOnlyUnderTheFlatName) {
  const std::string asset = url("/a/b/sub/Oak.MTL");
  ASSERT_TRUE(client->addToCache(asset, bytes("lib"), true));
  std::vector<std::uint8_t> data;
  EXPECT_FALSE(client->isUrlInCache(asset)) << "the full name is sub/oak.mtl";
  EXPECT_FALSE(client->getFromCache(asset, data));
  EXPECT_TRUE(client->isUrlInFlatCache(asset));
  ASSERT_TRUE(client->getFromFlatCache(asset, data));
  EXPECT_EQ(data, bytes("lib"));

  std::ofstream(client->getCacheDir() + "empty.mtl").close();
  EXPECT_TRUE(client->isUrlInFlatCache(url("/a/b/empty.mtl")));
  EXPECT_FALSE(client->getFromFlatCache(url("/a/b/empty.mtl"), data)) << "empty counts as missing";
  EXPECT_FALSE(client->isUrlInFlatCache(url("/a/b/../x.mtl")));
}

// Removal covers the flat name as well as the full one: the entry exists just as "d.png", yet
// removing by URL deletes it. The result says whether something was deleted, so the second call
// returns false, as does a .php URL, which has no cache name.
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
  // Lies beside the mapped folder, exactly where "bundle/../secret.png" would lead if the rest of
  // the URL were simply appended.
  std::ofstream(home / "secret.png") << "secret";
  // Both prefixes match the URL requested next, and the longer one must win. It leaves
  // "7/tree.png", which exists in the bundle; the shorter would leave "data/7/tree.png", which
  // does not.
  client->setLocalFileMapping({url("/editor/"), url("/editor/data/")}, bundle.string());

  auto served = std::make_shared<Result>();
  client->httpGet(url("/editor/data/7/tree.png").c_str(), keep(served), true, 0);
  ASSERT_EQ(served->calls, 1);
  EXPECT_EQ(served->data->statusCode, 200);
  EXPECT_EQ(served->data->responseText(), "local");

  auto escaped = std::make_shared<Result>();
  client->httpGet(url("/editor/../secret.png").c_str(), keep(escaped), true, 0);
  ASSERT_EQ(escaped->calls, 1);
  // A URL under a mapped prefix is answered locally even when it is refused: it becomes a 404
  // inside the call and is not passed on to the server.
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
  // The empty URL in the middle keeps its slot as a completed, unsuccessful record, so that
  // results[i] still belongs to the i-th URL and one bad entry does not hold up the batch.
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
  // 1.0 is the end signal: it must come exactly once and last, or a listener could take the batch
  // for finished too early or twice.
  EXPECT_EQ(std::count(progress.begin(), progress.end(), 1.0), 1);
  EXPECT_EQ(progress.back(), 1.0);
}

TEST_F(HttpClientTest, batchOfCachedUrlsCompletesInsideTheCall) {
  ASSERT_TRUE(client->addToCache(url("/x/y/z/a.png"), bytes("a"), false));
  bool done = false;
  client->httpGetMulti({url("/x/y/z/a.png")}, [&](auto) { done = true; }, true, 0);
  EXPECT_TRUE(done);
  bool emptyDone = false;
  // An empty list still calls back, with an empty batch. Otherwise a caller waiting for the
  // callback would wait for ever.
  client->httpGetMulti({}, [&](auto batch) { emptyDone = batch.empty(); });
  EXPECT_TRUE(emptyDone);
}

TEST_F(HttpClientTest, cleanupTrimsOnlyTheOldestFilesOverTheLimit) {
  const std::string dir = client->getCacheDir();
  // Sparse files: 1 GiB + 1 byte in three files, the oldest first.
  const std::pair<std::string, std::uint64_t> files[] = {
      {"old/a.png", 400u << 20}, {"mid/b.png", 400u << 20}, {"new/c.png", (224u << 20) + 1}};
  // Counts down per file, giving ages of 30, 29 and 28 hours. Deleting the oldest file alone
  // leaves 624 MiB and one byte, well under the limit, so the other two must survive.
  int ageHours = 30;
  for (const auto& [name, size] : files) {
    fs::create_directories(fs::path(dir + name).parent_path());
    // The file has to exist before resize_file can extend it, and age() must come last because
    // writing and resizing both renew the modification time.
    std::ofstream(dir + name) << "x";
    fs::resize_file(dir + name, size);
    age(dir + name, std::chrono::hours(ageHours--));
  }
  std::atomic<bool> called{false};
  client->startCacheCleanup([&] { called = true; });
  // Sleeps without polling the client, as the clean-up reports from its own thread; this is also
  // why the flag is atomic. Gives up after 500 waits of 10 ms, about five seconds.
  for (int i = 0; i < 500 && !called; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(called);
  EXPECT_FALSE(fs::exists(dir + "old/a.png"));
  EXPECT_FALSE(fs::exists(dir + "old")) << "emptied folders are removed";
  EXPECT_TRUE(fs::exists(dir + "mid/b.png"));
  EXPECT_TRUE(fs::exists(dir + "new/c.png"));
}

namespace {

StubReply redirectTo(int status, const std::string& location) {
  StubReply reply = StubReply::text(status, "moved");
  reply.headers.push_back({"Location", location});
  return reply;
}

// Leftover temporary files of the cache (hidden ".*.part-*" files).
std::vector<std::string> partialFiles(const std::string& dir) {
  // Uses the non-throwing calls because it also runs while a download is creating files. A missing
  // folder gives an empty list, and an error on the way ends the walk with what was found so far.
  std::vector<std::string> found;
  std::error_code error;
  for (fs::recursive_directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string().find(".part-") != std::string::npos) found.push_back(it->path().string());
  }
  return found;
}

}  // namespace

TEST_F(HttpClientTest, onlyA2xxIsSuccessAndOnlyA200IsCached) {
  StubReply partial = StubReply::text(206, "par");
  partial.headers.push_back({"Content-Range", "bytes 0-2/10"});
  // Success and caching are separate decisions: a 206 succeeds but holds just part of the asset,
  // so storing it would serve a truncated file later. A 301 without a Location is reported as it
  // stands, and a followed redirect reports the status of its last answer, here 404.
  const struct {
    const char* path;
    StubReply reply;
    int status;
    bool success;
  } cases[] = {
      {"/c/d/ok/a.png", StubReply::text(200, "asset"), 200, true},
      {"/c/d/partial/a.png", partial, 206, true},
      {"/c/d/error/a.png", StubReply::text(500, "oops"), 500, false},
      {"/c/d/gone/a.png", StubReply::text(404, "none"), 404, false},
      {"/c/d/moved-nowhere/a.png", StubReply::text(301, "<html>moved</html>"), 301, false},
      {"/c/d/moved-to-missing/a.png", redirectTo(302, "/nothing-here.png"), 404, false},
  };
  for (const auto& c : cases) {
    server.reply("GET", c.path, c.reply);
    auto result = std::make_shared<Result>();
    client->httpGet(url(c.path).c_str(), keep(result), true, 0);
    auto data = await(result);
    EXPECT_EQ(data->statusCode, c.status) << c.path;
    EXPECT_EQ(data->success, c.success) << c.path;
    std::vector<std::uint8_t> cached;
    EXPECT_EQ(client->getFromCache(url(c.path), cached), c.status == 200) << c.path;
  }
  std::vector<std::uint8_t> cached;
  ASSERT_TRUE(client->getFromCache(url("/c/d/ok/a.png"), cached));
  EXPECT_EQ(cached, bytes("asset"));
  EXPECT_TRUE(partialFiles(client->getCacheDir()).empty());
}

TEST_F(HttpClientTest, redirectIsFollowedToTheAssetAndCachedUnderTheAskedUrl) {
  client->extractCookiesFromResponse("HTTP/1.1 200 OK\r\nSet-Cookie: session=s\r\n\r\n", "127.0.0.1");
  server.reply("GET", "/e/7/old/tree.png", redirectTo(301, "/e/7/moved/tree.png"));
  server.reply("GET", "/e/7/moved/tree.png",
               redirectTo(302, "http://localhost:" + std::to_string(server.port()) + "/e/7/final/tree.png"));
  server.reply("GET", "/e/7/final/tree.png", StubReply::text(200, "the asset"));
  auto result = std::make_shared<Result>();
  client->httpGet(url("/e/7/old/tree.png").c_str(), keep(result), true, 0);
  auto data = await(result);
  EXPECT_TRUE(data->success);
  EXPECT_EQ(data->statusCode, 200);
  EXPECT_EQ(data->responseText(), "the asset");
  std::vector<std::uint8_t> cached;
  ASSERT_TRUE(client->getFromCache(url("/e/7/old/tree.png"), cached));
  EXPECT_EQ(cached, bytes("the asset"));
  // The URLs differ in their last folder and so in cache name, "old/tree.png" against
  // "final/tree.png"; this check would mean nothing if both mapped to one entry. Storing under the
  // asked URL lets the next request for it skip the redirects.
  EXPECT_FALSE(client->isUrlInCache(url("/e/7/final/tree.png")));

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].header("Cookie"), "session=s");
  EXPECT_FALSE(requests[2].hasHeader("Cookie")) << "a cookie does not follow a redirect to another host";
}

TEST_F(HttpClientTest, redirectsThatCannotBeFollowedAreFailuresAndCacheNothing) {
  server.reply("GET", "/r/s/loop/a.png", redirectTo(301, "/r/s/loop/a.png"));
  server.reply("GET", "/r/s/ftp/a.png", redirectTo(301, "ftp://127.0.0.1/a.png"));
  server.reply("GET", "/r/s/file/a.png", redirectTo(302, "file:///etc/hostname"));
  for (const char* path : {"/r/s/loop/a.png", "/r/s/ftp/a.png", "/r/s/file/a.png"}) {
    auto result = std::make_shared<Result>();
    client->httpGet(url(path).c_str(), keep(result), true, 0);
    auto data = await(result);
    EXPECT_FALSE(data->success) << path;
    // No usable final answer exists, so the record carries 0 and not the 301 or 302 that led
    // nowhere.
    EXPECT_EQ(data->statusCode, 0) << path;
    EXPECT_FALSE(client->isUrlInCache(url(path))) << path;
  }
  EXPECT_EQ(server.requestCount(), 6u + 1u + 1u) << "the first request and five redirects of the loop";
}

// The 301 goes to the caller as an unsuccessful result, and the single request shows that the form
// was neither sent on to the new location nor sent again.
TEST_F(HttpClientTest, postIsNotRedirected) {
  server.reply("POST", "/api/form", redirectTo(301, "/api/elsewhere"));
  auto result = std::make_shared<Result>();
  client->httpPost(url("/api/form").c_str(), "a=1", keep(result), 2);
  auto data = await(result);
  EXPECT_EQ(data->statusCode, 301);
  EXPECT_FALSE(data->success);
  EXPECT_EQ(server.requestCount(), 1u);
}

// Seconds since 1970 of an HTTP date; -1 when it is not one.
std::int64_t httpDate(const std::string& text) {
  std::tm parts{};
  const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parts);
  // The end check turns trailing text into -1 rather than accepting a date that is merely a
  // prefix. timegm reads the fields as UTC; mktime would shift them by the local time zone.
  return end && *end == '\0' ? static_cast<std::int64_t>(timegm(&parts)) : -1;
}

bool fileSystemKeepsBirthTimes(const fs::path& file) {
  struct statx info {};
  // statx can succeed on a file system without birth times, so the returned mask has to confirm
  // that the field was filled in.
  return statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME, &info) == 0 && (info.stx_mask & STATX_BTIME);
}

TEST_F(HttpClientTest, staleEntryAnsweredNotModifiedIsServedAndKept) {
  const std::string asset = url("/a/b/c/d.png");
  const fs::path file = client->getCacheDir() + "c/d.png";
  // Taken just before the file is created, so the birth time is equal or slightly later; the
  // tolerance of 2 s below covers that gap and the rounding to whole seconds.
  const auto stored = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  ASSERT_TRUE(client->addToCache(asset, bytes("old"), false));
  // As a failed refresh a day ago would have left it: touched, its content older.
  age(file, 90000s);
  StubReply notModified;
  notModified.status = 304;
  server.reply("GET", "/a/b/c/d.png", notModified);
  auto result = std::make_shared<Result>();
  client->httpGet(asset.c_str(), keep(result), true, 0);
  auto data = await(result);
  EXPECT_TRUE(data->success);
  // Unlike a failed refresh, which reports 200, a confirmed entry keeps the 304 while still
  // delivering the cached bytes as a success.
  EXPECT_EQ(data->statusCode, 304);
  EXPECT_EQ(data->responseText(), "old");
  EXPECT_FALSE(client->isCacheEntryStale(asset));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  if (fileSystemKeepsBirthTimes(file)) {
    // The content's time, not the touched modification time.
    EXPECT_NEAR(httpDate(requests[0].header("If-Modified-Since")), stored, 2);
  } else {
    // Without a birth time the request must go out unconditionally. The modification time may come
    // from a failed refresh, and sending it would claim newer content than the file holds and
    // could hide a change on the server.
    EXPECT_FALSE(requests[0].hasHeader("If-Modified-Since"));
  }
  std::vector<std::uint8_t> cached;
  ASSERT_TRUE(client->getFromCache(asset, cached));
  EXPECT_EQ(cached, bytes("old"));
}

TEST_F(HttpClientTest, bodyOverTheLimitEndsTheDownloadWithAnErrorAndNoCacheEntry) {
  client->setLimits({1000, 1000});
  // One byte over the limit and known from the announced length, while the 5000 bytes below come
  // without a length and have to be counted as they arrive. Exactly 1000 bytes still pass, so the
  // limit is inclusive.
  StubReply announced = StubReply::text(200, std::string(1001, 'a'));
  StubReply unannounced = StubReply::text(200, std::string(5000, 'b'));
  unannounced.announceLength = false;
  StubReply atTheLimit = StubReply::text(200, std::string(1000, 'c'));
  const struct {
    const char* path;
    StubReply reply;
    bool success;
  } cases[] = {
      {"/l/m/announced/a.bin", announced, false},
      {"/l/m/unannounced/a.bin", unannounced, false},
      {"/l/m/at/a.bin", atTheLimit, true},
  };
  for (const auto& c : cases) {
    server.reply("GET", c.path, c.reply);
    const auto before = server.requestCount();
    auto result = std::make_shared<Result>();
    client->httpGet(url(c.path).c_str(), keep(result), true, 2);
    auto data = await(result);
    EXPECT_EQ(data->success, c.success) << c.path;
    EXPECT_EQ(client->isUrlInCache(url(c.path)), c.success) << c.path;
    EXPECT_EQ(server.requestCount(), before + 1) << c.path << ": not retried";
    if (!c.success) {
      EXPECT_EQ(data->clientError, "the response is larger than the limit of 1000 bytes") << c.path;
      EXPECT_TRUE(data->responseBody.empty()) << c.path;
      EXPECT_LE(data->bytesReceived, 1000u) << c.path;
    }
  }
  EXPECT_TRUE(partialFiles(client->getCacheDir()).empty());
}

TEST_F(HttpClientTest, downloadCutShortLeavesNoPartialFileAndKeepsTheOldEntry) {
  StubReply cut;
  // The body ends at 2 MiB of 4, so the failure comes in the middle of the transfer. A new asset
  // then fails with status 0 and no entry, while a stale one falls back to its old copy, which
  // must not have been overwritten by the partial data.
  cut.generatedBodyBytes = 4u << 20;
  cut.cutAfterBytes = 2u << 20;
  server.reply("GET", "/cut/x/a/new.bin", cut);
  auto fresh = std::make_shared<Result>();
  client->httpGet(url("/cut/x/a/new.bin").c_str(), keep(fresh), true, 0);
  EXPECT_FALSE(await(fresh)->success);
  EXPECT_EQ(fresh->data->statusCode, 0);
  EXPECT_FALSE(client->isUrlInCache(url("/cut/x/a/new.bin")));

  const std::string asset = url("/cut/x/a/old.bin");
  ASSERT_TRUE(client->addToCache(asset, bytes("old"), false));
  age(client->getCacheDir() + "a/old.bin", 90000s);
  server.reply("GET", "/cut/x/a/old.bin", cut);
  auto refresh = std::make_shared<Result>();
  client->httpGet(asset.c_str(), keep(refresh), true, 0);
  EXPECT_EQ(await(refresh)->responseText(), "old");
  std::vector<std::uint8_t> cached;
  ASSERT_TRUE(client->getFromCache(asset, cached));
  EXPECT_EQ(cached, bytes("old"));
  EXPECT_TRUE(partialFiles(client->getCacheDir()).empty());
}

TEST_F(HttpClientTest, droppedDownloadLeavesNoPartialFile) {
  StubReply stalled;
  stalled.generatedBodyBytes = 4u << 20;
  stalled.cutAfterBytes = 1u << 20;
  // The connection stays open after 1 MiB, so the download neither finishes nor fails by itself
  // and is still running when the client is destroyed.
  stalled.stallAtCut = true;
  server.reply("GET", "/drop/x/a/b.bin", stalled);
  auto result = std::make_shared<Result>();
  client->httpGet(url("/drop/x/a/b.bin").c_str(), keep(result), true, 0);
  // Copied now because the folder is still inspected after the client is gone.
  const std::string dir = client->getCacheDir();
  // Has to be seen first: without a temporary file on disk, the check after the reset would pass
  // without proving anything.
  ASSERT_TRUE(pollUntil([&] { return !partialFiles(dir).empty(); }));
  client.reset();
  EXPECT_TRUE(partialFiles(dir).empty());
  EXPECT_FALSE(fs::exists(dir + "a/b.bin"));
  // Destroying the client drops the pending request silently; its callback is not run, so it
  // cannot touch objects that are being torn down.
  EXPECT_EQ(result->calls, 0);
}

// One real body past the default download limit, sent without a length so
// the client has to stop it mid-stream; streamed to disk, it never sits in
// memory.
TEST_F(HttpClientTest, bodyPastTheDefaultDownloadLimitStopsThereWithoutHoldingIt) {
  ASSERT_EQ(client->getLimits().downloadBytes, std::uint64_t{512} << 20);
  StubReply huge;
  huge.generatedBodyBytes = (std::uint64_t{512} << 20) + (1u << 20);
  huge.announceLength = false;
  server.reply("GET", "/huge/x/a/b.bin", huge);
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  auto result = std::make_shared<Result>();
  client->httpGet(url("/huge/x/a/b.bin").c_str(), keep(result), true, 0);
  EXPECT_TRUE(pollUntil([&] { return result->calls > 0; }, 120s));
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  ASSERT_EQ(result->calls, 1);
  EXPECT_FALSE(result->data->success);
  EXPECT_EQ(result->data->clientError, "the response is larger than the limit of 536870912 bytes");
  EXPECT_LE(result->data->bytesReceived, std::uint64_t{512} << 20);
  // Together with the upper bound this shows that the transfer ran to within 1 MiB of the limit,
  // and did not end early for some other reason.
  EXPECT_GT(result->data->bytesReceived, std::uint64_t{511} << 20);
  EXPECT_FALSE(client->isUrlInCache(url("/huge/x/a/b.bin")));
  EXPECT_TRUE(partialFiles(client->getCacheDir()).empty());
  // ru_maxrss is the peak of the whole process and does not fall, so the difference is the growth
  // during this download. The bound of 128 MiB is a quarter of the body, which a client holding it
  // in memory would exceed.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 128 * 1024) << "peak memory grew by this many KiB";
}

TEST_F(HttpClientTest, cleanupRemovesDownloadPartsLeftByAKilledProgram) {
  const std::string dir = client->getCacheDir() + "x/";
  fs::create_directories(dir);
  const std::pair<std::string, std::chrono::hours> files[] = {
      {".a.png.part-Ab12Cd", std::chrono::hours(2)},  // abandoned
      {".b.png.part-Ef34Gh", std::chrono::hours(0)},  // another program's download in progress
      {".c.png", std::chrono::hours(2)},              // an asset's own hidden name
  };
  for (const auto& [name, old] : files) {
    std::ofstream(dir + name) << "x";
    age(dir + name, old);
  }
  std::atomic<bool> called{false};
  client->startCacheCleanup([&] { called = true; });
  // Destroying the client waits for the running clean-up, which is why the flag and the files can
  // be checked right after it without polling.
  client.reset();
  EXPECT_TRUE(called);
  EXPECT_FALSE(fs::exists(dir + ".a.png.part-Ab12Cd"));
  EXPECT_TRUE(fs::exists(dir + ".b.png.part-Ef34Gh"));
  EXPECT_TRUE(fs::exists(dir + ".c.png"));
}

TEST_F(HttpClientTest, assetIsDeliveredWhenItsCacheEntryCannotBeMade) {
  fs::create_directories(client->getCacheDir());
  // The entry would be "blocked/x.png", and a folder cannot be created where a file of that name
  // already stands. Delivery must not depend on the cache, so the asset still arrives, with
  // storedInCache telling the caller that no file backs it.
  std::ofstream(client->getCacheDir() + "blocked") << "a file where the folder would go";
  server.reply("GET", "/a/b/blocked/x.png", StubReply::text(200, "asset"));
  auto result = std::make_shared<Result>();
  client->httpGet(url("/a/b/blocked/x.png").c_str(), keep(result), true, 0);
  auto data = await(result);
  EXPECT_TRUE(data->success);
  EXPECT_EQ(data->responseText(), "asset");
  EXPECT_FALSE(data->storedInCache);
  EXPECT_FALSE(client->isUrlInCache(url("/a/b/blocked/x.png")));
}

// Without its folder the client keeps nothing on disk and its clean-ups
// find nothing to remove: the working folder, and an "assets" folder in it,
// are never taken for the cache.
TEST(HttpClientWithoutCacheFolder, downloadsStayInMemoryAndNothingIsDeleted) {
  HeadlessOgre ogre;
  // Must stand before the client, whose cache folder then comes out as an empty string. Locals are
  // destroyed in reverse order, so the client also goes first.
  UnmakeableFolders folders;
  StubHttpServer server;
  server.reply("GET", "/editor/textures/notes.txt", StubReply::text(200, "downloaded"));
  MyHttpClient client("Zorvane3D");
  EXPECT_EQ(client.getCacheDir(), "");
  const std::string asset = server.baseUrl() + "/editor/textures/notes.txt";
  std::shared_ptr<HttpRequestData> reply;
  client.httpGet(asset.c_str(), [&](std::shared_ptr<HttpRequestData> data) { reply = std::move(data); }, true, 0);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!reply && std::chrono::steady_clock::now() < deadline) client.pollEvents(14);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->responseText(), "downloaded");
  EXPECT_FALSE(reply->storedInCache);
  EXPECT_FALSE(client.isUrlInCache(asset));
  // With an empty folder name, a path built as folder plus cache name would be relative and land
  // in the working folder. Each of these calls must therefore refuse instead of using such a path.
  EXPECT_FALSE(client.addToCache(asset, bytes("x"), false));
  EXPECT_FALSE(client.removeFromCache(asset));
  EXPECT_FALSE(client.removeCacheFile("cached.png"));
  EXPECT_FALSE(client.clearLegacyFlatCache());
  client.clearCache();
  std::atomic<bool> removed{false};
  client.startCacheCleanup([&] { removed = true; });
  EXPECT_FALSE(removed);
  EXPECT_EQ(folders.missingFiles(), std::vector<std::string>{});
  // The asset was chosen to collide: directly under /editor/textures/ its cache name is plain
  // "notes.txt", the very name of the user's file in the working folder. A stray store or removal
  // would change or delete it.
  EXPECT_EQ(readFileText(folders.workFolder() / "notes.txt"), "the user's own notes.txt");
}
