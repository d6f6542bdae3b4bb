#include "utils/account/BrowserSignIn.h"

#include "utils/account/AccountReply.h"
#include "utils/account/ApiConfig.h"
#include "utils/account/SecretCompare.h"
#include "utils/net/Base64.h"
#include "utils/net/UrlUtils.h"
#include "utils/net/ZrvLocalHttpServer.h"

#include <atomic>
#include <cerrno>
#include <chrono>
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
constexpr const char* kExpiredPage =
    "<html><body>This sign-in has expired. Start it again from the editor.</body></html>";
constexpr const char* kUsedPage = "<html><body>This sign-in is already complete.</body></html>";
constexpr std::size_t kMaxCallbackBodyBytes = 64 * 1024;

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

// The bridge page builds the callback as a form query (its username has
// always been form-decoded): "%XX" is a byte, so UTF-8 arrives as its
// percent-encoded bytes, and '+' is a space.
std::string valueOf(const std::unordered_map<std::string, std::string>& query, const char* key) {
  const auto found = query.find(key);
  return found == query.end() ? std::string() : UrlUtils::urlDecode(found->second);
}

bool hasControlCharacter(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

// What the listener's handler and the waiter share.
struct Attempt {
  std::string state;
  BrowserSignIn::Clock clock;
  std::chrono::steady_clock::time_point expires;
  std::atomic<bool> handled{false};
  AuthenticationManager::Callback callback;
  BrowserSignIn::Delivery deliver;
};

ZrvLocalHttpServer::Response answer(Attempt& attempt, const ZrvLocalHttpServer::Request& request) {
  const auto query = UrlUtils::parseQuery(request.query);
  // The state went out on the browser opener's command line, which other
  // local accounts can read: it is compared in constant time, only until
  // the attempt expires, and counts once.
  if (!SecretCompare::equal(valueOf(query, "state"), attempt.state)) {
    return {403, kPageType, kBadStatePage};
  }
  if (attempt.clock() >= attempt.expires) {
    return {403, kPageType, kExpiredPage};
  }
  if (attempt.handled.exchange(true)) {
    return {403, kPageType, kUsedPage};
  }
  Result result;
  result.callback = attempt.callback;
  ZrvLocalHttpServer::Response reply{200, kPageType, kSuccessPage};
  const std::string token = valueOf(query, "token");
  if (hasControlCharacter(token)) {
    result.message = "Google sign-in failed: the service sent a malformed token";
    reply.body = "<html><body>" + escapeHtml(result.message) + " \xE2\x80\x94 you can close this window.</body></html>";
  } else if (!token.empty()) {
    result.success = true;
    result.message = "Google sign-in successful";
    result.token = token;
    result.expiry = timeOrZero(valueOf(query, "expiry"));
    result.refreshAfter = timeOrZero(valueOf(query, "refresh_after"));
    result.userId = valueOf(query, "user_id");
    result.username = valueOf(query, "username");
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
  while (!attempt->handled && attempt->clock() < attempt->expires) std::this_thread::sleep_for(options.step);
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
  attempt->clock = options.clock;
  attempt->expires = attempt->clock() + options.wait;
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
  // Any local account can reach the port, but the callback comes from the
  // user's own browser: another account's connection is closed as it is
  // accepted, unread. The callback is a GET whose query carries everything,
  // so a body is never worth holding.
  ZrvLocalHttpServer::Options serving;
  serving.peerCheck = ZrvLocalHttpServer::ownUserOnly();
  serving.limits.maxBodyBytes = kMaxCallbackBodyBytes;
  int port = 0;
  for (int candidate = options.firstPort; candidate < options.firstPort + options.portCount; ++candidate) {
    if (listener->start(candidate, handler, serving)) {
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
