/*
 * Checks the stub server from outside by sending it real libcurl requests over HTTP and HTTPS.
 * perform() makes one request with a fresh handle and returns curl's code, the status and the
 * body; expectPostRecorded() runs the same POST checks for both transports. The remaining tests
 * cover certificate host names, reply queues, handlers, and replies that hang or close.
 */
#include "testing/StubHttpServer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;

namespace {

size_t collect(char* data, size_t size, size_t count, void* out) {
  // libcurl may deliver a body in several pieces, so they are appended. Returning any number other
  // than the bytes received would make it abort the transfer.
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

struct CurlResult {
  CURLcode code;
  // Stays 0 when no response arrived, as after a timeout or a failed handshake; check `code`
  // first.
  long status = 0;
  std::string body;
};

// A plain libcurl client, independent of the system's own HTTP client.
CurlResult perform(const std::string& url, const std::string* postBody = nullptr,
                   const std::vector<std::string>& headers = {}, const std::string& caFile = {},
                   long timeoutMs = 5000) {
  CURL* curl = curl_easy_init();
  CurlResult result{};
  curl_slist* list = nullptr;
  for (const auto& header : headers) list = curl_slist_append(list, header.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
  // Keeps libcurl from using signals for its timeouts, which matters in a process where server
  // threads are running.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (postBody) {
    // libcurl keeps the pointer and doesn't copy the data, so the caller's string must live until
    // the transfer ends. The explicit size is needed because binaryBody() contains a zero byte,
    // where a length taken from the text would stop.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody->data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(postBody->size()));
  }
  if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
  result.code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  // The list must outlive the transfer, since the handle refers to it until then.
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);
  return result;
}

// Bytes 0..255 and CR/LF sequences: a body must arrive untouched.
std::string binaryBody() {
  std::string body;
  for (int i = 0; i < 256; ++i) body.push_back(static_cast<char>(i));
  // The blank line inside the body shows that the server goes by Content-Length and doesn't look
  // for a delimiter. The whole body is 256 + 15 + 200000 = 200271 bytes.
  body += "\r\n\r\nlast line\r\n";
  body += std::string(200000, 'z');  // large enough for "Expect: 100-continue"
  return body;
}

void expectPostRecorded(StubHttpServer& server, const std::string& caFile) {
  server.reply("POST", "/api/login_api.php", StubReply::text(200, "{\"ok\":true}"));
  const std::string body = binaryBody();
  auto result = perform(server.baseUrl() + "/api/login_api.php?x=1&y=%20", &body,
                        {"Content-Type: application/octet-stream", "X-Custom-Header: Value With  Spaces"}, caFile);
  // A failed ASSERT leaves this helper but not the calling test, so a caller that adds steps after
  // it must not rely on success.
  ASSERT_EQ(result.code, CURLE_OK) << curl_easy_strerror(result.code);
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(result.body, "{\"ok\":true}");

  auto requests = server.requests();
  // Guards the index below, and shows that the "Expect: 100-continue" exchange isn't recorded as a
  // request of its own.
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/api/login_api.php");
  // The query is kept as sent: "%20" is not decoded.
  EXPECT_EQ(request.query, "x=1&y=%20");
  EXPECT_EQ(request.body, body);
  // Asks in lower case for a header sent as "Content-Type", so the lookup without case is covered
  // too.
  EXPECT_EQ(request.header("content-type"), "application/octet-stream");
  EXPECT_EQ(request.header("X-Custom-Header"), "Value With  Spaces");
  EXPECT_EQ(request.header("Content-Length"), std::to_string(body.size()));
}

}  // namespace

TEST(StubHttpServer, recordsPostBodyAndHeadersExactlyOverHttp) {
  StubHttpServer server;
  expectPostRecorded(server, {});
}

TEST(StubHttpServer, recordsPostBodyAndHeadersExactlyOverHttpsWithTheTestCa) {
  const auto& authority = TestCertificateAuthority::instance();
  StubHttpServer server(authority.loopbackServer());
  // rfind with position 0 is a prefix test; the port after it differs between runs.
  EXPECT_EQ(server.baseUrl().rfind("https://127.0.0.1:", 0), 0u);
  expectPostRecorded(server, authority.caCertificate());
}

TEST(StubHttpServer, httpsClientRefusesACertificateForAnotherHost) {
  const auto& authority = TestCertificateAuthority::instance();
  // The client trusts the issuing authority, so the name is what fails: the certificate is for
  // "other.invalid" while the URL says 127.0.0.1.
  StubHttpServer server(authority.issue({"other.invalid"}));
  auto result = perform(server.baseUrl() + "/", nullptr, {}, authority.caCertificate());
  EXPECT_EQ(result.code, CURLE_PEER_FAILED_VERIFICATION);
}

TEST(StubHttpServer, queuedRepliesAreServedInOrderAndTheLastRepeats) {
  StubHttpServer server;
  server.reply("GET", "/a", StubReply::text(503, "busy"));
  server.reply("GET", "/a", StubReply::text(200, "done"));
  EXPECT_EQ(perform(server.baseUrl() + "/a").status, 503);
  EXPECT_EQ(perform(server.baseUrl() + "/a").status, 200);
  // The third request finds the queue down to its last reply and gets "done" again.
  EXPECT_EQ(perform(server.baseUrl() + "/a").body, "done");
  EXPECT_EQ(perform(server.baseUrl() + "/unknown").status, 404);
}

TEST(StubHttpServer, handlerAnswersEveryRequest) {
  StubHttpServer server;
  // No route is queued, so without the handler this path would get 404.
  server.setHandler([](const StubRequest& request) { return StubReply::text(201, request.path); });
  auto result = perform(server.baseUrl() + "/echo/me");
  EXPECT_EQ(result.status, 201);
  EXPECT_EQ(result.body, "/echo/me");
}

TEST(StubHttpServer, hangingReplyLeavesTheClientToItsTimeoutAndStillStops) {
  // Held by pointer so that the test can destroy the server at a chosen point, while the hung
  // worker is still waiting.
  auto server = std::make_unique<StubHttpServer>();
  server->reply("GET", "/slow", StubReply::hang());
  auto start = std::chrono::steady_clock::now();
  auto result = perform(server->baseUrl() + "/slow", nullptr, {}, {}, 300);
  EXPECT_EQ(result.code, CURLE_OPERATION_TIMEDOUT);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  // The request is recorded before the worker starts to hang, so it counts although no answer was
  // sent.
  EXPECT_EQ(server->requestCount(), 1u);
  server.reset();  // must not wait for the hung connection
}

TEST(StubHttpServer, closeReplyDropsTheConnection) {
  StubHttpServer server;
  server.reply("GET", "/drop", StubReply::close());
  // curl reports this code when the connection closes before a single response byte, which sets it
  // apart from a cut body.
  EXPECT_EQ(perform(server.baseUrl() + "/drop").code, CURLE_GOT_NOTHING);
}
