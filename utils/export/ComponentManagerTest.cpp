/*
 * Drives the tool installer through a stub HTTP server and a temporary cache, and checks what it
 * reports, logs, requests and leaves on disk. A test first sets the replies for the manifest and
 * archive paths, then starts an install and waits for the collected progress and final result
 * before it looks at the files. The cache lives on between calls within a test, so a second call
 * meets what the first installed. Version comparison and hashing are tested as plain functions,
 * and a fake client stands in where the server cannot produce the wanted progress.
 */
#include "utils/export/ComponentManager.h"

#include "utils/export/InstallTestFixture.h"

#include "testing/UnmakeableFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <set>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

constexpr const char* kManifestPath = "/updates/linux/tools.json";
// The folder v1.2 has to match the outer version written by manifestFor, or the archive request
// would miss this reply.
constexpr const char* kDemoArchivePath = "/updates/linux/tools/v1.2/demo.zip";

std::string digestOf(const std::string& bytes) {
  return ComponentManager::sha256Hex(std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

// The outer version 1.2 is the one the tests expect in paths and records; the entry's own version
// 9 must not turn up there.
std::string manifestFor(const std::string& digest) {
  return R"({"version":"1.2","tools":{"demo":{"sha256":")" + digest + R"(","version":"9"}}})";
}

// lstat reads a link itself and not its target. The mask 07777 keeps the setuid, setgid and sticky
// bits, so a file left at 04755 would not compare equal to 0755.
unsigned modeOf(const fs::path& path) {
  // Zeroed first, so that a path that cannot be read gives mode 0 and not leftover stack bytes.
  struct stat status {};
  ::lstat(path.c_str(), &status);
  return status.st_mode & 07777;
}

// Every file and link below a folder with its content, to see that nothing
// outside an install changed.
std::set<std::pair<std::string, std::string>> filesBelow(const fs::path& folder) {
  std::set<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Links are tested first because is_regular_file follows them: a link to a file would
    // otherwise be recorded as that file's content.
    if (entry.is_symlink()) {
      files.emplace(entry.path().string(), "link to " + fs::read_symlink(entry.path()).string());
    } else if (entry.is_regular_file()) {
      std::ifstream file(entry.path(), std::ios::binary);
      files.emplace(entry.path().string(), std::string(std::istreambuf_iterator<char>(file), {}));
    }
  }
  return files;
}

// Holds the demo archive and the replies for it, on top of the server, client, cache and callbacks
// that the base fixture provides.
class ComponentManagerTest : public InstallTest {
 protected:
  // The modes are full Unix ones: 040755 is a folder, 0100755 a regular program, and 0104755 the
  // same with the setuid bit, which must be gone after the install.
  const std::string archive = craftZip({{"bin/", "", false, 040755},
                                        {"bin/run", "#!/bin/sh\n", false, 0100755},
                                        {"bin/setuid", "#!/bin/sh\n", true, 0104755},
                                        {"readme.txt", "demo", true}});

  // The digest is passed separately from the bytes, so a test can serve a good archive under a
  // digest that does not match it.
  void serveDemo(const std::string& bytes, const std::string& digest) {
    server.replaceReplies("GET", kManifestPath, StubReply::text(200, manifestFor(digest)));
    server.replaceReplies("GET", kDemoArchivePath, StubReply::text(200, bytes));
  }
};

}  // namespace

TEST_F(ComponentManagerTest, aManifestToolIsInstalledOnceWithItsProgressAndRecord) {
  serveDemo(archive, digestOf(archive));
  ComponentManager::ensureToolFromManifest("demo", shared, progress(), done());
  const Events first = awaitDone();

  // On success the text is the install folder, on failure a sentence, so the path checks below
  // make sense only after this assertion.
  ASSERT_TRUE(first.success) << first.text;
  EXPECT_EQ(first.doneCalls, 1);
  const std::string root = first.text;
  EXPECT_EQ(root, (cacheRoot() / "tools/demo/v1.2").string());
  EXPECT_EQ(fileText(fs::path(root) / "version.json"), R"({"version":"1.2"})");
  EXPECT_EQ(fileText(fs::path(root) / "readme.txt"), "demo");
  EXPECT_EQ(modeOf(fs::path(root) / "bin/run"), 0755u);
  EXPECT_EQ(modeOf(fs::path(root) / "bin/setuid"), 0755u);
  // The temporary archive and folder are siblings of the install folder, named by adding a suffix
  // to its path.
  EXPECT_FALSE(fs::exists(root + ".tmp.zip"));
  EXPECT_FALSE(fs::exists(root + ".tmp.dir"));

  const auto& seen = first.progress;
  // Guards the fixed indexes below: two opening reports are compared at the front and two at the
  // back.
  ASSERT_GE(seen.size(), 5u);
  EXPECT_EQ(seen[0], std::make_pair(0.0f, std::string("Checking for demo")));
  EXPECT_EQ(seen[1], std::make_pair(0.0f, std::string("Downloading demo")));
  float last = 0.0f;
  // Covers the reports between the opening pair and the last three. With 6 reports it looks at
  // index 2 alone, since 2 + 3 < 6 but 3 + 3 is not.
  for (std::size_t i = 2; i + 3 < seen.size(); ++i) {
    EXPECT_EQ(seen[i].second, "Downloading demo");
    EXPECT_GE(seen[i].first, last);
    // The download fills the bar up to 0.9; the rest is left for extracting.
    EXPECT_LE(seen[i].first, 0.9f);
    last = seen[i].first;
  }
  EXPECT_EQ(seen[seen.size() - 2], std::make_pair(0.9f, std::string("Extracting demo")));
  EXPECT_EQ(seen.back(), std::make_pair(1.0f, std::string("demo ready")));

  // The first install is still in the cache, so this call has to succeed with the same folder and
  // without a second archive request.
  ComponentManager::ensureToolFromManifest("demo", shared, progress(), done());
  const Events second = awaitDone();
  EXPECT_TRUE(second.success);
  EXPECT_EQ(second.text, root);
  EXPECT_EQ(requestsTo(kDemoArchivePath), 1u) << "the second call makes no archive request";
  EXPECT_EQ(second.progress.back(), std::make_pair(1.0f, std::string("demo ready")));
  EXPECT_TRUE(ogre.log().contains("ComponentManager: demo up to date (v1.2) at " + root));
}

TEST_F(ComponentManagerTest, anUpperCaseDigestFailsTheCheckAndWritesNothing) {
  std::string upper = digestOf(archive);
  // toupper is undefined for negative values, hence the step through unsigned char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  serveDemo(archive, upper);
  ComponentManager::ensureToolFromManifest("demo", shared, progress(), done());
  const Events seen = awaitDone();
  EXPECT_FALSE(seen.success);
  EXPECT_EQ(seen.text, "Downloaded demo failed its integrity check.");
  // Not even the parent folder may exist after a mismatch, which is stricter than checking the
  // version folder alone.
  EXPECT_FALSE(fs::exists(cacheRoot() / "tools"));
  EXPECT_TRUE(ogre.log().contains("ComponentManager: demo checksum mismatch \xE2\x80\x94 refusing to install"));
}

TEST_F(ComponentManagerTest, aMissingArchiveFailsAfterOneRequest) {
  // The archive path gets no reply of its own here; the test counts on the server answering 404
  // for it.
  server.replaceReplies("GET", kManifestPath, StubReply::text(200, manifestFor(digestOf(archive))));
  ComponentManager::ensureToolFromManifest("demo", shared, progress(), done());
  const Events seen = awaitDone();
  EXPECT_EQ(seen.text, "Failed to download demo (HTTP 404). An internet connection is required the first time.");
  EXPECT_EQ(requestsTo(kDemoArchivePath), 1u);
}

TEST_F(ComponentManagerTest, manifestsWithoutAUsableEntryAreReported) {
  struct Case {
    int status;
    std::string body;
    std::string sentence;
    // Empty when the case makes no demand on the log.
    std::string logged;
  };
  const std::string noEntry = "The tools service has no entry for demo.";
  // The entries run from an unreachable service over bodies of the wrong shape to versions that
  // are no plain name. The version becomes part of a folder path, so "../../x" would lead out of
  // the tools folder. The number 1.2 is refused too: a version has to be a string.
  const std::vector<Case> cases = {
      {404, "gone", "Couldn't reach the tools service (HTTP 404). An internet connection is required the first time.",
       ""},
      {200, "null", noEntry, "failed to parse tools manifest: "},
      {200, "[1]", noEntry, "failed to parse tools manifest: "},
      {200, "{nope", noEntry, "failed to parse tools manifest: "},
      {200, R"({"version":"1.2","tools":{"other":{"sha256":"ab"}}})", noEntry, ""},
      {200, R"({"version":"1.2","tools":{"demo":{}}})", noEntry, ""},
      {200, R"({"version":"1.2","tools":["demo"]})", noEntry, ""},
      {200, R"({"tools":{"demo":{"sha256":"ab"}}})", noEntry, ""},
      {200, R"({"version":1.2,"tools":{"demo":{"sha256":"ab"}}})", noEntry, "failed to parse tools manifest: "},
      {200, R"({"version":"../../x","tools":{"demo":{"sha256":"ab"}}})", noEntry, "not a plain name"},
      {200, R"({"version":"1.2/../../x","tools":{"demo":{"sha256":"ab"}}})", noEntry, "not a plain name"},
  };
  for (const Case& c : cases) {
    server.replaceReplies("GET", kManifestPath, StubReply::text(c.status, c.body));
    // Several cases expect the same log text, so a line left from an earlier round would satisfy a
    // later check.
    ogre.log().clear();
    ComponentManager::ensureToolFromManifest("demo", shared, progress(), done());
    const Events seen = awaitDone();
    EXPECT_FALSE(seen.success) << c.body;
    EXPECT_EQ(seen.text, c.sentence) << c.body;
    if (!c.logged.empty()) {
      EXPECT_TRUE(ogre.log().contains(c.logged)) << c.body;
    }
  }
  // One manifest request for each case uses up the whole count, which leaves no room for an
  // archive request.
  EXPECT_EQ(server.requestCount(), cases.size()) << "no archive was requested";
  EXPECT_FALSE(fs::exists(cacheRoot() / "tools"));
}

TEST_F(ComponentManagerTest, hostileArchivesAreRefusedWholeAndLeaveNothingBehind) {
  // Lies next to the cache root, outside anything an install may touch.
  const fs::path sentinel = cacheRoot().parent_path() / "sentinel";
  fs::create_directories(sentinel);
  std::ofstream(sentinel / "keep.txt") << "keep";
  // The bad entry comes after a good one, so the refusal must also take back what was already
  // accepted. Mode 0120777 marks a symbolic link whose content is its target. The backslash name
  // is refused although a backslash is an ordinary character in a Linux file name.
  const std::vector<std::vector<CraftedZipEntry>> archives = {
      {{"ok", "1"}, {"../x", "escaped"}},
      {{"ok", "1"}, {"/abs", "escaped"}},
      {{"ok", "1"}, {"a/../../x", "escaped"}},
      {{"ok", "1"}, {"a\\..\\x", "escaped"}},
      {{"ok", "1"}, {"link", "../../../sentinel/keep.txt", false, 0120777}},
      {{"twice", "1"}, {"twice", "2"}},
      {{"ok", "1"}, {"big", std::string(1 << 20, 'x'), true, 0100644, 1000}},
  };
  // The result is dropped: the call comes before the snapshot so that whatever it sets up is
  // already part of it.
  FileManager::getCachePath("Zorvane3D");
  const auto before = filesBelow(home.path());
  for (std::size_t i = 0; i < archives.size(); ++i) {
    const std::string bytes = craftZip(archives[i]);
    server.replaceReplies("GET", kDemoArchivePath, StubReply::text(200, bytes));
    ogre.log().clear();
    // The digest matches the crafted bytes, so the integrity check passes and the refusal has to
    // come from the extraction.
    ComponentManager::ensureTool("demo", "1.2", digestOf(bytes), shared, progress(), done());
    const Events seen = awaitDone();
    EXPECT_FALSE(seen.success) << i;
    EXPECT_EQ(seen.text, "Failed to extract demo.") << i;
    EXPECT_TRUE(ogre.log().contains("ComponentManager: failed to extract demo: ")) << i;
    EXPECT_EQ(filesBelow(home.path()), before) << i;
    // filesBelow lists no folders, so an empty folder left behind would show up only in these
    // checks.
    EXPECT_FALSE(fs::exists(cacheRoot() / "tools/demo/v1.2")) << i;
    EXPECT_FALSE(fs::exists(cacheRoot() / "tools/demo/v1.2.tmp.zip")) << i;
    EXPECT_FALSE(fs::exists(cacheRoot() / "tools/demo/v1.2.tmp.dir")) << i;
  }
  EXPECT_EQ(fileText(sentinel / "keep.txt"), "keep");
}

TEST_F(ComponentManagerTest, aStaleRootOfTheSameVersionIsReplaced) {
  const fs::path root = cacheRoot() / "tools/demo/v1.2";
  fs::create_directories(root);
  std::ofstream(root / "old.txt") << "old";
  // An unreadable record means the folder cannot count as up to date, even though its name carries
  // the wanted version.
  std::ofstream(root / "version.json") << "not json";
  serveDemo(archive, digestOf(archive));
  ComponentManager::ensureToolFromManifest("demo", shared, progress(), done());
  ASSERT_TRUE(awaitDone().success);
  // The old file must be gone: the folder is replaced as a whole, not extracted over.
  EXPECT_FALSE(fs::exists(root / "old.txt"));
  EXPECT_TRUE(ogre.log().contains("ComponentManager: failed to parse version.json: "));
}

TEST_F(ComponentManagerTest, theNewestRecordedVersionIsFound) {
  const fs::path base = cacheRoot() / "tools/demo";
  // Writes just a record, in a folder whose name says nothing about the version, so the order can
  // come only from version.json.
  const auto install = [&](const std::string& folder, const std::string& record) {
    fs::create_directories(base / folder);
    std::ofstream(base / folder / "version.json") << record;
  };
  EXPECT_EQ(ComponentManager::findInstalledToolRoot("demo"), "") << "nothing installed";
  install("a", R"({"version":"1.9"})");
  // As text "1.9" sorts after "1.10"; as numbers 10 beats 9, so folder b must win.
  install("b", R"({"version":"1.10"})");
  install("c", "not json");
  install("d", R"({"version":""})");
  install("e", R"({"other":"5"})");
  fs::create_directories(base / "f");
  // A plain file, not a folder: its version 7 would beat 1.10 if it were counted.
  std::ofstream(base / "g") << R"({"version":"7"})";
  EXPECT_EQ(ComponentManager::findInstalledToolRoot("demo"), (base / "b").string());
  EXPECT_TRUE(ogre.log().contains("ComponentManager: skipping unreadable tool version.json: "));

  // Both first components exceed 64 bits, and as doubles they would round to the same value. The
  // last digit decides, 9 against 8, before the ".5" matters.
  install("h", R"({"version":"99999999999999999999"})");
  install("i", R"({"version":"99999999999999999998.5"})");
  EXPECT_EQ(ComponentManager::findInstalledToolRoot("demo"), (base / "h").string());
}

TEST_F(ComponentManagerTest, ofEqualVersionsTheFirstListedWins) {
  const fs::path base = cacheRoot() / "tools/demo";
  // "2" and "2.0.0" compare equal, because missing components count as 0.
  for (const auto& [folder, version] : {std::pair{"x", "2"}, std::pair{"y", "2.0.0"}}) {
    fs::create_directories(base / folder);
    std::ofstream(base / folder / "version.json") << R"({"version":")" << version << R"("})";
  }
  // The order of a directory listing is unspecified, so the expected winner is read from the same
  // kind of listing and not assumed to be x.
  const fs::path first = fs::directory_iterator(base)->path();
  EXPECT_EQ(ComponentManager::findInstalledToolRoot("demo"), first.string());
}

TEST(ComponentManagerVersions, componentsCompareAsNumbersOfAnyLength) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // A component counts by its leading digits: "10rc2" is 10, while "x" and an empty string are 0.
  // Leading zeros do not matter, so "007" equals 7.
  const std::vector<Case> cases = {
      {"1.10", "1.9", 1},        {"1.2", "1.2.0", 0},   {"2", "2.0.0", 0},       {"10rc2", "10", 0},
      {"1.x", "1.0", 0},         {"", "0", 0},          {"007", "7", 0},         {"1.2.1", "1.2", 1},
      {"99999999999999999999", "99999999999999999998", 1},  {"99999999999999999999", "1", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComponentManager::compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
    // Swapping the arguments must flip the sign, which also pins the results to exactly 1, 0 and
    // -1.
    EXPECT_EQ(ComponentManager::compareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
  }
}

// Letter case matters to callers: a manifest digest in upper case fails the integrity check.
TEST(ComponentManagerDigest, sha256IsLowerCaseHex) {
  EXPECT_EQ(ComponentManager::sha256Hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(ComponentManager::sha256Hex({'a', 'b', 'c'}),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

namespace {

// A client that reports more bytes than the length it announced, then a
// missing file.
class OverflowingClient : public MyHttpClient {
 public:
  OverflowingClient() : MyHttpClient("Zorvane3D") {}
  // Calls back before it returns, so the progress and the final reply arrive inside the install
  // call itself.
  void httpGet(const char*, HttpCallback onComplete, bool, int, bool, bool, HttpProgressCallback onProgress) override {
    if (onProgress) {
      onProgress(50, 100);
      onProgress(100, 100);
      onProgress(300, 100);
    }
    auto reply = std::make_shared<HttpRequestData>();
    // The failed status ends the install after the download step, so the test sees progress
    // reports and no extraction.
    reply->statusCode = 404;
    onComplete(reply);
  }
};

}  // namespace

TEST_F(ComponentManagerTest, moreBytesThanAnnouncedDoNotFillTheBarPastTheDownload) {
  // The address is never contacted, because the fake client answers in place of the network.
  ComponentManager::installVersionedZip("http://127.0.0.1:1/x.zip", (cacheRoot() / "x").string(), "1", "", "demo",
                                        std::make_shared<OverflowingClient>(), progress(), done());
  const Events seen = awaitDone();
  EXPECT_FALSE(seen.success);
  // One opening report and the client's three. 50 of 100 gives 0.5 * 0.9 = 0.45, 100 of 100 gives
  // 0.9, and 300 of 100 is held at 0.9 instead of reaching 2.7.
  ASSERT_EQ(seen.progress.size(), 4u);
  EXPECT_FLOAT_EQ(seen.progress[1].first, 0.45f);
  EXPECT_FLOAT_EQ(seen.progress[2].first, 0.9f);
  EXPECT_FLOAT_EQ(seen.progress[3].first, 0.9f);
}

TEST_F(ComponentManagerTest, withoutAClientOrADigestNothingIsRequested) {
  ComponentManager::ensureToolFromManifest("demo", nullptr, progress(), done());
  EXPECT_EQ(awaitDone().text, "HTTP client not initialized.");
  ComponentManager::ensureTool("demo", "1.2", "", shared, progress(), done());
  EXPECT_EQ(awaitDone().text, "demo is missing its integrity hash.");
  ComponentManager::installVersionedZip("http://x", "r", "1", "", "demo", nullptr, progress(), done());
  EXPECT_EQ(awaitDone().text, "HTTP client not initialized.");
  ComponentManager::ensureToolFromManifest("demo", shared, {}, {});
  EXPECT_TRUE(pollUntil([&] { return !client->hasActiveRequests(); })) << "empty callbacks run silently";
  // The one request is the manifest of the last call; the three refused calls before it sent none.
  EXPECT_EQ(server.requestCount(), 1u);
}

// Without a cache root nothing is installed, and none of the clean-ups of
// an install (the old version, its temporary archive and folder) runs in
// a stand-in for it.
TEST_F(ComponentManagerTest, withoutACacheRootNothingIsDownloadedInstalledOrDeleted) {
  // Both replies are ready, so a download that was tried by mistake would succeed and be counted
  // below.
  serveDemo(archive, digestOf(archive));
  UnmakeableFolders folders;
  EXPECT_EQ(ComponentManager::getToolRoot("demo", "1.2"), "");
  EXPECT_EQ(ComponentManager::findInstalledToolRoot("demo"), "");
  const std::string sentence = "No folder to install demo in: the program's data folder cannot be made.";
  ComponentManager::ensureToolFromManifest("demo", shared, progress(), done());
  const Events fromManifest = awaitDone();
  EXPECT_FALSE(fromManifest.success);
  // Compares the beginning only, so the manifest route may add to the sentence; the direct calls
  // below must give it exactly.
  EXPECT_EQ(fromManifest.text.rfind(sentence, 0), 0u) << fromManifest.text;
  // An empty, a relative and an absolute folder: with no cache root none of them is accepted as a
  // place to install.
  for (const std::string& root : {std::string(), std::string("tools/demo/v1.2"), (folders.workFolder() / "tools/demo/v1.2").string()}) {
    ComponentManager::installVersionedZip(url(kDemoArchivePath), root, "1.2", "", "demo", shared, progress(), done());
    const Events direct = awaitDone();
    EXPECT_FALSE(direct.success) << root;
    EXPECT_EQ(direct.text, sentence) << root;
  }
  EXPECT_EQ(requestsTo(kDemoArchivePath), 0u);
  EXPECT_EQ(folders.missingFiles(), std::vector<std::string>{});
}
