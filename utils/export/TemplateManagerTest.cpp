/*
 * Drives TemplateManager against a stub server and a temporary cache, from platforms without a
 * template to a cache folder that cannot be made. Most tests prepare the cache or the server's
 * replies, call ensureUpToDate with the fixture's callbacks, and wait with awaitDone before they
 * look at the result. Request counts matter as much as the results, since they show whether the
 * cache or the network gave the answer.
 */
#include "utils/export/TemplateManager.h"

#include "utils/export/InstallTestFixture.h"

#include "testing/UnmakeableFolders.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

using Platform = ExportService::Platform;

// The version is written out here and in the tests below, so these texts must change together with
// kAppVersion.
constexpr const char* kWinTemplatePath = "/updates/win/templates/v2.2.1/ZrvExportedPlayer.zip";
constexpr const char* kWebTemplatePath = "/updates/web/templates/v2.2.1/ZrvExportedPlayer.zip";

class TemplateManagerTest : public InstallTest {
 protected:
  // A minimal template: a player with the mode of a regular file, rwxr-xr-x, and a file in a
  // subfolder.
  const std::string archive = craftZip({{"ZrvExportedPlayer", "elf", true, 0100755}, {"media/a.txt", "a"}});
};

}  // namespace

TEST_F(TemplateManagerTest, platformsWithoutATemplateFailAtOnce) {
  // Both values end in the default branch of platformTag, the second one by a cast from a plain
  // number.
  for (Platform platform : {Platform::mac, static_cast<Platform>(7)}) {
    TemplateManager::ensureUpToDate(platform, shared, progress(), done());
    const Events seen = awaitDone();
    EXPECT_FALSE(seen.success);
    EXPECT_EQ(seen.text, "Local templates exist only for Windows, Android and Web exports.");
    EXPECT_TRUE(seen.progress.empty());
  }
  EXPECT_EQ(server.requestCount(), 0u);
  // The refusal comes before the first log line, so no line with this prefix may appear.
  EXPECT_FALSE(ogre.log().contains("TemplateManager: "));
}

TEST_F(TemplateManagerTest, pathsAndNamesFollowThePlatformAndTheApplicationVersion) {
  // Expected paths are built from the fixture's cache root, with the tag and then the version
  // below it: "templates/win/v2.2.1".
  const std::string base = cacheRoot().string() + "/templates/";
  EXPECT_EQ(TemplateManager::getTemplateRoot(Platform::win), base + "win/v2.2.1");
  EXPECT_EQ(TemplateManager::templatesBaseDir(Platform::android), base + "android");
  EXPECT_EQ(TemplateManager::remoteZipName(Platform::android), "template.zip");
  EXPECT_EQ(TemplateManager::remoteZipName(Platform::web), "ZrvExportedPlayer.zip");
  EXPECT_EQ(TemplateManager::platformTag(Platform::mac), "");
  EXPECT_EQ(TemplateManager::platformTag(Platform::web), "web");
}

TEST_F(TemplateManagerTest, aCurrentTemplateIsReadyWithoutARequest) {
  const fs::path root = TemplateManager::getTemplateRoot(Platform::win);
  fs::create_directories(root);
  // This record is the only file in the folder, yet the template counts as current: the version
  // decides, and the rest of the content is not looked at.
  std::ofstream(root / "version.json") << R"({"version":"2.2.1"})";
  TemplateManager::ensureUpToDate(Platform::win, shared, progress(), done());
  const Events seen = awaitDone();
  EXPECT_TRUE(seen.success);
  EXPECT_EQ(seen.text, root.string());
  // Fatal, because the next line reads the first element.
  ASSERT_EQ(seen.progress.size(), 1u);
  EXPECT_EQ(seen.progress[0], std::make_pair(1.0f, std::string("Template ready")));
  EXPECT_TRUE(ogre.log().contains("TemplateManager: template up to date (v2.2.1) at " + root.string()));
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(TemplateManagerTest, aTemplateOfAnotherVersionIsDownloadedAgain) {
  const fs::path root = TemplateManager::getTemplateRoot(Platform::win);
  fs::create_directories(root);
  // The folder's name already carries the current version while the record inside does not, which
  // shows that the record is what counts.
  std::ofstream(root / "version.json") << R"({"version":"2.2.0"})";
  // A file that the archive does not hold; its absence afterwards proves that the folder was
  // replaced and not unpacked over.
  std::ofstream(root / "stale.txt") << "old";
  server.replaceReplies("GET", kWinTemplatePath, StubReply::text(200, archive));
  TemplateManager::ensureUpToDate(Platform::win, shared, progress(), done());
  const Events seen = awaitDone();
  ASSERT_TRUE(seen.success) << seen.text;
  EXPECT_EQ(seen.text, root.string());
  EXPECT_EQ(fileText(root / "version.json"), R"({"version":"2.2.1"})");
  EXPECT_FALSE(fs::exists(root / "stale.txt"));
  EXPECT_TRUE(fs::exists(root / "ZrvExportedPlayer"));
  // Only the first report and the last two are fixed; how many download reports lie between them
  // is left open.
  EXPECT_EQ(seen.progress.front(), std::make_pair(0.0f, std::string("Downloading template (first time only)")));
  EXPECT_EQ(seen.progress[seen.progress.size() - 2],
            std::make_pair(0.9f, std::string("Extracting template (first time only)")));
  EXPECT_EQ(seen.progress.back(), std::make_pair(1.0f, std::string("template (first time only) ready")));
  EXPECT_TRUE(TemplateManager::isCachedVersionCurrent(Platform::win));
}

// Both archives have the same file name, so this guards against one platform's template being
// taken for the other's.
TEST_F(TemplateManagerTest, theWebTemplateIsASeparateDownloadAfterWindows) {
  server.replaceReplies("GET", kWinTemplatePath, StubReply::text(200, archive));
  server.replaceReplies("GET", kWebTemplatePath, StubReply::text(200, archive));
  TemplateManager::ensureUpToDate(Platform::win, shared, progress(), done());
  // The first install must be over before the second starts, as both report through the same
  // fixture.
  ASSERT_TRUE(awaitDone().success);
  TemplateManager::ensureUpToDate(Platform::web, shared, progress(), done());
  const Events web = awaitDone();
  ASSERT_TRUE(web.success) << web.text;
  EXPECT_EQ(web.text, TemplateManager::getTemplateRoot(Platform::web));
  // One request each: the web export was not answered from the Windows folder, and neither archive
  // was fetched twice.
  EXPECT_EQ(requestsTo(kWinTemplatePath), 1u);
  EXPECT_EQ(requestsTo(kWebTemplatePath), 1u);
  EXPECT_TRUE(fs::exists(cacheRoot() / "templates/web/v2.2.1/ZrvExportedPlayer"));
}

TEST_F(TemplateManagerTest, aFailedDownloadNamesThePlatformAndTheAddressTried) {
  // No reply is set for this address, and the stub server answers such a request with 404.
  TemplateManager::ensureUpToDate(Platform::android, shared, progress(), done());
  const Events seen = awaitDone();
  EXPECT_FALSE(seen.success);
  EXPECT_EQ(seen.text, "Could not download the Android export template from " + server.baseUrl() +
                           "/updates/android/templates/v2.2.1/template.zip (HTTP 404). A local export needs the "
                           "service's template of its platform once; it is kept for later exports.");
  // A 404 is final and is not tried again.
  EXPECT_EQ(requestsTo("/updates/android/templates/v2.2.1/template.zip"), 1u);

  // A connection closed without an answer.
  server.replaceReplies("GET", kWinTemplatePath, StubReply::close());
  TemplateManager::ensureUpToDate(Platform::win, shared, progress(), done());
  // Without a reply there is no status to name, so the message takes its "no answer" form; the
  // rest of the text is the same as for a 404.
  EXPECT_EQ(awaitDone().text, "Could not download the Windows export template from " + server.baseUrl() +
                                  "/updates/win/templates/v2.2.1/ZrvExportedPlayer.zip (no answer). A local export "
                                  "needs the service's template of its platform once; it is kept for later exports.");
}

TEST_F(TemplateManagerTest, withoutACacheRootNoTemplateIsDownloadedOrReplaced) {
  // The archive is on offer, so the failure below can only come from the folder.
  server.replaceReplies("GET", kWinTemplatePath, StubReply::text(200, archive));
  // While this object lives the cache folder cannot be made, which is why the root comes back
  // empty.
  UnmakeableFolders folders;
  EXPECT_EQ(TemplateManager::getTemplateRoot(Platform::win), "");
  TemplateManager::ensureUpToDate(Platform::win, shared, progress(), done());
  const Events seen = awaitDone();
  EXPECT_FALSE(seen.success);
  // This text comes from the install step and not from the download failure message, as the folder
  // is checked before a request is sent.
  EXPECT_EQ(seen.text,
            "No folder to install template (first time only) in: the program's data folder cannot be made.");
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_EQ(folders.missingFiles(), std::vector<std::string>{});
}
