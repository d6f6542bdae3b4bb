// "export_game" against the whole editor in a window: the tool call checks
// and begins the operation, the controller's pump runs the pending job, and
// frames carry the export to the slot's end. Templates, the tools manifest
// and the cloud build come from the stand-in service.
#include "editor/dialogs/LocalExportService.h"
#include "editor/mcp/ZrvMcpTools.h"
#include "editor/mcp/McpSecretSearch.h"
#include "editor/shell/EditorGlTestFixture.h"
#include "editor/shell/ZrvLogRingBuffer.h"
#include "engine/document/ZrvSourceFiles.h"
#include "testing/CraftedZip.h"
#include "testing/FileText.h"
#include "testing/WithoutFileOverride.h"
#include "utils/core/AppVersion.h"
#include "utils/export/ComponentManager.h"
#include "utils/export/TemplateManager.h"

#include <OgreLogManager.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Drives export_game through ZrvMcpTools against a stub service and reads the outcome as an agent
// would, from the operation's status. The fixture's exportGame makes the call and runs the pump
// once, status reads the slot, and finish draws frames until the operation has ended. Since the
// downloads advance with frames, a test can look at the running state between those steps. Refusal
// tests put a finished operation into the slot first and check that it is unchanged afterwards.
constexpr const char* kSecret = "Mcp-s3cret-signing-PW";
// Spelled out again rather than shared with the tool, so a change of the wording shows up here.
constexpr const char* kServingHint =
    " \xe2\x80\x94 unzip it and serve the folder over HTTP (e.g. python3 -m http.server); opening index.html "
    "straight from disk won't work.";
constexpr const char* kNotLoggedIn =
    "Not logged in \xe2\x80\x94 cloud exports (mac / android aab) need the user to log in first.";
// Spells out the maximum as a number, so raising or lowering the constant also fails the test.
constexpr const char* kVersionRange = "versionCode must be between 1 and 2100000000.";

std::string resultText(const json& result) { return result["content"][0]["text"].get<std::string>(); }

// The app's own version is part of the path, so a request for another version's template would
// miss the stub.
std::string templatePath(ExportService::Platform platform) {
  return "/updates/" + TemplateManager::platformTag(platform) + "/templates/v" + kAppVersion + "/" +
         TemplateManager::remoteZipName(platform);
}

}  // namespace

// Gives each test its own tools object, log buffer and stub templates on top of the editor
// fixture. The environment members are set at construction, so they already hold when SetUp starts
// the editor.
class McpExportToolGlTest : public EditorChromeGlTest {
 protected:
  void SetUp() override {
    EditorChromeGlTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone; going on would use an
    // editor that may not exist.
    if (HasFatalFailure()) return;
    // As the MCP server does: the ring buffer agents read listens to the log.
    Ogre::LogManager::getSingleton().getDefaultLog()->addListener(&logs);
    tools = std::make_unique<ZrvMcpTools>(editor.get(), logs);
    // The smallest template that serves: a page and a script, packed in memory.
    service.replaceReplies("GET", templatePath(ExportService::Platform::web),
                           StubReply::text(200, craftZip({{"ZrvExportedPlayer.html", "<html>player</html>"},
                                                          {"ZrvExportedPlayer.js", "player();"}})));
    // The program is plain text. That is enough for packaging, and no test here runs it.
    service.replaceReplies("GET", templatePath(ExportService::Platform::win),
                           StubReply::text(200, craftZip({{"ZrvExportedPlayer.exe", "not a program"},
                                                          {"runtime/readme.txt", "runtime"}})));
  }
  void TearDown() override {
    // Both lookups are static and would otherwise hide a tool from the tests that follow.
    LocalExportService::setToolLookup({});
    ComponentManager::setDebianLookup({});
    // The tools go before the base fixture takes down the editor they point to.
    tools.reset();
    // The log must let go of logs before that member is destroyed, and while the log manager still
    // exists.
    Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(&logs);
    EditorChromeGlTest::TearDown();
  }

  // The call, then the rest of the controller's pump.
  json exportGame(const json& arguments) {
    // The result is kept from before the pump, so it is the answer the agent got. A call that
    // throws never reaches the pump.
    json result = tools->call("export_game", arguments);
    tools->startPendingExport();
    return result;
  }
  json status() { return json::parse(resultText(tools->getOperationStatus())); }
  // Frames until the slot's operation has ended.
  bool finish() {
    return framesUntil([this] { return tools->operationSlot().state != "running"; }, std::chrono::seconds(60));
  }
  // A finished operation of another tool, which refusals must leave alone.
  void finishedEarlierOperation() {
    // Leaves "done" with "3 projects" in the slot, a state a refused export would visibly disturb.
    json refusal;
    ASSERT_TRUE(tools->beginOperation("list_projects", refusal));
    tools->finishOperation(true, "3 projects");
  }
  // Hides Debian's programs of `tool` from the export and the tool manager.
  void hideDebianTool(const std::string& tool) {
    // The export and the tool manager each look up programs on their own, so both are overridden;
    // hiding a tool from one would let the other still find it. An empty Location means not found,
    // and other names go to the real lookup.
    LocalExportService::setToolLookup([tool](const std::string& name) {
      return name == tool ? SystemTools::Location() : SystemTools::find(name);
    });
    ComponentManager::setDebianLookup([tool](const std::string& name) {
      return name == tool ? SystemTools::Location() : SystemTools::debian(name);
    });
  }
  // Where the deliverables are expected: below the test's home, not in the documents folder of the
  // user running the tests.
  fs::path exportsDir() const { return home / "Documents/Zorvane3D/Exports"; }

  // A cache of its own makes the templates come from the stub service instead of an earlier run.
  ScopedEnv cacheEnv{"XDG_CACHE_HOME", (home / "cache").string()};
  ScopedEnv documentsEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
  ZrvLogRingBuffer logs;
  // Made in SetUp, once the editor exists, and reset first among the things TearDown takes apart.
  std::unique_ptr<ZrvMcpTools> tools;
};

TEST_F(McpExportToolGlTest, aWebExportEndsDoneWithTheZipPathAndTheServingHint) {
  const json started = exportGame({{"platform", "web"}, {"appName", "Demo"}});
  EXPECT_EQ(started, ZrvMcpTools::textResult("Web export started \xe2\x80\x94 poll get_operation_status; on success "
                                             "the result is the zip's absolute path."));
  // No frame has been drawn since the pump, so the operation cannot have ended yet.
  const json running = status();
  EXPECT_EQ(running["operation"], "export_game");
  EXPECT_EQ(running["state"], "running");
  // The fraction itself depends on how far the pipeline got, so its presence is all that is
  // checked.
  EXPECT_TRUE(running.contains("progress"));

  ASSERT_TRUE(finish());
  const fs::path zip = exportsDir() / "Demo-web.zip";
  // Compares the whole object: phase and progress must be gone once the operation is done.
  EXPECT_EQ(status(), (json{{"operation", "export_game"}, {"state", "done"}, {"result", zip.string() + kServingHint}}))
      << status().dump(2);
  EXPECT_TRUE(fs::is_regular_file(zip));
}

// The library lost a picture the game shows: the zip is still the
// deliverable, and the result names the picture and why.
TEST_F(McpExportToolGlTest, aWebExportWithoutAPictureOfTheLibraryIsDoneAndItsResultNamesIt) {
  // Two elements use the same missing picture, and the result is expected to name it once.
  ASSERT_TRUE(ZrvSourceFiles::getInstance()->updateSourceFile(
      R"(<Quillmoor3D name="g"><Level name="A"><Cube name="box" texture="local:halves.png"/>)"
      R"(<Image name="wall" picture="local:halves.png"/></Level></Quillmoor3D>)"));
  exportGame({{"platform", "web"}, {"appName", "Demo"}});
  ASSERT_TRUE(finish());
  const fs::path zip = exportsDir() / "Demo-web.zip";
  // The order is path, serving hint, notice; the state stays "done" although something was left
  // out.
  EXPECT_EQ(status(), (json{{"operation", "export_game"},
                            {"state", "done"},
                            {"result", zip.string() + kServingHint +
                                           " \xe2\x80\x94 Left out of the export, so the game plays without it: "
                                           "halves.png (not in the library)."}}))
      << status().dump(2);
  EXPECT_TRUE(fs::is_regular_file(zip));
}

TEST_F(McpExportToolGlTest, aWindowsZipWithNoToolToEnsureStartsInTheSamePumpAndEndsWithItsPath) {
  const json started = exportGame({{"platform", "windows"}, {"appName", "Demo"}, {"fullScreen", true}});
  EXPECT_EQ(resultText(started), "Windows export started \xe2\x80\x94 poll get_operation_status; on success the "
                                 "result is the deliverable's absolute path.");
  // The pipeline already reported its first step.
  EXPECT_EQ(status()["phase"], "Downloading template (first time only)");
  ASSERT_TRUE(finish());
  EXPECT_EQ(tools->operationSlot().state, "done") << tools->operationSlot().error;
  // An exact match, so neither a notice nor the web hint may follow the path.
  EXPECT_EQ(tools->operationSlot().result, (exportsDir() / "Demo.zip").string());
}

TEST_F(McpExportToolGlTest, versionCodesOutsideOneTo2100000000AreRefusedAndTheEndsPass) {
  finishedEarlierOperation();
  const json before = status();
  // 0 and 2100000001 are the nearest values outside the range. 4294967297 is 2^32 + 1 and would
  // turn into a valid 1 if cut to 32 bits; 1e30 does not fit an int at all.
  for (const json& code : {json(0), json(-1), json(2100000001), json(1e30), json(-1e30), json(4294967297u)}) {
    EXPECT_EQ(exportGame({{"platform", "web"}, {"appName", "Demo"}, {"versionCode", code}}),
              ZrvMcpTools::errorResult(kVersionRange))
        << code;
    EXPECT_EQ(status(), before) << code;
  }
  // Signed out, Mac answers after every common check: the code passed.
  for (const json& code : {json(1), json(2100000000), json(2100000000.5), json(nullptr)}) {
    json arguments{{"platform", "mac"}, {"appName", "Demo"}, {"versionCode", code}};
    if (code.is_null()) arguments.erase("versionCode");
    EXPECT_EQ(exportGame(arguments), ZrvMcpTools::errorResult(kNotLoggedIn)) << code;
  }
  // A number written as a string is not converted but throws, and the slot keeps its earlier
  // operation.
  EXPECT_THROW(exportGame({{"platform", "web"}, {"appName", "Demo"}, {"versionCode", "5"}}), json::type_error);
  EXPECT_EQ(status(), before);
}

TEST_F(McpExportToolGlTest, badArgumentsGetTheirRefusalAndLeaveTheSlotAsItWas) {
  const std::string keyAlias =
      "androidSigning requires 'keyAlias' and 'storePassword' \xe2\x80\x94 an APK must be signed. Ask the user for "
      "them (or for permission to pick them) before exporting.";
  // Each entry is valid up to the check it is meant for, because the first failing check answers.
  // A lower-case "web" without a name therefore gets the name's refusal, and the Mac entry with
  // "APK" the format's rather than the login's.
  const std::vector<std::pair<json, std::string>> cases = {
      {json::object(), "export_game requires a non-empty 'appName'."},
      {{{"platform", "web"}}, "export_game requires a non-empty 'appName'."},
      {{{"platform", "Windows"}, {"appName", "Demo"}}, "export_game requires platform windows | android | web | mac."},
      {{{"appName", "Demo"}}, "export_game requires platform windows | android | web | mac."},
      {{{"platform", "web"}, {"appName", "Demo"}, {"windowsFormat", "exe"}}, "windowsFormat must be zip | installer."},
      {{{"platform", "mac"}, {"appName", "Demo"}, {"androidFormat", "APK"}}, "androidFormat must be apk | aab."},
      {{{"platform", "android"}, {"appName", "Demo"}}, keyAlias},
      {{{"platform", "android"}, {"appName", "Demo"}, {"androidSigning", {{"keyAlias", "k"}}}}, keyAlias},
      {{{"platform", "android"}, {"appName", "Demo"}, {"androidSigning", {{"mode", "Generate"}}}},
       "androidSigning mode must be generate | byok."},
      {{{"platform", "android"}, {"appName", "Demo"},
        {"androidSigning", {{"mode", "byok"}, {"keyAlias", "k"}, {"storePassword", "pw"}}}},
       "androidSigning mode 'byok' requires 'keystorePath'."},
      {{{"platform", "windows"}, {"appName", "Demo"}, {"windowsSigning", nullptr}},
       "windowsSigning applies only to windowsFormat 'installer'."},
      {{{"platform", "windows"}, {"appName", "Demo"}, {"windowsSigning", {{"pfxPath", "/c.pfx"}}}},
       "windowsSigning applies only to windowsFormat 'installer'."},
      {{{"platform", "windows"},
        {"appName", "Demo"},
        {"windowsFormat", "installer"},
        {"windowsSigning", json::object()}},
       "windowsSigning requires 'pfxPath'."},
      {{{"platform", "mac"}, {"appName", "Demo"}}, kNotLoggedIn},
      // A bundle is not asked for signing: it goes to the cloud.
      {{{"platform", "android"}, {"appName", "Demo"}, {"androidFormat", "aab"}}, kNotLoggedIn},
  };
  finishedEarlierOperation();
  const json before = status();
  // Calls the tool directly, not through the fixture's exportGame, whose pump would start a
  // pending job before the next line could see it.
  for (const auto& [arguments, refusal] : cases) {
    EXPECT_EQ(tools->call("export_game", arguments), ZrvMcpTools::errorResult(refusal)) << arguments;
    EXPECT_FALSE(tools->pendingExport) << arguments;
    // Still the finished list_projects operation, so a refusal costs the agent no earlier result.
    EXPECT_EQ(status(), before) << arguments;
  }
  // Values of the wrong JSON type throw the library's error, also where a
  // signing object is read.
  for (const json& arguments : {
           // An array has no members, so the first value() already throws.
           json::array(),
           json{{"platform", 5}, {"appName", "Demo"}},
           json{{"platform", "web"}, {"appName", "Demo"}, {"fullScreen", "yes"}},
           json{{"platform", "windows"},
                {"appName", "Demo"},
                {"windowsFormat", "installer"},
                {"windowsSigning", nullptr}},
           json{{"platform", "windows"}, {"appName", "Demo"}, {"windowsFormat", "installer"},
                {"windowsSigning", {{"pfxPath", "/c.pfx"}, {"password", 7}}}},
           json{{"platform", "android"}, {"appName", "Demo"}, {"androidSigning", "generate"}},
       }) {
    // The slot must be untouched here too: the types are read before the operation begins.
    EXPECT_THROW(exportGame(arguments), json::type_error) << arguments;
    EXPECT_EQ(status(), before) << arguments;
  }
  // Android never reads fullScreen: a wrong type there is not looked at.
  EXPECT_EQ(exportGame({{"platform", "android"}, {"appName", "Demo"}, {"fullScreen", "yes"}}),
            ZrvMcpTools::errorResult(keyAlias));
}

TEST_F(McpExportToolGlTest, aBuildToolThatCannotBeDownloadedFailsTheExportBeforeItStarts) {
  struct Case {
    std::string tool;
    json arguments;
    fs::path deliverable;
  };
  const std::vector<Case> cases = {
      {"jdk17",
       {{"platform", "android"}, {"appName", "Demo"}, {"androidSigning", {{"keyAlias", "k"}, {"storePassword", "pw"}}}},
       "Demo.apk"},
  };
  // The manifest answers with an error, so a tool that is not installed cannot be fetched.
  service.replaceReplies("GET", "/updates/linux/tools.json", StubReply::text(500, "down"));
  for (const Case& c : cases) {
    // jdk17 is the first tool on the Android list, so the failure does not depend on whether the
    // others are installed.
    hideDebianTool(c.tool);
    const json started = exportGame(c.arguments);
    // The call itself succeeds; the failed download shows later, in the status.
    EXPECT_FALSE(started.value("isError", false)) << started;
    // The tool manager's first report replaced the tool step's own phase.
    EXPECT_EQ(status()["phase"], "Checking for " + c.tool);
    ASSERT_TRUE(finish());
    const OperationSlot& slot = tools->operationSlot();
    EXPECT_EQ(slot.state, "failed");
    const std::string reason = "Couldn't reach the tools service (HTTP 500)";
    // rfind from position 0 is a prefix test: more detail may follow the reason.
    EXPECT_EQ(slot.error.rfind("Could not download the " + c.tool + " build tool: " + reason, 0), 0u) << slot.error;
    EXPECT_FALSE(fs::exists(exportsDir() / c.deliverable)) << c.tool;
  }
  // No template was asked for: no export started.
  for (const StubRequest& request : service.requests()) EXPECT_EQ(request.path.find("/templates/"), std::string::npos);
}

// makensis is never downloaded: without Debian's the agent gets the ZIP
// and the reason, once.
TEST_F(McpExportToolGlTest, aWindowsInstallerWithoutMakensisEndsDoneWithTheZipAndTheNotice) {
  // Would fail the export if it asked for the manifest; the check at the end shows that no such
  // request was made.
  service.replaceReplies("GET", "/updates/linux/tools.json", StubReply::text(500, "down"));
  hideDebianTool("nsis");
  const json started = exportGame({{"platform", "windows"}, {"appName", "Demo"}, {"windowsFormat", "installer"}});
  EXPECT_FALSE(started.value("isError", false)) << started;
  ASSERT_TRUE(finish());
  const fs::path zip = exportsDir() / "Demo.zip";
  // An exact match of the whole status, so the notice can appear just once and the state must be
  // "done" although no installer was built.
  EXPECT_EQ(status(), (json{{"operation", "export_game"},
                            {"state", "done"},
                            {"result", zip.string() + " \xe2\x80\x94 Installer skipped: makensis is not installed "
                                                      "(Debian package nsis)."}}))
      << status().dump(2);
  EXPECT_TRUE(fs::is_regular_file(zip));
  for (const StubRequest& request : service.requests()) EXPECT_EQ(request.path.find("/tools"), std::string::npos);
}

TEST_F(McpExportToolGlTest, aSigningPasswordIsInNoLogLineRingBufferLineOrFileOnceTheExportEnded) {
  const fs::path certificate = home / "certificate.pfx";
  // Exists but cannot be parsed, so the export gets as far as signing and fails there.
  writeFileText(certificate, "not a certificate");
  const json started = exportGame({{"platform", "windows"},
                                   {"appName", "Signed"},
                                   {"windowsFormat", "installer"},
                                   {"windowsSigning", {{"pfxPath", certificate.string()}, {"password", kSecret}}}});
  // The arguments were accepted, so the password really did enter the job.
  EXPECT_FALSE(started.value("isError", false)) << started;
  ASSERT_TRUE(finish());
  // The bad certificate stops it at the signing step, after the password
  // went to the signer.
  EXPECT_EQ(tools->operationSlot().state, "failed");
  EXPECT_EQ(tools->operationSlot().error.rfind("Signing failed: ", 0), 0u) << tools->operationSlot().error;

  // Searched after the end, once the failure has been reported: the recorded log, the buffer
  // agents read and the files below the test's home.
  expectSecretNowhere(kSecret, log.recorder().lines(), logs, home.path());
}

TEST_F(McpExportToolGlTest, aSecondExportWhileOneRunsIsRefusedNamingExportGame) {
  ASSERT_FALSE(exportGame({{"platform", "web"}, {"appName", "First"}}).value("isError", false));
  // The first waits for its template, which only frames can bring.
  ASSERT_EQ(tools->operationSlot().state, "running");
  // Holds phase and progress too, so the refused call must not even restart the first one's
  // reporting.
  const json progressBefore = status();
  // The claim is held by an agent's export, so the refusal names the operation to poll instead of
  // describing the export.
  EXPECT_EQ(exportGame({{"platform", "windows"}, {"appName", "Second"}}),
            ZrvMcpTools::errorResult("Another operation (export_game) is still running \xe2\x80\x94 poll "
                                     "get_operation_status first."));
  EXPECT_EQ(status(), progressBefore);
  // The refused call must not have taken the ticket or the claim away from the first export.
  ASSERT_TRUE(finish());
  EXPECT_EQ(tools->operationSlot().state, "done") << tools->operationSlot().error;
  EXPECT_FALSE(fs::exists(exportsDir() / "Second.zip"));
}

TEST_F(McpExportToolGlTest, aSignedInMacExportEndsDoneWithTheCloudsDownloadUrl) {
  // Without this the call would stop at the login refusal before any request.
  signIn();
  service.reply("POST", "/api/resources.php",
                StubReply::text(200, R"({"success":true,"downloadUrl":"https://cdn.example.com/demo.zip"})"));
  const json started = exportGame({{"platform", "mac"}, {"appName", "Demo"}});
  EXPECT_EQ(resultText(started), "Cloud export started \xe2\x80\x94 poll get_operation_status; on success the "
                                 "result is a download URL to give the user.");
  // Set by the tool before it called the service, and still there because no frame has run since.
  EXPECT_EQ(status()["phase"], "Uploading to the Zorvane3D cloud...");
  ASSERT_TRUE(finish());
  EXPECT_EQ(tools->operationSlot().state, "done") << tools->operationSlot().error;
  EXPECT_EQ(tools->operationSlot().result, "https://cdn.example.com/demo.zip");

  // A name the service refuses fails before the call returns.
  const json refused = exportGame({{"platform", "mac"}, {"appName", "a/b"}});
  EXPECT_FALSE(refused.value("isError", false));
  // Checked without drawing a frame: the service's refusal has already finished the ticket,
  // although the call's answer was no error.
  EXPECT_EQ(tools->operationSlot().state, "failed");
}

// An exports folder the agent's export may not write: get_operation_status
// carries why, with the file's path, and nothing stands under the ZIP's
// name.
TEST_F(McpExportToolGlTest, aWebExportIntoAFolderItMayNotWriteFailsSayingWhyAndLeavesNoZip) {
  // Created up front, because the export would otherwise make the folder itself, with write
  // permission.
  fs::create_directories(exportsDir());
  // Read and enter, but no write: the folder can be listed while no file can be created in it.
  fs::permissions(exportsDir(), fs::perms::owner_read | fs::perms::owner_exec);
  {
    // Permission bits do not stop a privileged user, so the override is dropped for this block.
    // The block includes finish(), because the zip is written while frames run.
    const WithoutFileOverride asAUser;
    const json started = exportGame({{"platform", "web"}, {"appName", "Demo"}});
    EXPECT_FALSE(started.value("isError", false)) << started;
    ASSERT_TRUE(finish());
  }
  // Given back before the checks, so that the test's home can be cleared even if one of them
  // fails.
  fs::permissions(exportsDir(), fs::perms::owner_all);
  const fs::path zip = exportsDir() / "Demo-web.zip";
  // The path in the error ends in .tmp: the archive is written under that name first, so a
  // half-written file does not carry the deliverable's name.
  EXPECT_EQ(status(), (json{{"operation", "export_game"},
                            {"state", "failed"},
                            {"error", "Packaging failed: Failed to create the output zip archive: cannot write " +
                                          zip.string() + ".tmp: Permission denied."}}))
      << status().dump(2);
  // Neither the zip nor its .tmp file may be left behind.
  EXPECT_TRUE(fs::is_empty(exportsDir()));
}
