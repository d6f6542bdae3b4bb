/*
 * Drives the sign-in flow against a stub service and checks which actions run, in what order, and
 * when the dialog opens. The fixture replaces the dialog with a callback that stores the
 * continuation, so a test decides when the user "signs in" by running it. Actions made by the
 * fixture append their names to one list, which shows order and repeats at once. Most cases turn
 * on two flags that outlast a call: an attempt under way, and a dialog already shown, which makes
 * the next signed-out check skip the saved session.
 */
#include "engine/engineui/AuthenticationFlowManager.h"

#include "engine/engineui/LoginDialog.h"
#include "utils/account/AccountTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A flow on the fixture's account with a host callback that stands in for
// the sign-in dialog: it keeps the continuation and says the dialog opened,
// as LoginDialog::show does.
class SignInFlowTest : public AccountTest {
 protected:
  AuthenticationFlowManager flow{account};
  // Continuations in the order the dialogs opened, so the size counts openings and an index picks
  // one of them.
  std::vector<AuthenticationFlowManager::Action> dialogs;
  std::vector<std::string> ran;

  void SetUp() override {
    AccountTest::SetUp();
    // Setting the shown flag matters: without it a check after a cancel would try the saved
    // session again instead of going straight to the dialog.
    flow.setShowLoginDialogCallback([this](AuthenticationFlowManager::Action onSignedIn) {
      dialogs.push_back(std::move(onSignedIn));
      flow.setLoginDialogShown();
    });
  }
  AuthenticationFlowManager::Action action(const std::string& name) {
    return [this, name] { ran.push_back(name); };
  }
  // Gives the account a session without telling the flow, so an action kept as pending stays there
  // until a continuation or a later check runs it.
  void signIn() {
    signInThroughBrowser(account, "tok-secret", "alice");
  }
  // The user signs in in the dialog: the account has a session, then the
  // dialog runs the continuation.
  void signInThroughDialog(std::size_t which = 0) {
    signIn();
    // A failed assertion here leaves only this helper; the calling test goes on to its own
    // expectations.
    ASSERT_LT(which, dialogs.size());
    dialogs[which]();
  }
  std::size_t logged(const std::string& fragment) {
    const auto lines = ogre.log().lines();
    // Counts lines, not occurrences: a line holding the fragment twice adds one.
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(fragment) != std::string::npos;
    }));
  }
};

}  // namespace

TEST(SignInFlow, authenticationErrorsAreTheThreeMarksCaseSensitive) {
  // The marks are found anywhere in the text, so "x401y" matches, while "Not authenticated" fails
  // on its capital N alone.
  const struct {
    const char* text;
    bool expected;
  } cases[] = {
      {"Server returned status 401", true}, {"x401y", true},
      {"Unauthorized", true},               {"request is not authenticated", true},
      {"not authenticated", true},          {"unauthorized", false},
      {"Unauthorised", false},              {"Not authenticated", false},
      {"", false},                          {"Server returned status 403", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AuthenticationFlowManager::isAuthenticationError(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST_F(SignInFlowTest, aSignedInUsersActionRunsBeforeCheckLoginReturns) {
  signIn();
  flow.checkLogin(action("a"));
  EXPECT_EQ(ran, std::vector<std::string>{"a"});
  EXPECT_TRUE(dialogs.empty());
  EXPECT_FALSE(flow.isLoginInProgress());
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(SignInFlowTest, aSavedSessionIsTriedFirstAndARefusalOpensTheDialog) {
  // The accepted case has to come first. The refused one opens a dialog and leaves the shown flag
  // set, so a check after it would open the dialog without asking the service.
  const struct {
    const char* name;
    const char* reply;
    bool runs;
  } cases[] = {
      {"accepted", R"({"success":true,"user":{"username":"alice"}})", true},
      {"refused", R"({"success":false,"error":"Token invalid"})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ran.clear();
    dialogs.clear();
    // The sign-in of an earlier pass would otherwise make the check run the action at once, with
    // no request.
    account.dropSession();
    account.saveToken("tok-secret", nowSeconds() + 3600, 0);
    server.setHandler([reply = std::string(c.reply)](const StubRequest&) { return StubReply::text(200, reply); });
    // The request count grows across the passes, so each pass compares with its own start.
    const std::size_t before = server.requestCount();
    flow.checkLogin(action("a"));
    EXPECT_TRUE(ran.empty()) << "not before the service answered";
    EXPECT_TRUE(flow.isLoginInProgress());
    ASSERT_TRUE(pollUntil([&] { return !ran.empty() || !dialogs.empty(); }));
    EXPECT_EQ(server.requestCount(), before + 1);
    if (c.runs) {
      EXPECT_EQ(ran, std::vector<std::string>{"a"});
      EXPECT_TRUE(dialogs.empty());
      EXPECT_FALSE(flow.isLoginInProgress());
    } else {
      EXPECT_TRUE(ran.empty());
      ASSERT_EQ(dialogs.size(), 1u);
      // The failed restore clears the flag and opening the dialog sets it again, so the attempt
      // now lasts until the dialog ends.
      EXPECT_TRUE(flow.isLoginInProgress());
      EXPECT_EQ(logged("Auto-login failed: Token invalid"), 1u);
      signInThroughDialog();
      EXPECT_EQ(ran, std::vector<std::string>{"a"});
      EXPECT_FALSE(flow.isLoginInProgress());
    }
  }
  for (const char* secret : {"tok-secret", "alice"}) EXPECT_FALSE(ogre.log().contains(secret)) << secret;
}

TEST_F(SignInFlowTest, aSecondCallWhileTheDialogIsOpenIsIgnored) {
  flow.checkLogin(action("first"));
  ASSERT_EQ(dialogs.size(), 1u) << "no saved session: the dialog opens at once";
  flow.checkLogin(action("second"));
  // Returns on the attempt under way before it reaches the session or the pending action, so
  // "first" stays the one kept.
  flow.checkLoginAfterRefusal(action("third"));
  EXPECT_EQ(dialogs.size(), 1u);
  signInThroughDialog();
  EXPECT_EQ(ran, std::vector<std::string>{"first"});
}

TEST_F(SignInFlowTest, afterACancelTheDialogOpensAgainWithoutTryingTheSavedSession) {
  flow.checkLogin(action("a"));
  ASSERT_EQ(dialogs.size(), 1u);
  flow.notifyLoginCancelled();
  EXPECT_FALSE(flow.isLoginInProgress());
  // A session the stand-in would accept is not tried now.
  account.saveToken("tok-secret", nowSeconds() + 3600, 0);
  serviceAnswers("/api/validate_token_api.php", 200, R"({"success":true})");
  // The cancel cleared the pending action but not the shown flag; this check uses the flag up and
  // opens the second dialog.
  flow.checkLogin(action("b"));
  EXPECT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(server.requestCount(), 0u);
  signInThroughDialog(1);
  EXPECT_EQ(ran, std::vector<std::string>{"b"}) << "the cancelled action is dropped";
}

TEST_F(SignInFlowTest, withoutAHostCallbackNothingRunsAndOneLineIsLogged) {
  AuthenticationFlowManager bare{account};
  account.saveToken("tok-secret", nowSeconds() + 3600, 0);
  // The callback is checked before the session, so even a signed-in user's action does not run.
  for (const bool signedIn : {false, true}) {
    SCOPED_TRACE(signedIn ? "signed in" : "signed out");
    if (signedIn) signIn();
    // Cleared after the sign-in, so the single line expected below can only come from the check.
    ogre.log().clear();
    bare.checkLogin(action("a"));
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(logged("ERROR: ShowLoginDialogCallback not set in AuthenticationFlowManager"), 1u);
    EXPECT_EQ(ogre.log().lines().size(), 1u);
    EXPECT_FALSE(bare.isLoginInProgress());
    EXPECT_EQ(server.requestCount(), 0u) << "the saved session is not tried";
  }
  // Nothing was left pending: once a host registers, only the new action runs.
  bare.setShowLoginDialogCallback([](AuthenticationFlowManager::Action) {});
  // The second pass left the account signed in, so "b" runs at once and the empty callback is not
  // needed.
  bare.checkLogin(action("b"));
  EXPECT_EQ(ran, std::vector<std::string>{"b"});
}

TEST_F(SignInFlowTest, aPendingActionThatAsksForASignInAgainRunsOnceAndSoDoesTheNestedOne) {
  int outer = 0;
  int nested = 0;
  // The outer action is taken out of the pending slot before it runs. The nested check finds a
  // session, runs its own action and then looks at that slot; were the outer one still there, it
  // would start again.
  flow.checkLogin([&] {
    ++outer;
    flow.checkLogin([&] { ++nested; });
  });
  signInThroughDialog();
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(nested, 1);
  EXPECT_FALSE(flow.isLoginInProgress());
}

TEST_F(SignInFlowTest, hidingTheOpenDialogReportsTheCancelSoTheNextCallOpensItAgain) {
  LoginDialog dialog("flowLoginDialog", account, flow);
  dialog.init();
  int shown = 0;
  int successes = 0;
  flow.setShowLoginDialogCallback([&](AuthenticationFlowManager::Action onSignedIn) {
    dialog.setOnLoginSuccess([&, onSignedIn] {
      ++successes;
      onSignedIn();
    });
    // Hiding reaches the flow only through this. Without it the attempt would stay under way and
    // the check for "b" would return at once.
    dialog.setOnLoginCancelled([&] { flow.notifyLoginCancelled(); });
    dialog.show();
    ++shown;
  });
  flow.checkLogin(action("a"));
  ASSERT_EQ(shown, 1);
  EXPECT_TRUE(flow.isLoginInProgress());
  dialog.hide();
  EXPECT_FALSE(flow.isLoginInProgress());
  // Hiding a dialog that is already hidden must leave the flow ready for the next check.
  dialog.hide();
  flow.checkLogin(action("b"));
  EXPECT_EQ(shown, 2);
  EXPECT_TRUE(dialog.isShown());
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(successes, 0);
}

TEST_F(SignInFlowTest, anActionThatThrowsAfterASignInIsLoggedAndDropped) {
  int calls = 0;
  flow.checkLogin([&] {
    ++calls;
    throw std::runtime_error("boom");
  });
  signInThroughDialog();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(logged("ERROR executing login callback: boom"), 1u);
  EXPECT_FALSE(flow.isLoginInProgress());
  // The user is signed in by now, so this runs "next" directly and then looks for a pending
  // action; the count staying at 1 shows the thrown one was not put back.
  flow.checkLogin(action("next"));
  EXPECT_EQ(ran, std::vector<std::string>{"next"}) << "the thrown action is not run again";
  EXPECT_EQ(calls, 1);
}

TEST_F(SignInFlowTest, aRefusalEndsTheHeldSessionAndOpensTheDialogRunningNothing) {
  signIn();
  ASSERT_TRUE(account.isAuthenticated());
  int calls = 0;
  flow.checkLoginAfterRefusal([&] {
    ++calls;
    // As a refused caller retries: signed in again now, it runs at once.
    flow.checkLogin(action("retried"));
  });
  EXPECT_EQ(calls, 0);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_FALSE(account.isAuthenticated());
  EXPECT_EQ(account.getSessionToken(), "");
  EXPECT_EQ(account.getSavedToken(), "tok-secret") << "the saved session stays";
  EXPECT_EQ(server.requestCount(), 0u);
  signInThroughDialog();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ran, std::vector<std::string>{"retried"});
  EXPECT_EQ(dialogs.size(), 1u);
}

TEST_F(SignInFlowTest, aFailedSilentAttemptKeepsItsActionForTheNextSignedInCall) {
  flow.checkLogin(action("silent"), false);
  EXPECT_TRUE(dialogs.empty()) << "no saved session: a silent attempt opens nothing";
  EXPECT_FALSE(flow.isLoginInProgress());
  signIn();
  flow.checkLogin(action("own"));
  // The failed silent attempt ended without clearing its pending action. The signed-in check runs
  // its own action first and then whatever is pending, hence "own" before "silent".
  EXPECT_EQ(ran, (std::vector<std::string>{"own", "silent"}));
}
