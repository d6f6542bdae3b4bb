/*
 * Checks password sign-in, queued browser results, sign-out and the "remember me" choice. Requests
 * go to a stub server, while a few tests use a manager without a client and expect its reports
 * before the call returns. Earlier sessions are set up by delivering a browser result and calling
 * update(), which needs no request and so leaves the server's request count untouched. The tests
 * look at the session in memory and the saved record separately, because a failed login, a dropped
 * session and a sign-out treat the two differently.
 */
#include "utils/account/AuthenticationManager.h"

#include "utils/account/AccountTestFixture.h"
#include "testing/LoopbackPorts.h"
#include "utils/storage/DataPersist.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

std::int64_t now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

class PasswordSignInTest : public AccountTest {
 protected:
  // Signs `account` in through a browser result, as a session from before.
  void holdSession(const std::string& token, std::int64_t expiry) {
    // A delivered result does nothing until update() applies it, so both calls are needed. With
    // remembering on, as it is by default, an expiry ahead also writes a saved record, while an
    // expiry of 0 leaves the token in memory only.
    AuthenticationManager::GoogleLoginResult result;
    result.success = true;
    result.token = token;
    result.expiry = expiry;
    result.userId = "7";
    result.username = "earlier";
    account.deliverGoogleResult(result);
    account.update();
  }
};

}  // namespace

TEST(AuthenticationManager, loginBeforeInitReportsAtOnce) {
  AuthenticationManager account;
  bool called = false;
  // The callback captures locals by reference, which works because without a client it runs before
  // login returns.
  account.login("alice", "secret", [&](bool success, const std::string& message) {
    called = true;
    EXPECT_FALSE(success);
    EXPECT_EQ(message, "HTTP client not initialized");
  });
  EXPECT_TRUE(called);
  EXPECT_FALSE(account.isAuthenticated());
}

TEST_F(PasswordSignInTest, repliesAreJudgedByStatusAndSuccess) {
  struct Case {
    int status;
    std::string body;
    bool signedIn;
    std::string message;
  };
  const std::string expiry = std::to_string(now() + 3600);
  // The login reply is read more loosely than a token check: "1" and 2 count as success here,
  // though "yes" does not, and a token of the wrong type is passed over. The service's own error
  // text is not shown to the user. A body that is not JSON can still sign in when it holds a token
  // with an expiry, but not when that expiry is 0.
  const std::vector<Case> cases = {
      {200, R"({"success":true,"token":"t1","expiry":)" + expiry + R"(,"user":{"id":42}})", true, "Login successful"},
      {200, R"({"success":"1"})", true, "Login successful"},
      {200, R"({"success":2})", true, "Login successful"},
      {200, R"({"success":"yes"})", false, "Invalid username or password"},
      {200, R"({"success":true,"token":5})", true, "Login successful"},
      {200, R"(["success"])", false, "Invalid username or password"},
      {401, R"({"success":false,"error":"Wrong password for alice"})", false, "Invalid username or password"},
      {400, R"({"success":true})", false, "Invalid username or password"},
      {404, R"({"success":true})", false, "Login request failed"},
      {302, "", false, "Login request failed"},
      {200, R"(<p>"token":"raw1","expiry": 1999999999</p>)", true, "Login successful"},
      {200, R"(<p>"token":"raw1","expiry":0</p>)", false, "Invalid username or password"},
      {401, R"(<p>"success":true</p>)", true, "Login successful"},
      {401, R"(<p>"success": true</p>)", false, "Invalid username or password"},
      {200, "<html>maintenance</html>", false, "Invalid username or password"},
  };
  StubReply current;
  server.setHandler([&](const StubRequest&) { return current; });
  for (const Case& c : cases) {
    current = StubReply::text(c.status, c.body);
    // A new manager for each row, so no session carries over from the row before. It must outlive
    // its request, which awaiting the outcome inside the loop body takes care of.
    AuthenticationManager fresh;
    fresh.init(shared);
    auto outcome = std::make_shared<Outcome>();
    fresh.login("alice", "secret", record(outcome));
    const Outcome result = awaitOutcome(outcome);
    EXPECT_EQ(result.success, c.signedIn) << c.status << " " << c.body;
    EXPECT_EQ(result.message, c.message) << c.status << " " << c.body;
    EXPECT_EQ(fresh.isAuthenticated(), c.signedIn) << c.body;
    // None of the replies gives a user name; the expected one is the name typed at login.
    EXPECT_EQ(fresh.getUsername(), c.signedIn ? "alice" : "") << c.body;
  }
}

TEST_F(PasswordSignInTest, successWritesTheSessionAndTheSavedRecord) {
  const std::int64_t expiry = now() + 3600;
  // The expiry is sent as a string and must be saved as the same number. The name in the reply
  // differs from the typed one to show that the typed one is kept.
  serviceAnswers("/api/login_api.php", 200,
                 R"({"success":true,"token":"tok-1","expiry":")" + std::to_string(expiry) +
                     R"(","refresh_after":-5,"user":{"id":42,"username":"ignored"}})");
  auto outcome = std::make_shared<Outcome>();
  account.login("al ice", "p&w=", record(outcome));
  ASSERT_TRUE(awaitOutcome(outcome).success);
  EXPECT_EQ(account.getUserId(), "42");
  EXPECT_EQ(account.getUsername(), "al ice");
  EXPECT_EQ(account.getSessionToken(), "tok-1");
  const auto saved = account.loadTokenFromFile();
  EXPECT_EQ(saved.token, "tok-1");
  EXPECT_EQ(saved.expiry, expiry);
  // A negative time is saved unchanged. At a restore it counts as no refresh time, since
  // loadSavedToken asks for a value above 0.
  EXPECT_EQ(saved.refreshAfter, -5);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  // The space, & and = have to be encoded: a bare & in the password would end the field early and
  // cut the password to "p".
  EXPECT_EQ(requests[0].body, "username=al%20ice&password=p%26w%3D");
  // Both the plain and the encoded forms are searched for, since logging the request body would
  // show only the encoded ones.
  for (const std::string secret : {"p&w=", "p%26w", "tok-1", "al ice", "al%20ice"}) {
    EXPECT_FALSE(ogre.log().contains(secret)) << secret;
  }
}

TEST_F(PasswordSignInTest, serverErrorsAreRetriedThreeTimesThenRefused) {
  serviceAnswers("/api/login_api.php", 500, "oops");
  auto outcome = std::make_shared<Outcome>();
  account.login("alice", "secret", record(outcome));
  EXPECT_EQ(awaitOutcome(outcome).message, "Invalid username or password");
  // One first attempt and three retries. The final 500 gives the same message as a wrong password,
  // not the one for a 404.
  EXPECT_EQ(server.requestCount(), 4u);
}

// Two halves: with no token held, a reply without one signs in and writes no record; with one
// held, the same reply leaves it in place.
TEST_F(PasswordSignInTest, successWithoutTokenKeepsTheHeldTokenAndWritesNoRecordForNone) {
  serviceAnswers("/api/login_api.php", 200, R"({"success":true})");
  auto first = std::make_shared<Outcome>();
  account.login("alice", "secret", record(first));
  ASSERT_TRUE(awaitOutcome(first).success);
  EXPECT_EQ(account.getSavedToken(), "");

  // The expiry of 0 keeps this token out of the saved record, so the token found at the end is the
  // one held in memory.
  holdSession("held", 0);
  auto second = std::make_shared<Outcome>();
  account.login("alice", "secret", record(second));
  ASSERT_TRUE(awaitOutcome(second).success);
  EXPECT_EQ(account.getSessionToken(), "held");
}

TEST_F(PasswordSignInTest, unreadableReplyDoesNotSignInWithATokenHeldFromBefore) {
  // The held token is the point of the test: a page that cannot be read must not pass as a sign-in
  // just because the manager has a token already.
  holdSession("held", now() + 3600);
  serviceAnswers("/api/login_api.php", 200, "<html>Service unavailable</html>");
  auto outcome = std::make_shared<Outcome>();
  account.login("mallory", "guess", record(outcome));
  EXPECT_EQ(awaitOutcome(outcome).message, "Invalid username or password");
  // The failed attempt leaves the earlier session as it was, under its own name.
  EXPECT_EQ(account.getUsername(), "earlier");
}

TEST_F(PasswordSignInTest, failedLoginKeepsTheSavedRecord) {
  // Only the record exists here and no session is in memory, so the test shows that a wrong
  // password does not cost the user the saved session.
  account.saveToken("saved", now() + 3600, 0);
  serviceAnswers("/api/login_api.php", 401, R"({"success":false})");
  auto outcome = std::make_shared<Outcome>();
  account.login("alice", "wrong", record(outcome));
  EXPECT_FALSE(awaitOutcome(outcome).success);
  EXPECT_EQ(account.getSavedToken(), "saved");
}

TEST_F(PasswordSignInTest, logoutDeletesSavedDataAtOnceAndEndsTheSessionWhenAnswered) {
  holdSession("tok", now() + 3600);
  // Stands for data kept for the user besides the token; it must be gone by the time logout
  // returns.
  DataPersist::SavePersistText("zorvane3d_ai_prefs", "{}");
  server.reply("GET", "/index.php", StubReply::text(200, "bye"));
  account.logout();
  EXPECT_EQ(account.getSavedToken(), "");
  EXPECT_FALSE(DataPersist::DataExists("zorvane3d_ai_prefs"));
  // Reply handlers run inside the client's poll, and nothing has polled since logout, so the
  // answer cannot have been handled yet.
  EXPECT_TRUE(account.isAuthenticated()) << "the session lasts until the service answers";
  ASSERT_TRUE(pollUntil([&] { return !account.isAuthenticated(); }));
  EXPECT_EQ(account.getUserId(), "");
  EXPECT_EQ(account.getUsername(), "");
  EXPECT_EQ(account.getSessionToken(), "");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].query, "option=com_users&task=user.logout");
}

TEST_F(PasswordSignInTest, logoutEndsTheSessionEvenWhenTheServiceCannotBeReached) {
  holdSession("tok", now() + 3600);
  // The connection is closed without an answer. The session must end all the same, or a user who
  // is offline could not sign out.
  server.reply("GET", "/index.php", StubReply::close());
  account.logout();
  ASSERT_TRUE(pollUntil([&] { return !account.isAuthenticated(); }));
  EXPECT_EQ(account.getUserId(), "");
}

TEST(AuthenticationManager, logoutWithoutClientEndsTheSessionAtOnce) {
  // Logout deletes the saved session, so the folders are redirected first to keep the real user's
  // record out of reach.
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  AuthenticationManager account;
  AuthenticationManager::GoogleLoginResult result;
  result.success = true;
  result.token = "tok";
  result.userId = "9";
  result.username = "bob";
  account.deliverGoogleResult(result);
  account.update();
  ASSERT_TRUE(account.isAuthenticated());
  // With no client there is no answer to wait for, so the session is over before logout returns.
  account.logout();
  EXPECT_FALSE(account.isAuthenticated());
  EXPECT_EQ(account.getUserId(), "");
  EXPECT_EQ(account.getUsername(), "");
  EXPECT_EQ(account.getSessionToken(), "");
}

TEST(AuthenticationManager, signOutHooksRunInOrderOnceTheSavedSessionIsGone) {
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  AuthenticationManager account;
  account.saveToken("tok", now() + 3600, 0);
  // Hooks stay for the process: these only write down what they saw.
  static std::vector<std::string> seen;
  // The hook makes its own manager to read the record from disk. The empty text after "saved: "
  // proves that the record was deleted before the hooks ran.
  AuthenticationManager::addSignOutHook([] { seen.push_back("first, saved: " + AuthenticationManager().getSavedToken()); });
  // An empty hook must be passed over without throwing or stopping the one added after it.
  AuthenticationManager::addSignOutHook({});
  AuthenticationManager::addSignOutHook([] { seen.push_back("second"); });
  account.logout();
  EXPECT_EQ(seen, (std::vector<std::string>{"first, saved: ", "second"}));
  seen.clear();
}

TEST(AuthenticationManager, updateAppliesQueuedResultsInDeliveryOrder) {
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  AuthenticationManager account;
  // An update with nothing queued must change nothing.
  account.update();
  EXPECT_FALSE(account.isAuthenticated());

  std::vector<std::string> reports;
  AuthenticationManager::GoogleLoginResult failed;
  failed.message = "Access denied";
  failed.callback = [&](bool success, const std::string& message) {
    reports.push_back(message);
    EXPECT_FALSE(success);
  };
  AuthenticationManager::GoogleLoginResult signedIn;
  signedIn.success = true;
  signedIn.message = "Google sign-in successful";
  signedIn.token = "g-tok";
  signedIn.expiry = 4102444800;
  signedIn.refreshAfter = 4102000000;
  signedIn.userId = "5";
  signedIn.username = "carol";
  signedIn.callback = [&](bool success, const std::string& message) {
    reports.push_back(message);
    EXPECT_TRUE(success);
  };
  // The failure goes first, so the final state also shows that one failed result does not hold
  // back the one behind it.
  account.deliverGoogleResult(failed);
  account.deliverGoogleResult(signedIn);
  EXPECT_TRUE(reports.empty()) << "results wait for update";
  account.update();
  EXPECT_EQ(reports, (std::vector<std::string>{"Access denied", "Google sign-in successful"}));
  EXPECT_TRUE(account.isAuthenticated());
  EXPECT_EQ(account.getUsername(), "carol");
  EXPECT_EQ(account.getUserId(), "5");
  const auto saved = account.loadTokenFromFile();
  EXPECT_EQ(saved.token, "g-tok");
  EXPECT_EQ(saved.refreshAfter, 4102000000);
  // The queue was emptied by the first update, so no callback may run a second time.
  account.update();
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(PasswordSignInTest, droppingTheSessionEndsItAtOnceAndKeepsTheSavedOne) {
  // The expiry ahead matters: it is what makes holdSession write the saved record that has to
  // survive the drop.
  holdSession("tok", now() + 3600);
  ASSERT_TRUE(account.isAuthenticated());
  account.dropSession();
  EXPECT_FALSE(account.isAuthenticated());
  EXPECT_EQ(account.getSessionToken(), "");
  EXPECT_EQ(account.getUserId(), "");
  EXPECT_EQ(account.getUsername(), "");
  EXPECT_EQ(account.getSavedToken(), "tok") << "the next start may still restore it";
  EXPECT_EQ(server.requestCount(), 0u) << "the service is not asked";
}

TEST_F(PasswordSignInTest, withoutRememberMeTheTokenLivesInMemoryOnlyAndASavedOneGoes) {
  const std::int64_t expiry = now() + 3600;
  // Gives the unremembered sign-in an older record to remove; without it the empty result below
  // would prove nothing.
  account.saveToken("from-before", expiry, 0);
  ASSERT_EQ(account.getSavedToken(), "from-before");
  serviceAnswers("/api/login_api.php", 200,
                 R"({"success":true,"token":"tok-2","expiry":)" + std::to_string(expiry) + "}");
  account.setRememberMe(false);
  auto outcome = std::make_shared<Outcome>();
  account.login("alice", "secret", record(outcome));
  ASSERT_TRUE(awaitOutcome(outcome).success);
  EXPECT_EQ(account.getSessionToken(), "tok-2");
  EXPECT_EQ(account.getSavedToken(), "");
  // Asks for the stored entry itself, since an empty getSavedToken() could also come from a record
  // that is still there but has no token.
  EXPECT_FALSE(DataPersist::DataExists("zorvane3d_token")) << "no token file remains";

  // The choice takes effect at the next sign-in, not at once, so a second login is needed before
  // the record appears. The service gives the same token again, and it is saved this time.
  account.setRememberMe(true);
  auto again = std::make_shared<Outcome>();
  account.login("alice", "secret", record(again));
  ASSERT_TRUE(awaitOutcome(again).success);
  EXPECT_EQ(account.getSavedToken(), "tok-2");
}

TEST_F(PasswordSignInTest, aServiceThatCannotBeReachedIsNamed) {
  const RefusingPort down;
  // The expected message is built from this same address, so the test fails if the user is told of
  // another one.
  const std::string nowhere = down.url();
  ServiceAt unreachable{nowhere};
  auto outcome = std::make_shared<Outcome>();
  account.login("alice", "secret", record(outcome));
  const Outcome result = awaitOutcome(outcome);
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.message, "Could not reach the service at " + nowhere);
  EXPECT_FALSE(account.isAuthenticated());
}
