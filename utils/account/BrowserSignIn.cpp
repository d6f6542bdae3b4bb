#include "utils/account/BrowserSignIn.h"

#include "utils/account/AccountReply.h"
#include "utils/account/ApiConfig.h"
#include "utils/net/Base64.h"
#include "utils/net/UrlUtils.h"
#include "utils/net/ZrvLocalHttpServer.h"

#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>

#include <sys/random.h>

namespace Zorvane3D {

namespace {

using Result = AuthenticationManager::GoogleLoginResult;

constexpr const char* kPageType = "text/html; charset=utf-8";
constexpr const char* kSuccessPage =
    "<html><body style='font-family:sans-serif;text-align:center;padding-top:60px'><h3>Signed in to "
    "Zorvane3D</h3><p>You can close this window and return to the editor.</p></body></html>";
constexpr const char* kBadStatePage = "<html><body>Invalid sign-in state.</body></html>";

// 32 hexadecimal characters from the system's cryptographic random source.
bool drawState(std::string& state) {
  unsigned char bytes[32];
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += static_cast<std::size_t>(got);
  }
  static const char digits[] = "0123456789abcdef";
  state.clear();
  for (unsigned char byte : bytes) state += digits[byte & 0x0F];
  return true;
}

std::string escapeHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::int64_t timeOrZero(const std::string& text) {
  std::int64_t value = 0;
  return AccountReply::parseLeadingInt64(text, value) ? value : 0;
}

std::string valueOf(const std::unordered_map<std::string, std::string>& query, const char* key) {
  const auto found = query.find(key);
  return found == query.end() ? std::string() : found->second;
}

// What the listener's handler and the waiter share.
struct Attempt {
  std::string state;
  std::atomic<bool> handled{false};
  AuthenticationManager::Callback callback;
  BrowserSignIn::Delivery deliver;
};

ZrvLocalHttpServer::Response answer(Attempt& attempt, const ZrvLocalHttpServer::Request& request) {
  const auto query = UrlUtils::parseQuery(request.query);
  const auto state = query.find("state");
  if (state == query.end() || state->second != attempt.state) {
    return {403, kPageType, kBadStatePage};
  }
  if (attempt.handled.exchange(true)) {
    return {200, kPageType, kSuccessPage};
  }
  Result result;
  result.callback = attempt.callback;
  ZrvLocalHttpServer::Response reply{200, kPageType, kSuccessPage};
  const std::string token = valueOf(query, "token");
  if (!token.empty()) {
    result.success = true;
    result.message = "Google sign-in successful";
    result.token = token;
    result.expiry = timeOrZero(valueOf(query, "expiry"));
    result.refreshAfter = timeOrZero(valueOf(query, "refresh_after"));
    result.userId = valueOf(query, "user_id");
    result.username = UrlUtils::urlDecode(valueOf(query, "username"));
  } else {
    const std::string error = valueOf(query, "error");
    result.message = error.empty() ? "Google sign-in failed" : error;
    reply.body = "<html><body>" + escapeHtml(result.message) + " \xE2\x80\x94 you can close this window.</body></html>";
  }
  attempt.deliver(std::move(result));
  return reply;
}

void wait(std::shared_ptr<Attempt> attempt, std::shared_ptr<ZrvLocalHttpServer> listener,
          BrowserSignIn::Options options) {
  for (int step = 0; step < options.waitSteps && !attempt->handled; ++step) {
    std::this_thread::sleep_for(options.step);
  }
  const bool answered = attempt->handled;
  std::this_thread::sleep_for(options.linger);
  listener->stop();
  if (!answered && !attempt->handled.exchange(true)) {
    Result timedOut;
    timedOut.message = "Google sign-in timed out";
    timedOut.callback = attempt->callback;
    attempt->deliver(std::move(timedOut));
  }
}

}  // namespace

void BrowserSignIn::begin(const Options& options, AuthenticationManager::Callback callback, const Opener& open,
                          Delivery deliver) {
  auto attempt = std::make_shared<Attempt>();
  attempt->callback = callback;
  attempt->deliver = std::move(deliver);
  if (!drawState(attempt->state)) {
    if (callback) callback(false, "Google sign-in failed");
    return;
  }

  auto listener = std::make_shared<ZrvLocalHttpServer>();
  const auto handler = [attempt](const ZrvLocalHttpServer::Request& request) {
    try {
      return answer(*attempt, request);
    } catch (const std::exception&) {
      return ZrvLocalHttpServer::Response{500, kPageType, "<html><body>Sign-in error.</body></html>"};
    }
  };
  int port = 0;
  for (int candidate = options.firstPort; candidate < options.firstPort + options.portCount; ++candidate) {
    if (listener->start(candidate, handler)) {
      port = candidate;
      break;
    }
  }
  if (port == 0) {
    if (callback) callback(false, "Could not open a local sign-in listener");
    return;
  }

  const std::string returnAddress =
      ApiConfig::getGoogleLoginBridgeUrl() + "?zrvport=" + std::to_string(port) + "&state=" + attempt->state;
  const std::string browserAddress =
      ApiConfig::getGoogleAuthUrl() + "&return=" +
      UrlUtils::urlEncode(base64_encode(reinterpret_cast<const unsigned char*>(returnAddress.data()),
                                        static_cast<std::uint32_t>(returnAddress.size())));
  if (!open(browserAddress)) {
    listener->stop();
    if (callback) callback(false, "Could not open the browser for Google sign-in");
    return;
  }
  std::thread(wait, attempt, listener, options).detach();
}

}  // namespace Zorvane3D
