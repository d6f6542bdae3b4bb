// Plugin blocks refreshed from the user's cloud plugin, against a loopback
// service: through the properties panel, after a sign-in, and when the
// block or the reply goes wrong meanwhile.
#include "editor/shell/EditorGlTestFixture.h"

#include "editor/attributes/AttributesEditor.h"
#include "editor/chrome/ToastNotification.h"
#include "utils/net/MyHttpClient.h"

#include <set>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Both blocks name the plugin Tools, so the same reply serves either. The first holds a child that
// a refresh must remove, and the second starts empty, so anything found in it came from a reply.
const char* const kPluggedGame = R"(<Quillmoor3D name="plugged"><Level name="A">
  <Cube name="box" x="0" y="0" z="0" width="100" height="100" depth="100"/>
  <Plugin name="first" fileName="Tools"><Cube name="old"/></Plugin>
  <Plugin name="second" fileName="Tools"/>
</Level></Quillmoor3D>)";

// A plugin as the service keeps it: saved with its GUIDs.
const char* const kTools =
    R"(<Quillmoor3D guidId="tools"><Group name="fromPlugin" guidId="g1">)"
    R"(<Cube name="inner" guidId="g2" x="0" y="0" z="0"/></Group></Quillmoor3D>)";

// The delay holds the answer back, so that a test can look at the editor or change the document
// while the request is still out.
StubReply pluginReply(const std::string& xml, int delayMs = 0) {
  StubReply reply = StubReply::text(200, cloudReply(R"({"resource_name":"Tools","resource_type":"plugin"})", xml));
  reply.delay = std::chrono::milliseconds(delayMs);
  return reply;
}

}  // namespace

// The tests look their blocks up by name each time they need them, because a refresh that succeeds
// reloads the document and a node held from before it would no longer be valid.
class EditorPluginGlTest : public EditorChromeGlTest {
 protected:
  void SetUp() override {
    EditorChromeGlTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // lines below would go on with a half-built editor.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(editor->loadScript(kPluggedGame, false));
    ASSERT_TRUE(framesUntil([this] { return !editor->reloading() && reloaded(); }));
  }
  std::string toast() { return editor->allUI->toastNotification->getMessage(); }
  std::vector<std::string> childNames(const char* pluginName) {
    std::vector<std::string> names;
    for (pugi::xml_node child : element(pluginName).children()) names.emplace_back(child.attribute("name").value());
    return names;
  }
  std::vector<StubRequest> pluginRequests() {
    std::vector<StubRequest> found;
    for (const StubRequest& request : projectRequests()) {
      // Searching backwards from position 0 can match only at the very start, so this is a prefix
      // test that leaves out the other requests.
      if (request.body.rfind("action=getByName", 0) == 0) found.push_back(request);
    }
    return found;
  }
  // Until the plugin's request has been answered and its reply handled.
  bool replyHandled(std::size_t requests = 1) {
    // The service counts a request when it arrives, before the editor has its answer, so the
    // client must be idle too. The count runs from the start of the test: a second refresh has to
    // wait for 2.
    return framesUntil([&] {
      return pluginRequests().size() >= requests && !editor->getHttpClient()->hasActiveRequests();
    });
  }
  void update(const char* pluginName) { editor->inlinePluginIntoBlock(element(pluginName), "Tools"); }
};

TEST_F(EditorPluginGlTest, thePropertiesPanelsButtonBringsThePluginsContentIntoTheBlock) {
  signIn();
  serveResource(pluginReply(kTools, 300));
  editor->selectBlockByXmlId(element("first").attribute("id").as_int(), true);
  userClickLabel("Update plugin");
  EXPECT_TRUE(framesUntil([this] { return toast() == "Updating plugin..."; }));
  ASSERT_TRUE(framesUntil([this] { return toast() == "Plugin updated."; }));
  ASSERT_EQ(pluginRequests().size(), 1u);
  EXPECT_EQ(pluginRequests()[0].body.rfind("action=getByName&name=Tools&resource_type=plugin", 0), 0u);
  EXPECT_EQ(childNames("first"), std::vector<std::string>{"fromPlugin"});
  EXPECT_TRUE(element("inner"));
  EXPECT_FALSE(element("old"));
  // The document changes before the scene is rebuilt from it, so the model needs a wait of its
  // own.
  ASSERT_TRUE(framesUntil([this] { return editor->getModelByName("inner") != nullptr; })) << "in the scene too";
  EXPECT_TRUE(editor->store().canUndo()) << "the history goes on";
}

TEST_F(EditorPluginGlTest, twoBlocksOfOnePluginShareNeitherIdsNorGuids) {
  signIn();
  serveResource(pluginReply(kTools));
  serveResource(pluginReply(kTools));
  update("first");
  ASSERT_TRUE(framesUntil([this] { return toast() == "Plugin updated."; }));
  // Clears the first message. Otherwise the wait after the second update would be met at once by
  // the old "Plugin updated.", before the second reply came.
  editor->allUI->toastNotification->show("", 0.0f);
  update("second");
  ASSERT_TRUE(framesUntil([this] { return toast() == "Plugin updated."; }));
  ASSERT_EQ(childNames("second"), std::vector<std::string>{"fromPlugin"});

  std::set<std::string> guids;
  std::set<int> ids;
  int elements = 0;
  // A set drops duplicates, so it is as large as the element count only when no value repeats. One
  // element without an id would still pass that test as a lone -1, which is why -1 is looked for
  // separately.
  for (const pugi::xpath_node& found : editor->getSourceXml()->select_nodes("//*")) {
    ++elements;
    ids.insert(found.node().attribute("id").as_int(-1));
    guids.insert(found.node().attribute("guidId").value());
  }
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(elements)) << "no repeated id";
  EXPECT_EQ(guids.size(), static_cast<std::size_t>(elements)) << "no repeated GUID";
  EXPECT_FALSE(guids.count("g1") || guids.count("g2")) << "copies get GUIDs of their own";
  EXPECT_EQ(ids.count(-1), 0u);
}

// A root without children is still content: the old children are removed and the copy loop finds
// nothing to add. An empty reply text would be reported as a failed load instead.
TEST_F(EditorPluginGlTest, aPluginWithoutContentEmptiesTheBlock) {
  signIn();
  serveResource(pluginReply("<Quillmoor3D/>"));
  update("first");
  ASSERT_TRUE(framesUntil([this] { return toast() == "Plugin updated."; }));
  EXPECT_TRUE(childNames("first").empty());
  EXPECT_FALSE(element("old"));
}

TEST_F(EditorPluginGlTest, aBlockDeletedDuringTheFetchIsLeftAloneAndNothingShows) {
  signIn();
  serveResource(pluginReply(kTools, 300));
  update("first");
  const int id = element("first").attribute("id").as_int();
  editor->onBlockDelete(editor->allUI->workflow->getBlockById(id));
  ASSERT_FALSE(element("first"));
  // Taken after the deletion, so the comparison below shows only what the late reply did.
  const std::string afterDelete = persisted();
  ASSERT_TRUE(replyHandled());
  frames(3);
  EXPECT_EQ(persisted(), afterDelete);
  EXPECT_EQ(toast(), "Updating plugin...");
  EXPECT_FALSE(editor->allUI->errorDialog->isShowing());
}

TEST_F(EditorPluginGlTest, signedOutItAsksForTheSignInThenUpdatesTheBlockItFindsAgain) {
  serveResource(pluginReply(kTools, 300));
  update("first");
  ASSERT_TRUE(framesUntil([this] { return editor->allUI->loginDialog->isShown(); }));
  EXPECT_TRUE(pluginRequests().empty());
  // A reload while the dialog is open: the block is a new element now.
  ASSERT_TRUE(editor->loadScript(persisted(), true));
  frames(2);
  signIn();
  // Runs the action kept for the sign-in. It finds the block by its GUID, since the reload above
  // replaced the element it was asked for.
  AuthenticationFlowManager::getInstance().notifyLoginSuccess();
  ASSERT_TRUE(framesUntil([this] { return toast() == "Updating plugin..."; }));
  ASSERT_TRUE(framesUntil([this] { return toast() == "Plugin updated."; }));
  EXPECT_EQ(childNames("first"), std::vector<std::string>{"fromPlugin"});
  EXPECT_TRUE(childNames("second").empty());
}

TEST_F(EditorPluginGlTest, aFailedFetchOrABrokenPluginIsReportedAndChangesNothing) {
  signIn();
  const std::string broken = "<Quillmoor3D>\n<Group name=\"half\">";
  struct Case {
    StubReply reply;
    std::string message;
  };
  const Case cases[] = {
      {StubReply::text(404, "gone"), "Failed to load plugin 'Tools': Failed to load resource: Tools"},
      {pluginReply(broken), "Failed to parse plugin XML: Invalid XML at line 2, column 19: Start-end tags mismatch"},
  };
  const std::string before = persisted();
  std::size_t requests = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    service.replaceReplies("POST", "/api/resources.php", c.reply);
    update("first");
    // The list of requests grows over both cases, so the second one waits for 2. Waiting for 1
    // again would let it pass on the first case's request.
    ASSERT_TRUE(replyHandled(++requests));
    EXPECT_TRUE(framesUntil([&] { return editor->allUI->errorDialog->getMessage() == c.message; }))
        << editor->allUI->errorDialog->getMessage();
    EXPECT_TRUE(editor->allUI->errorDialog->isShowing());
    // The reply is parsed into a document of its own before the block's children are removed, so a
    // broken plugin costs the block nothing.
    EXPECT_EQ(persisted(), before);
    EXPECT_NE(toast(), "Plugin updated.");
  }
}
