// The open-project dialog's lists and openings on an account service and a
// resource client at a stand-in, with local projects in a temporary data home.
#include "engine/engineui/OpenResourceDialog.h"

#include "engine/engineui/AuthenticationFlowManager.h"
#include "utils/account/AccountTestFixture.h"
#include "utils/account/ResourceLoader.h"
#include "utils/storage/LocalStorage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Drives the dialog through real requests and checks its lists, messages and opened projects. A
// test sets the service's reply with answer, signs in if it needs to, shows the dialog and waits
// for the reply before it checks anything. Sign-in prompts are kept in dialogs and run by hand, so
// a test decides when the user has signed in. Opened projects are collected in loaded, and the
// requests the server saw show what was asked and how often.
constexpr const char* kResources = "/api/resources.php";

// Filled by position from the callback's four strings, so the field order must follow its argument
// order; a swap would still compile.
struct Loaded {
  std::string content, id, name, metadata;
};

class OpenResourceDialogTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    loader.init(shared);
    // The server's threads outlive this fixture's members (the server is
    // the base fixture's): the answer they read is shared with them.
    server.setHandler([current = current](const StubRequest&) {
      std::lock_guard<std::mutex> lock(current->mutex);
      return current->reply;
    });
    // Stands in for the sign-in window: it keeps the continuation without running it and tells the
    // flow that the dialog is open. Calling dialogs[0]() later plays the finished sign-in.
    flow.setShowLoginDialogCallback([this](AuthenticationFlowManager::Action onSignedIn) {
      dialogs.push_back(std::move(onSignedIn));
      flow.setLoginDialogShown();
    });
    dialog.init();
    dialog.setOnResourceLoaded([this](const std::string& content, const std::string& id, const std::string& name,
                                      const std::string& metadata) {
      loaded.push_back({content, id, name, metadata});
    });
  }
  // The service's answer from now on.
  void answer(int status, const std::string& body) {
    // The handler reads the reply on a server thread, so both sides take the same lock.
    std::lock_guard<std::mutex> lock(current->mutex);
    current->reply = StubReply::text(status, body);
  }
  void signIn() {
    signInThroughBrowser(account, "tok", "alice");
  }
  std::vector<std::string> actions() {
    std::vector<std::string> seen;
    for (const StubRequest& request : server.requests()) {
      // Keeps the text ahead of the first '&', so "action=list&..." becomes "action=list". A body
      // without '&' is kept whole.
      if (request.path == kResources) seen.push_back(request.body.substr(0, request.body.find('&')));
    }
    return seen;
  }
  std::size_t listRequests() {
    std::size_t count = 0;
    for (const std::string& action : actions()) count += action == "action=list";
    return count;
  }
  void awaitList() {
    // fetchProjectsList sets the loading flag before it sends, so a wait straight after show
    // cannot pass too early. On a timeout the assertion leaves only this helper, and the test
    // itself goes on.
    ASSERT_TRUE(pollUntil([&] { return !dialog.isLoadingList(); }));
  }
  std::vector<std::string> names(const std::vector<ProjectInfo>& projects) {
    std::vector<std::string> all;
    for (const ProjectInfo& project : projects) all.push_back(project.name);
    return all;
  }
  void localProject(const std::string& folder, const std::string& xml = "<game/>") {
    const auto path = std::filesystem::path(LocalStorage::getProjectsPath()) / folder;
    std::filesystem::create_directories(path);
    // The stream is a temporary, closed at the end of the statement, so the file is complete when
    // the dialog reads it.
    std::ofstream(path / "src.xml") << xml;
  }

  struct Answer {
    std::mutex mutex;
    // Until a test calls answer, requests get a 404 with an empty body.
    StubReply reply = StubReply::text(404, "");
  };
  std::shared_ptr<Answer> current = std::make_shared<Answer>();
  // The dialog keeps references to the loader and the flow, so both are declared before it and
  // destroyed after it.
  ResourceLoader loader{account};
  AuthenticationFlowManager flow{account};
  OpenResourceDialog dialog{"openResourceDialog", loader, account, flow};
  std::vector<AuthenticationFlowManager::Action> dialogs;
  std::vector<Loaded> loaded;
};

}  // namespace

TEST_F(OpenResourceDialogTest, serverRepliesAreReadAsTheListRulesSay) {
  // The library's own wording, compared in full because the dialog shows the exception text to the
  // user.
  const std::string typeError = "[json.exception.type_error.302] type must be string, but is number";
  // The two number cases differ in order only. Behind a good element the error leaves "a" listed
  // and its text shown; in first place nothing was read, so "No projects found" takes over.
  const struct {
    const char* what;
    const char* body;
    std::vector<std::string> ids;
    std::string message;
  } cases[] = {
      {"empty array", "[]", {}, "No projects found"},
      {"empty resources", R"({"resources":[]})", {}, "No projects found"},
      {"object without resources", R"({"other":[{"id":"a","name":"A"}]})", {}, "No projects found"},
      {"bad elements skipped", R"([{"id":"x"},{"id":"","name":"E"},"str",{"id":"b","name":"B"}])", {"b"}, ""},
      {"number id behind a good element",
       R"([{"id":"a","name":"A"},{"id":42,"name":"N"}])",
       {"a"},
       "Failed to parse projects JSON: " + typeError},
      {"number id first", R"([{"id":42,"name":"N"},{"id":"a","name":"A"}])", {}, "No projects found"},
      {"null name", R"([{"id":"a","name":null}])", {}, "No projects found"},
      {"not JSON", "{not json", {}, "No projects found"},
  };
  signIn();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answer(200, c.body);
    // One dialog runs through all the cases, so show must clear the last message: "bad elements
    // skipped" expects none right after a case that left "No projects found".
    dialog.show("project");
    awaitList();
    std::vector<std::string> ids;
    for (const ProjectInfo& project : dialog.getServerProjects()) ids.push_back(project.id);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(dialog.getMessage(), c.message);
  }
  answer(200, R"({"resources":[{"id":"a1","name":"Demo"}]})");
  dialog.show("project");
  awaitList();
  ASSERT_EQ(dialog.getServerProjects().size(), 1u);
  const ProjectInfo& demo = dialog.getServerProjects()[0];
  EXPECT_EQ(demo.id, "a1");
  EXPECT_EQ(demo.name, "Demo");
  // Members absent from the reply read as empty strings and do not drop the project.
  EXPECT_EQ(demo.description, "");
  EXPECT_EQ(demo.thumbnailUrl, "");
}

TEST_F(OpenResourceDialogTest, searchMatchesNamesOnlyIgnoringAsciiCase) {
  answer(200, R"([{"id":"1","name":"my test"},{"id":"2","name":"TEST level"},)"
              R"({"id":"3","name":"Other","description":"a test"}])");
  signIn();
  dialog.show("project");
  awaitList();
  localProject("Testbed");
  localProject("Zoo");
  // The folders were made after show, so the scan is run again to find them.
  dialog.refreshLocalProjects();
  const struct {
    const char* query;
    std::vector<std::string> server;
    std::vector<std::string> local;
  } cases[] = {{"TeSt", {"my test", "TEST level"}, {"Testbed"}},
               {"", {"my test", "TEST level", "Other"}, {"Testbed", "Zoo"}},
               {"zz", {}, {}}};
  for (const auto& c : cases) {
    dialog.setSearchQuery(c.query);
    // The order of the queries matters: the empty one after "TeSt" must bring back "Other" and
    // "Zoo", which shows that each rebuild starts from the full lists.
    dialog.rebuildFilteredLists();
    EXPECT_EQ(names(dialog.getFilteredServerProjects()), c.server) << c.query;
    EXPECT_EQ(names(dialog.getFilteredLocalProjects()), c.local) << c.query;
  }
}

TEST_F(OpenResourceDialogTest, aSignedInUserWhoseListIsRefusedAsksOnceThenWaitsForTheSignIn) {
  answer(401, "no");
  signIn();
  dialog.show("project");
  awaitList();
  // Gives a wrongly repeated request or a second prompt time to appear; without these rounds the
  // counts below could pass too soon.
  for (int i = 0; i < 20; ++i) client->pollEvents(5);
  EXPECT_EQ(listRequests(), 1u);
  ASSERT_EQ(dialogs.size(), 1u) << "the sign-in dialog opened once";
  EXPECT_EQ(dialog.getMessage(), "Please login to view your projects");
  EXPECT_TRUE(dialog.isShown());
  EXPECT_FALSE(account.isAuthenticated()) << "the refused session is ended";

  answer(200, R"([{"id":"a","name":"A"}])");
  signIn();
  dialogs[0]();
  // Three requests: the refused one, then one from show and one from the fetch that follows it in
  // the continuation.
  ASSERT_TRUE(pollUntil([&] { return listRequests() == 3 && !dialog.isLoadingList(); }));
  EXPECT_EQ(names(dialog.getServerProjects()), std::vector<std::string>{"A"});
  EXPECT_EQ(dialog.getActiveTab(), 0);
}

TEST_F(OpenResourceDialogTest, aRefusedDownloadSignsInThenAsksForTheSameIdAgain) {
  answer(200, R"([{"id":"a1","name":"Demo"}])");
  signIn();
  dialog.show("project");
  awaitList();
  // Changed only after the list has loaded, so the refusal meets the download alone.
  answer(401, "no");
  dialog.onOpenButtonClicked("a1");
  EXPECT_TRUE(dialog.isOpening());
  ASSERT_TRUE(pollUntil([&] { return !dialog.isOpening(); }));
  EXPECT_EQ(dialog.getMessage(), "Please login to access this project");
  ASSERT_EQ(dialogs.size(), 1u);

  // A download is one line of JSON metadata, a newline, then the content. The checks below expect
  // the two parts split at that newline.
  answer(200, "{\"id\":\"a1\",\"name\":\"Demo\"}\n<?xml version=\"1.0\"?><game/>");
  signIn();
  dialogs[0]();
  ASSERT_TRUE(pollUntil([&] { return !loaded.empty(); }));
  const auto seen = actions();
  ASSERT_GE(seen.size(), 2u);
  // Two downloads: the refused one and its repeat after the sign-in.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "action=getResource"), 2);
  for (const StubRequest& request : server.requests()) {
    // "action=getResource" is 18 characters and '&' is one more, so offset 19 makes the id the
    // first field after the action.
    if (request.body.rfind("action=getResource", 0) == 0) EXPECT_EQ(request.body.find("id=a1"), 19u);
  }
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].content, "<?xml version=\"1.0\"?><game/>");
  EXPECT_EQ(loaded[0].id, "a1");
  EXPECT_EQ(loaded[0].metadata, R"({"id":"a1","name":"Demo"})");
  EXPECT_FALSE(dialog.isShown());
}

TEST_F(OpenResourceDialogTest, localOpensHandAnEmptyIdAndTheirMetadataLine) {
  // Made before show, which scans the local folders when nobody is signed in.
  localProject("Demo", "<game name=\"demo\"/>");
  dialog.show("project");
  EXPECT_EQ(dialog.getActiveTab(), 1) << "signed out: the Local tab";
  ASSERT_EQ(names(dialog.getLocalProjects()), std::vector<std::string>{"Demo"});
  dialog.onLocalProjectSelected(0);
  dialog.openSelectedLocalProject();
  // Checked without polling: a local open delivers its content before the call returns.
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].content, "<game name=\"demo\"/>");
  EXPECT_EQ(loaded[0].id, "");
  EXPECT_EQ(loaded[0].name, "Demo");
  EXPECT_EQ(loaded[0].metadata, R"({"local":true,"name":"Demo"})");
  EXPECT_FALSE(dialog.isShown());

  // A quote, a backslash and a non-ASCII letter need care in JSON. Parsing the text back checks
  // that the name survives, however it was escaped.
  for (const std::string name : {"My \"best\" game", "back\\slash", "Caf\xc3\xa9"}) {
    const auto metadata = nlohmann::json::parse(OpenResourceDialog::localMetadata(name));
    EXPECT_EQ(metadata.at("name").get<std::string>(), name);
    EXPECT_EQ(metadata.at("local").get<bool>(), true);
  }
}

TEST_F(OpenResourceDialogTest, aFailedLocalReadKeepsTheDialogOpenWithTheMessage) {
  for (const std::string folder : {"Gone", "My \"best\" game"}) {
    SCOPED_TRACE(folder);
    localProject(folder);
    dialog.show("project");
    ASSERT_EQ(names(dialog.getLocalProjects()), std::vector<std::string>{folder});
    // For "Gone" the file disappears after the scan has listed the folder, so the open gets as far
    // as the read and fails there.
    std::filesystem::remove(std::filesystem::path(LocalStorage::getProjectsPath()) / "Gone" / "src.xml");
    dialog.onLocalProjectSelected(0);
    dialog.openSelectedLocalProject();
    EXPECT_TRUE(loaded.empty());
    EXPECT_TRUE(dialog.isShown());
    EXPECT_EQ(dialog.getMessage(), "Failed to read local project: " + folder);
    // The next pass expects its own folder to be the only one listed.
    std::filesystem::remove_all(std::filesystem::path(LocalStorage::getProjectsPath()) / folder);
  }
}

TEST_F(OpenResourceDialogTest, selectionModeReportsTheNameAndOffersNoLocalList) {
  answer(200, R"([{"id":"a1","name":"Demo"}])");
  signIn();
  localProject("Local one");
  std::vector<std::string> chosen;
  dialog.showForSelection("plugin", [&](const std::string& name) { chosen.push_back(name); });
  awaitList();
  EXPECT_TRUE(dialog.getLocalProjects().empty()) << "not scanned";
  // The click passes an id but the callback receives a name, which comes from the loaded list;
  // that is why the test waits for the list first.
  dialog.onOpenButtonClicked("a1");
  EXPECT_EQ(chosen, std::vector<std::string>{"Demo"});
  EXPECT_FALSE(dialog.isShown());
  const auto seen = actions();
  // Choosing a project must not download it.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), std::string("action=getResource")), 0);
}
