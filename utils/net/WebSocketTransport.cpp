/*
 * Carries a WebSocket's bytes over non-blocking TCP, with mbedtls on top for wss. begin() starts
 * the work and each advance() moves it on through resolving, connecting and the TLS handshake
 * until the stage is Ready; only then do read() and write() do anything. Each address of the host
 * is tried in turn, and any error that ends the attempt goes through fail(), which keeps the text
 * and closes the socket. Calls that cannot go on return Pending or Ok instead of waiting, so the
 * owner has to call again.
 */
#include "utils/net/WebSocketTransport.h"

#include "utils/net/WebSocketHandshake.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/error.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Zorvane3D {

namespace {

constexpr auto kResolveTimeout = std::chrono::milliseconds(3000);
constexpr const char* kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";
constexpr std::size_t kReadChunk = 64 * 1024;
// A TLS record holds at most 16 KiB of plaintext, so offering more per call would gain nothing.
constexpr std::size_t kTlsWriteChunk = 16 * 1024;

// Guards caBundle, which all transports share whatever thread they run on.
std::mutex caMutex;
std::string caBundle;

std::string tlsErrorText(int code) {
  char text[256];
  mbedtls_strerror(code, text, sizeof text);
  return text;
}

std::string systemErrorText(int code) { return std::strerror(code); }

bool wouldBlock(int code) { return code == EAGAIN || code == EWOULDBLOCK; }

// Send callback for mbedtls; context points to the transport's fd_. A full socket buffer must come
// back as WANT_WRITE, since mbedtls takes other negative codes for a broken connection.
int sendToSocket(void* context, const unsigned char* bytes, std::size_t length) {
  const int fd = *static_cast<int*>(context);
  for (;;) {
    const ssize_t sent = ::send(fd, bytes, length, MSG_NOSIGNAL);
    if (sent >= 0) return static_cast<int>(sent);
    if (errno == EINTR) continue;
    if (wouldBlock(errno)) return MBEDTLS_ERR_SSL_WANT_WRITE;
    return errno == EPIPE || errno == ECONNRESET ? MBEDTLS_ERR_NET_CONN_RESET : MBEDTLS_ERR_NET_SEND_FAILED;
  }
}

// The receiving counterpart. An orderly end of the stream is passed on as 0, just as recv gives
// it.
int receiveFromSocket(void* context, unsigned char* bytes, std::size_t length) {
  const int fd = *static_cast<int*>(context);
  for (;;) {
    const ssize_t received = ::recv(fd, bytes, length, 0);
    if (received >= 0) return static_cast<int>(received);
    if (errno == EINTR) continue;
    if (wouldBlock(errno)) return MBEDTLS_ERR_SSL_WANT_READ;
    return errno == ECONNRESET ? MBEDTLS_ERR_NET_CONN_RESET : MBEDTLS_ERR_NET_RECV_FAILED;
  }
}

}  // namespace

// An asynchronous getaddrinfo_a request and the storage it points into.
struct WebSocketTransport::Lookup {
  std::string name;
  std::string service;
  addrinfo hints{};
  // Points into name, service and hints, so a Lookup must not move while the request runs; it is
  // therefore held by unique_ptr.
  gaicb request{};

  ~Lookup() {
    if (request.ar_result) freeaddrinfo(request.ar_result);
  }

  // A lookup that glibc's resolver still works on must outlive its
  // transport; such lookups wait here until the resolver is done.
  static void abandon(std::unique_ptr<Lookup> lookup) {
    static std::mutex mutex;
    static std::vector<std::unique_ptr<Lookup>> abandoned;
    std::lock_guard lock(mutex);
    // Finished lookups are freed only here, when another one is abandoned.
    abandoned.erase(std::remove_if(abandoned.begin(), abandoned.end(),
                                   [](const auto& old) { return gai_error(&old->request) != EAI_INPROGRESS; }),
                    abandoned.end());
    // With any other answer the request is cancelled or already done, the resolver no longer
    // touches it, and the lookup is freed on return.
    if (gai_cancel(&lookup->request) == EAI_NOTCANCELED) {
      abandoned.push_back(std::move(lookup));
    }
  }
};

// The contexts refer to one another: ssl to config, config to roots and random, random to entropy.
// The constructor puts each into a state that can be freed, so a set-up that stops half-way can
// still be torn down, and the destructor frees users before what they use.
struct WebSocketTransport::Tls {
  mbedtls_entropy_context entropy;
  mbedtls_ctr_drbg_context random;
  mbedtls_x509_crt roots;
  mbedtls_ssl_config config;
  mbedtls_ssl_context ssl;
  std::size_t pendingWrite = 0;  // length of a record mbedtls still flushes
  // Set when the handshake succeeds; closeSocket() says goodbye to the peer only then.
  bool established = false;

  Tls() {
    mbedtls_entropy_init(&entropy);
    mbedtls_ctr_drbg_init(&random);
    mbedtls_x509_crt_init(&roots);
    mbedtls_ssl_config_init(&config);
    mbedtls_ssl_init(&ssl);
  }
  ~Tls() {
    mbedtls_ssl_free(&ssl);
    mbedtls_ssl_config_free(&config);
    mbedtls_x509_crt_free(&roots);
    mbedtls_ctr_drbg_free(&random);
    mbedtls_entropy_free(&entropy);
  }
};

WebSocketTransport::WebSocketTransport() = default;

WebSocketTransport::~WebSocketTransport() {
  if (lookup_) Lookup::abandon(std::move(lookup_));
  closeSocket();
  if (addresses_) freeaddrinfo(addresses_);
}

// Counts for TLS set-ups that start later; one already under way has copied its path.
void WebSocketTransport::setCaBundle(const std::string& pemFile) {
  std::lock_guard lock(caMutex);
  caBundle = pemFile;
}

// Returns nothing even when the lookup cannot be started: the owner learns of that from the next
// advance() and from error().
void WebSocketTransport::begin(const WebSocketUrl& url) {
  host_ = url.host;
  port_ = url.port;
  tlsWanted_ = url.tls;
  const std::string service = std::to_string(port_);

  addrinfo numeric{};
  numeric.ai_socktype = SOCK_STREAM;
  numeric.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  if (getaddrinfo(host_.c_str(), service.c_str(), &numeric, &addresses_) == 0) {
    nextAddress_ = addresses_;
    stage_ = Stage::Connecting;
    return;
  }
  addresses_ = nullptr;

  lookup_ = std::make_unique<Lookup>();
  lookup_->name = host_;
  lookup_->service = service;
  lookup_->hints.ai_socktype = SOCK_STREAM;
  // AI_ADDRCONFIG leaves out address families for which this machine has no address configured.
  lookup_->hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
  lookup_->request.ar_name = lookup_->name.c_str();
  lookup_->request.ar_service = lookup_->service.c_str();
  lookup_->request.ar_request = &lookup_->hints;
  gaicb* list[] = {&lookup_->request};
  // GAI_NOWAIT only queues the request. No notification is asked for, so resolve() has to look for
  // the result.
  const int started = getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr);
  if (started != 0) {
    lookup_.reset();
    fail("cannot resolve " + host_ + ": " + gai_strerror(started));
    return;
  }
  lookupDeadline_ = std::chrono::steady_clock::now() + kResolveTimeout;
  stage_ = Stage::Resolving;
}

WebSocketTransport::Progress WebSocketTransport::advance() {
  switch (stage_) {
    case Stage::Resolving:
      return resolve();
    case Stage::Connecting:
      // In this stage a negative fd_ means that no attempt is under way, so the next address is
      // due.
      return fd_ < 0 ? connectNext() : awaitConnect();
    case Stage::TlsHandshake:
      return handshake();
    case Stage::Ready:
      return Progress::Ready;
    case Stage::Failed:
      break;
  }
  return Progress::Failed;
}

std::string WebSocketTransport::step() const {
  switch (stage_) {
    case Stage::Resolving:
      return "resolving " + host_;
    case Stage::Connecting:
      return "connecting to " + host_ + ":" + std::to_string(port_);
    case Stage::TlsHandshake:
      return "TLS handshake";
    case Stage::Ready:
      return "ready";
    case Stage::Failed:
      break;
  }
  return "failed";
}

// Returns Failed so that a stage can end with "return fail(...)". The stage does not change again
// by advance().
WebSocketTransport::Progress WebSocketTransport::fail(std::string error) {
  error_ = std::move(error);
  stage_ = Stage::Failed;
  closeSocket();
  return Progress::Failed;
}

WebSocketTransport::Progress WebSocketTransport::resolve() {
  const int state = gai_error(&lookup_->request);
  if (state == EAI_INPROGRESS) {
    if (std::chrono::steady_clock::now() < lookupDeadline_) return Progress::Pending;
    // The resolver may still write into the request, so freeing it here would leave it with
    // dangling pointers.
    Lookup::abandon(std::move(lookup_));
    return fail("name resolution of " + host_ + " timed out");
  }
  if (state != 0) {
    lookup_.reset();
    return fail("cannot resolve " + host_ + ": " + gai_strerror(state));
  }
  addresses_ = lookup_->request.ar_result;
  // The address list now belongs to the transport, whose destructor frees it. Without this line
  // ~Lookup would free it too, and connectNext() would walk freed memory.
  lookup_->request.ar_result = nullptr;
  lookup_.reset();
  nextAddress_ = addresses_;
  stage_ = Stage::Connecting;
  return connectNext();
}

WebSocketTransport::Progress WebSocketTransport::connectNext() {
  while (nextAddress_) {
    const addrinfo* address = nextAddress_;
    // Steps on before the attempt, so whatever comes of it, the next call takes the following
    // address.
    nextAddress_ = nextAddress_->ai_next;
    fd_ = ::socket(address->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
    if (fd_ < 0) {
      lastConnectError_ = systemErrorText(errno);
      continue;
    }
    if (::connect(fd_, address->ai_addr, address->ai_addrlen) == 0) {
      return startTls();
    }
    // The kernel goes on connecting. fd_ stays open, which sends the next advance() to
    // awaitConnect().
    if (errno == EINPROGRESS) {
      return Progress::Pending;
    }
    lastConnectError_ = systemErrorText(errno);
    closeSocket();
  }
  // Only the error of the last address tried is reported.
  return fail("cannot connect to " + host_ + ":" + std::to_string(port_) + ": " +
              (lastConnectError_.empty() ? std::string("no address") : lastConnectError_));
}

WebSocketTransport::Progress WebSocketTransport::awaitConnect() {
  pollfd waiting{fd_, POLLOUT, 0};
  if (::poll(&waiting, 1, 0) == 0) return Progress::Pending;
  // A socket turns writable when connecting ends, well or badly; SO_ERROR tells which.
  int failure = 0;
  socklen_t length = sizeof failure;
  if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &failure, &length) != 0) failure = errno;
  if (failure != 0) {
    lastConnectError_ = systemErrorText(failure);
    closeSocket();
    return connectNext();
  }
  return startTls();
}

WebSocketTransport::Progress WebSocketTransport::startTls() {
  int on = 1;
  // Small frames leave at once instead of waiting for earlier data to be acknowledged.
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (!tlsWanted_) {
    stage_ = Stage::Ready;
    return Progress::Ready;
  }
  // The path is copied under the lock, so reading and parsing the file does not hold up other
  // transports.
  std::string bundle;
  {
    std::lock_guard lock(caMutex);
    bundle = caBundle.empty() ? kSystemBundle : caBundle;
  }
  tls_ = std::make_unique<Tls>();
  Tls& tls = *tls_;
  // A positive result counts certificates that could not be parsed while others were taken, and is
  // accepted. The version stays 0 when the chain holds no certificate.
  if (mbedtls_x509_crt_parse_file(&tls.roots, bundle.c_str()) < 0 || tls.roots.version == 0) {
    return fail("cannot read the root certificates in " + bundle);
  }
  static const unsigned char personalisation[] = "Zorvane3D websocket";
  int result = mbedtls_ctr_drbg_seed(&tls.random, mbedtls_entropy_func, &tls.entropy, personalisation,
                                     sizeof personalisation - 1);
  if (result == 0) {
    result = mbedtls_ssl_config_defaults(&tls.config, MBEDTLS_SSL_IS_CLIENT, MBEDTLS_SSL_TRANSPORT_STREAM,
                                         MBEDTLS_SSL_PRESET_DEFAULT);
  }
  if (result == 0) {
    // TLS 1.0 and 1.1 are deprecated (RFC 8996); the library would still
    // offer them by default.
    mbedtls_ssl_conf_min_version(&tls.config, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
    // With REQUIRED, a chain that does not lead to one of the roots ends the handshake with an
    // error.
    mbedtls_ssl_conf_authmode(&tls.config, MBEDTLS_SSL_VERIFY_REQUIRED);
    mbedtls_ssl_conf_ca_chain(&tls.config, &tls.roots, nullptr);
    mbedtls_ssl_conf_rng(&tls.config, mbedtls_ctr_drbg_random, &tls.random);
    result = mbedtls_ssl_setup(&tls.ssl, &tls.config);
  }
  if (result == 0) {
    // The name is both sent for name indication and checked against the
    // server's certificate.
    result = mbedtls_ssl_set_hostname(&tls.ssl, host_.c_str());
  }
  if (result != 0) {
    return fail("TLS set-up failed: " + tlsErrorText(result));
  }
  // mbedtls keeps the address of fd_, not its value, so the transport must stay where it is while
  // tls_ exists.
  mbedtls_ssl_set_bio(&tls.ssl, &fd_, sendToSocket, receiveFromSocket, nullptr);
  stage_ = Stage::TlsHandshake;
  return handshake();
}

// Each call resumes where the last one ran out of input or of room in the socket.
WebSocketTransport::Progress WebSocketTransport::handshake() {
  const int result = mbedtls_ssl_handshake(&tls_->ssl);
  if (result == 0) {
    tls_->established = true;
    stage_ = Stage::Ready;
    return Progress::Ready;
  }
  if (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE) {
    return Progress::Pending;
  }
  const std::uint32_t flags = mbedtls_ssl_get_verify_result(&tls_->ssl);
  if (result == MBEDTLS_ERR_X509_CERT_VERIFY_FAILED && flags != 0) {
    char info[512];
    mbedtls_x509_crt_verify_info(info, sizeof info, "", flags);
    std::string text = info;
    // The verify text has one line per problem; they are joined into one for the error message.
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return fail("TLS handshake failed: " + text);
  }
  return fail("TLS handshake failed: " + tlsErrorText(result));
}

WebSocketTransport::Io WebSocketTransport::read(std::string& in, std::size_t limit) {
  if (stage_ != Stage::Ready) return Io::Failed;
  char chunk[kReadChunk];
  std::size_t total = 0;
  // Reads on until nothing is left or the limit is met. This matters for TLS, where mbedtls may
  // hold decrypted bytes that the socket no longer shows as readable.
  while (total < limit) {
    // With a limit of 100000, a full first chunk of 65536 leaves 34464 for the second.
    const std::size_t want = std::min(sizeof chunk, limit - total);
    if (tls_) {
      const int received = mbedtls_ssl_read(&tls_->ssl, reinterpret_cast<unsigned char*>(chunk), want);
      if (received > 0) {
        in.append(chunk, static_cast<std::size_t>(received));
        total += static_cast<std::size_t>(received);
        continue;
      }
      if (received == MBEDTLS_ERR_SSL_WANT_READ || received == MBEDTLS_ERR_SSL_WANT_WRITE) return Io::Ok;
      if (received == 0 || received == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY || received == MBEDTLS_ERR_SSL_CONN_EOF) {
        return Io::Ended;
      }
      error_ = "TLS read failed: " + tlsErrorText(received);
      return Io::Failed;
    }
    const ssize_t received = ::recv(fd_, chunk, want, 0);
    if (received > 0) {
      in.append(chunk, static_cast<std::size_t>(received));
      total += static_cast<std::size_t>(received);
      continue;
    }
    if (received == 0) return Io::Ended;
    if (errno == EINTR) continue;
    if (wouldBlock(errno)) return Io::Ok;
    error_ = "receive failed: " + systemErrorText(errno);
    return Io::Failed;
  }
  return Io::Ok;
}

// The front of out must stay unchanged between calls while a TLS record is pending; appending is
// fine. Ok does not mean that out is empty, only that nothing failed.
WebSocketTransport::Io WebSocketTransport::write(std::string& out) {
  if (stage_ != Stage::Ready) return Io::Failed;
  std::size_t written = 0;
  Io outcome = Io::Ok;
  while (written < out.size()) {
    if (tls_) {
      // After WANT_WRITE mbedtls must be called again with the same length.
      const std::size_t length =
          tls_->pendingWrite ? tls_->pendingWrite : std::min(out.size() - written, kTlsWriteChunk);
      const int sent =
          mbedtls_ssl_write(&tls_->ssl, reinterpret_cast<const unsigned char*>(out.data() + written), length);
      if (sent > 0) {
        tls_->pendingWrite = 0;
        written += static_cast<std::size_t>(sent);
        continue;
      }
      if (sent == MBEDTLS_ERR_SSL_WANT_WRITE || sent == MBEDTLS_ERR_SSL_WANT_READ) {
        // Say out holds 40000 bytes, the first 16384 are taken and the second piece blocks. The
        // first piece is erased below, 16384 is remembered here, and the next call offers the same
        // bytes, now at the front.
        tls_->pendingWrite = length;
        break;
      }
      error_ = "TLS write failed: " + tlsErrorText(sent);
      outcome = Io::Failed;
      break;
    }
    const ssize_t sent = ::send(fd_, out.data() + written, out.size() - written, MSG_NOSIGNAL);
    if (sent >= 0) {
      written += static_cast<std::size_t>(sent);
      continue;
    }
    if (errno == EINTR) continue;
    if (!wouldBlock(errno)) {
      error_ = "send failed: " + systemErrorText(errno);
      outcome = Io::Failed;
    }
    break;
  }
  // Runs after a failure as well, so out keeps only what was not taken.
  out.erase(0, written);
  return outcome;
}

// The close notice has to go out while fd_ is still open. It is tried once and its result is
// ignored, so closing never waits. A repeated call does nothing, as established and fd_ are reset.
void WebSocketTransport::closeSocket() {
  if (tls_ && tls_->established) {
    mbedtls_ssl_close_notify(&tls_->ssl);
    tls_->established = false;
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace Zorvane3D
