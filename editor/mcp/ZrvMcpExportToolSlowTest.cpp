// An agent's APK export through Debian's apktool, zipalign, apksigner and
// keytool for real, on a headless engine: the keystore is made once next to
// the APK and said once, and its password stays out of every log and file.
#include "editor/dialogs/LocalExportTestFixture.h"
#include "editor/mcp/McpSecretSearch.h"
#include "editor/mcp/ZrvMcpTools.h"
#include "utils/packagers/AndroidTemplateFixture.h"
#include "utils/storage/ImageResampler.h"

#include <OgreLogManager.h>
#include <nlohmann/json.hpp>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Runs the export_game tool for Android twice on one engine and compares the results. The fixture
// serves a small template; exportApk then makes the call, starts the pending export itself and
// polls the HTTP client until the operation slot leaves "running". The first pass must create a
// keystore and mention it, and the second must leave its bytes alone. The password goes into both
// calls, so the closing search covers making the keystore as well as reusing it.
constexpr const char* kStorePassword = "Mcp-apk-store-s3cret";

class McpApkExportTest : public LocalExportTest {
 protected:
  void SetUp() override {
    LocalExportTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so without this check the
    // steps below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(SystemTools::debian("jdk17").found() && SystemTools::debian("build-tools").found() &&
                SystemTools::debian("apktool").found())
        << "scripts/install-deps installs the tools";
    Ogre::LogManager::getSingleton().getDefaultLog()->addListener(&logs);
    tools = std::make_unique<ZrvMcpTools>(nullptr, logs);
    std::vector<std::uint8_t> icon;
    // 16 by 16 pixels at four bytes each, 1024 bytes in all, so the template carries a launcher
    // icon that is a real PNG.
    ASSERT_TRUE(ImageResampler::encodePng(std::vector<std::uint8_t>(16 * 16 * 4, 200), 16, 16, icon));
    serveTemplate(ExportService::Platform::android,
                  {{"AndroidManifest.xml", kTemplateManifest},
                   {"res/values/strings.xml", stringsXml("  <string name=\"app_name\">Template</string>\n")},
                   {"res/drawable-xxhdpi/ic_launcher.png", std::string(icon.begin(), icon.end())},
                   {"apktool.yml", kTemplateApktoolYml}});
    engine->setXmlSourceString(R"(<Quillmoor3D name="g"><Level name="A"><Cube name="box"/></Level></Quillmoor3D>)");
  }
  void TearDown() override {
    tools.reset();
    // Ogre's log keeps a plain pointer to each listener, so logs must be taken off before this
    // member is destroyed.
    Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(&logs);
    LocalExportTest::TearDown();
  }
  // The call and the controller's pump, then the client's poll as frames
  // run it until the slot's operation has ended.
  void exportApk() {
    const json started = tools->call("export_game", {{"platform", "android"},
                                                     {"appName", "Demo"},
                                                     {"androidSigning", {{"keyAlias", "demo"},
                                                                         {"storePassword", kStorePassword}}}});
    ASSERT_FALSE(started.value("isError", false)) << started;
    tools->startPendingExport();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (tools->operationSlot().state == "running") {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the export never ended";
      engine->getHttpClient()->pollEvents(14);
    }
    // Leaving "running" is not yet success: a failed export ends the loop too, and its error is
    // printed here.
    ASSERT_EQ(tools->operationSlot().state, "done") << tools->operationSlot().error;
  }

  ZrvLogRingBuffer logs;
  std::unique_ptr<ZrvMcpTools> tools;
};

}  // namespace

TEST_F(McpApkExportTest, theFirstApkMakesItsKeystoreAndSaysSoWhileLaterOnesReuseIt) {
  const fs::path apk = exportsDir() / "Demo.apk";
  const fs::path keystore = exportsDir() / "Demo.p12";
  exportApk();
  EXPECT_EQ(tools->operationSlot().result, apk.string() + " \xe2\x80\x94 the signing keystore was saved to " +
                                               keystore.string() +
                                               "; the user must keep it (and its password) to publish updates.");
  ASSERT_TRUE(fs::is_regular_file(keystore));
  // Kept to compare after the second export: a keystore made anew would hold another key, and
  // Android refuses an update signed with a different key.
  const std::string keystoreBytes = readFileText(keystore);
  const ProgramRun verified = runProgram("/usr/bin/apksigner", {"verify", apk.string()}, scratch());
  EXPECT_EQ(verified.exitCode, 0) << verified.out << verified.err;

  exportApk();
  // The whole string is compared, so a repeated keystore note would fail here.
  EXPECT_EQ(tools->operationSlot().result, apk.string());
  EXPECT_EQ(readFileText(keystore), keystoreBytes);
  expectSecretNowhere(kStorePassword, ogre.log().lines(), logs, home.path());
}
