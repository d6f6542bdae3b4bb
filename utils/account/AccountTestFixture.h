#pragma once

#include "utils/account/ApiConfig.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/net/HttpClientTestFixture.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace Zorvane3D::Testing {

// Now in whole seconds since the epoch, as session expiries are written.
inline std::int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Signs `account` in as a finished browser sign-in does, for an hour.
inline void signInThroughBrowser(AuthenticationManager& account, const std::string& token,
                                 const std::string& username) {
  AuthenticationManager::GoogleLoginResult result;
  result.success = true;
  result.token = token;
  result.expiry = nowSeconds() + 3600;
  result.username = username;
  account.deliverGoogleResult(result);
  account.update();
}

// Points the service base URLs at a stand-in for a scope.
class ServiceAt {
 public:
  explicit ServiceAt(const std::string& baseUrl)
      : dev_(ApiConfig::devApiBaseUrl), prod_(ApiConfig::prodApiBaseUrl), environment_(ApiConfig::currentEnvironment) {
    ApiConfig::devApiBaseUrl = baseUrl;
    ApiConfig::prodApiBaseUrl = baseUrl;
  }
  ~ServiceAt() {
    ApiConfig::devApiBaseUrl = dev_;
    ApiConfig::prodApiBaseUrl = prod_;
    ApiConfig::currentEnvironment = environment_;
  }
  ServiceAt(const ServiceAt&) = delete;
  ServiceAt& operator=(const ServiceAt&) = delete;

 private:
  std::string dev_;
  std::string prod_;
  ApiConfig::Environment environment_;
};

// The outcome a completion callback reported.
struct Outcome {
  int calls = 0;
  bool success = false;
  std::string message;
};

// An account service of its own on the shared client, with the service at
// the stand-in, in a temporary home.
class AccountTest : public HttpClientTest {
 protected:
  ServiceAt service{server.baseUrl()};
  // The fixture owns the client; the account only shares it.
  std::shared_ptr<MyHttpClient> shared{client.get(), [](MyHttpClient*) {}};
  AuthenticationManager account;

  void SetUp() override { account.init(shared); }

  AuthenticationManager::Callback record(const std::shared_ptr<Outcome>& outcome) {
    return [outcome](bool success, const std::string& message) {
      ++outcome->calls;
      outcome->success = success;
      outcome->message = message;
    };
  }
  // Polls until the callback came; the outcome, for EXPECTs.
  Outcome awaitOutcome(const std::shared_ptr<Outcome>& outcome) {
    EXPECT_TRUE(pollUntil([&] { return outcome->calls > 0; })) << "no completion";
    return *outcome;
  }
  void serviceAnswers(const std::string& path, int status, const std::string& body) {
    server.reply("POST", path, StubReply::text(status, body));
  }
};

}  // namespace Zorvane3D::Testing
