#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Zorvane3D {

class MyHttpClient;
struct HttpRequestData;

// The process's client of the service's account endpoints: password and
// browser sign-in, the session (user id, user name, token and its times),
// the saved session between runs, and sign-out. Everything but
// deliverGoogleResult runs on the main thread; reply handlers run inside the
// HTTP client's per-frame poll. It writes no log line, so no password, token
// or user name can reach the log.
class AuthenticationManager {
 public:
  // (success, message for the user); an empty callback is allowed.
  using Callback = std::function<void(bool success, const std::string& message)>;

  // One outcome of a browser sign-in, handed over from another thread.
  struct GoogleLoginResult {
    bool success = false;
    std::string message;
    std::string token;
    std::string username;
    std::string userId;
    std::int64_t expiry = 0;
    std::int64_t refreshAfter = 0;
    Callback callback;
  };

  // The saved session: empty token and zero times when there is none.
  struct SavedToken {
    std::string token;
    std::int64_t expiry = 0;
    std::int64_t refreshAfter = 0;
  };

  static AuthenticationManager& getInstance();

  // The programs use getInstance(); tests make their own instances. An
  // instance must outlive the requests it started.
  AuthenticationManager();
  AuthenticationManager(const AuthenticationManager&) = delete;
  AuthenticationManager& operator=(const AuthenticationManager&) = delete;

  void init(std::shared_ptr<MyHttpClient> client);

  void login(const std::string& username, const std::string& password, Callback callback);
  // Signs in through the web browser and a loopback listener; the outcome
  // arrives at a later update().
  void googleLogin(Callback callback);
  // Opens the browser sign-in's address; true when a browser took it.
  using BrowserOpener = std::function<bool(const std::string& url)>;
  // The default is UrlUtils::openUrl; an empty opener restores it. Tests
  // give one that keeps the address instead of starting a browser.
  void setBrowserOpener(BrowserOpener opener);

  // Restores the saved session: deleted when expired, refreshed when its
  // refresh time has come, else checked with the service.
  void loadSavedToken(Callback callback);
  void refreshToken(const std::string& token, Callback callback);

  // Applies queued browser sign-in results and calls their callbacks.
  void update();
  // Any thread.
  void deliverGoogleResult(GoogleLoginResult result);

  // Deletes the saved session at once and runs the sign-out hooks; the
  // in-memory session ends when the service has answered.
  void logout();

  // Process-wide: run in the order added by every logout, after the saved
  // session is deleted. Services above the account that keep the user's
  // data (the AI key references) register here when their library loads.
  // A hook must not throw.
  static void addSignOutHook(std::function<void()> hook);

  // Ends the session in memory at once and keeps the saved one: for a
  // session the service has just refused, which must not count as signed
  // in while the user signs in again.
  void dropSession() { endSession(true); }

  bool isAuthenticated() const { return authenticated; }
  std::string getUsername() const { return username; }
  std::string getUserId() const { return userId; }
  std::string getSessionToken() const { return sessionToken; }
  // The token of the saved session, read now; empty when there is none.
  std::string getSavedToken() const;
  // Whether the next sign-in's token is saved for later starts; unticked,
  // the token lives in memory only and a saved one is removed at sign-in.
  void setRememberMe(bool remember) { rememberMe = remember; }

  // The saved session lives in a file only its user can read (mode 0600 in
  // a folder of mode 0700). Nothing is written for an empty token or an
  // expiry of 0 or less; failures are not reported.
  void saveToken(const std::string& token, std::int64_t expiry, std::int64_t refreshAfter);
  SavedToken loadTokenFromFile() const;
  void clearSavedToken();

 private:
  // Calls the callback when there is one.
  static void report(const Callback& callback, bool success, const std::string& message);
  void handleLoginReply(const std::shared_ptr<HttpRequestData>& reply, const std::string& givenName,
                        const Callback& callback);
  void handleTokenCheckReply(const std::shared_ptr<HttpRequestData>& reply, const Callback& callback);
  void handleRefreshReply(const std::shared_ptr<HttpRequestData>& reply, const Callback& callback);
  // Every way out of a session ends here, so a signed-out user never keeps
  // an id or a name that other parts would take for a signed-in one.
  void endSession(bool clearToken);
  // The signed-in session's token: saved when the user asked to be
  // remembered, else any saved token removed.
  void keepSessionToken();

  std::shared_ptr<MyHttpClient> httpClient;
  BrowserOpener browserOpener;
  std::string username;
  std::string userId;
  std::string sessionToken;
  std::int64_t tokenExpiry = 0;
  std::int64_t refreshAfter = 0;
  bool authenticated = false;
  // The sign-in window sets it from its "Remember me" before each sign-in.
  bool rememberMe = true;
  std::mutex resultsMutex;
  std::vector<GoogleLoginResult> pendingGoogleResults;
};

}  // namespace Zorvane3D
