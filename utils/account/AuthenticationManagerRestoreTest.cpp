/*
 * Checks what becomes of a saved session at the next start, with a stub server in the service's
 * place. The tests put a record on disk, by saveToken or a real login, choose the stub's reply and
 * restore; then they compare the reported message, the session in memory and the record left
 * behind. The number and paths of the requests show which branch was taken: none for an expired
 * record, a refresh when that is due, else a check. One test restores in a separate process, and
 * the last one works without a client.
 */
#include "utils/account/AuthenticationManager.h"

#include "utils/account/AccountTestFixture.h"
#include "utils/account/SavedSessionProbeRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// These must equal the paths the manager posts to, or the stub's prepared answers are not the ones
// it meets.
constexpr const char* kValidate = "/api/validate_token_api.php";
constexpr const char* kRefresh = "/api/refresh_token_api.php";

class SavedSessionTest : public AccountTest {
 protected:
  // The outcome is shared with the callback because the report may come before loadSavedToken
  // returns, as for an expired record, or later from the client's poll.
  Outcome restore() {
    auto outcome = std::make_shared<Outcome>();
    account.loadSavedToken(record(outcome));
    return awaitOutcome(outcome);
  }
};

}  // namespace

// The login here and the restore in the probe process share nothing but the record on disk and the
// stub server, so the restored token can have come from the saved record only.
TEST_F(SavedSessionTest, nextProcessRestoresTheSessionAPasswordLoginSaved) {
  const std::int64_t expiry = nowSeconds() + 3600;
  // The refresh time is 3540 seconds ahead, so it is not due and the probe has to take the check
  // path.
  serviceAnswers("/api/login_api.php", 200,
                 R"({"success":true,"token":"tok-next","expiry":)" + std::to_string(expiry) +
                     R"(,"refresh_after":)" + std::to_string(expiry - 60) + "}");
  auto login = std::make_shared<Outcome>();
  account.login("alice", "secret-pw", record(login));
  ASSERT_TRUE(awaitOutcome(login).success);
  serviceAnswers(kValidate, 200, R"({"success":true,"user":{"id":42,"username":"alice"}})");

  const ProbeRun run = runSavedSessionProbe("restore", {{"ZRV_API_URL", server.baseUrl()}});
  // An assertion rather than an expectation, since the next lines index the first two entries.
  ASSERT_GE(run.lines.size(), 2u);
  EXPECT_EQ(run.lines[0], "ok Token validated");
  EXPECT_EQ(run.lines[1], "user 42 alice");
  EXPECT_EQ(run.exitCode, 0);
  const auto requests = server.requests();
  // Request 0 is the login made here; request 1 is the check made by the probe.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].path, kValidate);
  EXPECT_EQ(requests[1].body, "token=tok-next");
  for (const std::string& line : run.lines) {
    // Only log lines are searched: the probe's own result line, "user 42 alice", names the user on
    // purpose.
    if (line.rfind("log: ", 0) != 0) continue;
    for (const std::string secret : {"tok-next", "alice", "secret-pw"}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }
}

TEST_F(SavedSessionTest, expiredRecordIsDeletedWhateverItsRefreshTime) {
  // The second value tests the edge: the clock can only equal or pass it by the time of the
  // restore, and equal already counts as expired. The refresh time is long due in both rounds, so
  // a request would show that the order of the tests had changed.
  for (const std::int64_t expiry : {nowSeconds() - 100, nowSeconds()}) {
    account.saveToken("old", expiry, nowSeconds() - 200);
    const Outcome outcome = restore();
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.message, "Token expired");
    EXPECT_EQ(account.getSavedToken(), "");
  }
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(SavedSessionTest, offlineStartOrServiceTroubleKeepsTheRecord) {
  // A dropped connection and a 503 both leave the token unjudged. The refresh time of 0 means none
  // is due, so both rounds go to the check.
  for (const StubReply& reply : {StubReply::close(), StubReply::text(503, "busy")}) {
    server.reply("POST", kValidate, reply);
    account.saveToken("keep-me", nowSeconds() + 3600, 0);
    const Outcome outcome = restore();
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.message, "Token validation failed");
    EXPECT_FALSE(account.isAuthenticated());
    EXPECT_EQ(account.getSessionToken(), "");
    EXPECT_EQ(account.getSavedToken(), "keep-me");
  }
  // Two rounds, each with a first attempt and one retry, make four.
  EXPECT_EQ(server.requestCount(), 4u) << "one retry each";
}

TEST_F(SavedSessionTest, tokenCheckRepliesDecideTheSession) {
  struct Case {
    int status;
    std::string body;
    bool valid;
    std::string message;
    std::string userId;
    std::string username;
  };
  // The rows run in order on one account, so they depend on each other: the second expects the id
  // and name set by the first, and the refusal in the third empties them for those after it. The
  // 401 row shows that the body is not read unless the status is 200.
  const std::vector<Case> cases = {
      {200, R"({"success":true,"user":{"id":42,"username":"dana"},"expiry":"4102444800"})", true, "Token validated",
       "42", "dana"},
      {200, R"({"success":true})", true, "Token validated", "42", "dana"},  // kept from the check before
      {200, R"({"success":false,"error":"Token revoked"})", false, "Token revoked", "", ""},
      {200, R"({"success":false})", false, "Token validation failed", "", ""},
      {200, R"({"success":false,"error":7})", false, "Failed to parse server response", "", ""},
      {200, R"({"success":"true"})", false, "Failed to parse server response", "", ""},
      {200, R"({"success":true,"user":{"id":42,"username":5}})", false, "Failed to parse server response", "", ""},
      {200, "not json", false, "Failed to parse server response", "", ""},
      {401, R"({"success":true})", false, "Token validation failed", "", ""},
  };
  // The handler captures this by reference, so assigning it changes the next reply without a new
  // handler.
  StubReply current;
  server.setHandler([&](const StubRequest&) { return current; });
  for (const Case& c : cases) {
    current = StubReply::text(c.status, c.body);
    // Saved anew in each round because a refused check deletes the record.
    account.saveToken("tok", nowSeconds() + 3600, 0);
    const Outcome outcome = restore();
    EXPECT_EQ(outcome.success, c.valid) << c.body;
    EXPECT_EQ(outcome.message, c.message) << c.body;
    EXPECT_EQ(account.isAuthenticated(), c.valid) << c.body;
    EXPECT_EQ(account.getUserId(), c.userId) << c.body;
    EXPECT_EQ(account.getUsername(), c.username) << c.body;
    EXPECT_EQ(account.getSavedToken(), c.valid ? "tok" : "") << c.body;
  }
  account.saveToken("tok", nowSeconds() + 3600, 0);
  current = StubReply::text(200, R"({"success":true,"expiry":4102444800})");
  restore();
  EXPECT_EQ(server.requests().back().body, "token=tok");
}

TEST_F(SavedSessionTest, dueRefreshTimeRefreshesInsteadOfChecking) {
  // One second past the refresh time but well before expiry, which selects the refresh. The reply
  // gives one time as a number and the other as a string, and both must be read.
  account.saveToken("old", nowSeconds() + 3600, nowSeconds() - 1);
  serviceAnswers(kRefresh, 200, R"({"success":true,"token":"new","expiry":4102444800,"refresh_after":"4102000000"})");
  const Outcome outcome = restore();
  EXPECT_TRUE(outcome.success);
  EXPECT_EQ(outcome.message, "Token refreshed and validated");
  EXPECT_TRUE(account.isAuthenticated());
  EXPECT_EQ(account.getSessionToken(), "new");
  const auto saved = account.loadTokenFromFile();
  EXPECT_EQ(saved.token, "new");
  EXPECT_EQ(saved.expiry, 4102444800);
  EXPECT_EQ(saved.refreshAfter, 4102000000);
  const auto requests = server.requests();
  // A refreshed token is not checked as well: the one request is the refresh, carrying the old
  // token.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, kRefresh);
  EXPECT_EQ(requests[0].body, "token=old");
}

TEST_F(SavedSessionTest, failedRefreshKeepsTheRecord) {
  struct Case {
    StubReply reply;
    std::string message;
  };
  // The part before the colon is added by loadSavedToken, the rest comes from handleRefreshReply.
  // That is why a refusal without an error text repeats the same words.
  const std::vector<Case> cases = {
      {StubReply::text(403, "no"), "Token refresh failed: Token refresh request failed"},
      {StubReply::text(200, R"({"success":false})"), "Token refresh failed: Token refresh failed"},
      {StubReply::text(200, R"({"success":false,"error":"Revoked"})"), "Token refresh failed: Revoked"},
      {StubReply::text(200, "{"), "Token refresh failed: Failed to parse server response"},
  };
  StubReply current;
  server.setHandler([&](const StubRequest&) { return current; });
  for (const Case& c : cases) {
    current = c.reply;
    account.saveToken("old", nowSeconds() + 3600, nowSeconds() - 1);
    const Outcome outcome = restore();
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_FALSE(account.isAuthenticated());
    EXPECT_EQ(account.getUserId(), "");
    EXPECT_EQ(account.getSavedToken(), "old");
  }
}

TEST_F(SavedSessionTest, refreshReplyWithoutATokenSignsInAndSavesNothingNew) {
  // This account has held no token, so there is nothing in memory for the reply to leave in place.
  // Saving an empty token writes nothing, which is how the old record survives.
  account.saveToken("held", nowSeconds() + 3600, nowSeconds() - 1);
  serviceAnswers(kRefresh, 200, R"({"success":true})");
  EXPECT_TRUE(restore().success);
  EXPECT_EQ(account.getSessionToken(), "");
  EXPECT_EQ(account.getSavedToken(), "held") << "nothing new to save";
}

TEST(AuthenticationManager, savedTokenWithoutClientIsTakenUnchecked) {
  // The temporary folders must be in place before the first load: they make it find no record and
  // keep the test away from the real user's session.
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  AuthenticationManager account;
  std::vector<std::string> messages;
  const auto note = [&](bool, const std::string& message) { messages.push_back(message); };
  account.loadSavedToken(note);
  account.saveToken("tok", nowSeconds() + 3600, 0);
  account.loadSavedToken(note);
  // Without a client this reports a failure but does not end the session, so the account is still
  // signed in below.
  account.refreshToken("tok", note);
  EXPECT_EQ(messages, (std::vector<std::string>{"No saved token found", "Token loaded (no validation)",
                                                "HTTP client not initialized"}));
  EXPECT_TRUE(account.isAuthenticated());
  EXPECT_EQ(account.getSessionToken(), "tok");
}

