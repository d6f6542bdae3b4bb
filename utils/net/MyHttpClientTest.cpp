#include "utils/net/HttpClientTestFixture.h"

#include "utils/net/HttpHeaderLines.h"

#include <algorithm>
#include <regex>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;

TEST_F(HttpClientTest, serverErrorsAreRetriedAndTheLastAnswerDelivered) {
  server.reply("GET", "/api/x", StubReply::text(503, "busy"));
  server.reply("GET", "/api/x", StubReply::text(503, "busy"));
  server.reply("GET", "/api/x", StubReply::text(200, "fine"));
  auto result = std::make_shared<Result>();
  client->httpGet(url("/api/x").c_str(), keep(result), false, 2);
  auto data = await(result);
  EXPECT_EQ(result->calls, 1);
  EXPECT_EQ(data->statusCode, 200);
  EXPECT_TRUE(data->success);
  EXPECT_EQ(data->responseText(), "fine");
  EXPECT_EQ(server.requestCount(), 3u);
  auto lines = ogre.log().lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("retrying...") != std::string::npos; }),
            2);
  EXPECT_FALSE(client->hasActiveRequests());
}

TEST_F(HttpClientTest, clientErrorIsDeliveredAfterOneAttempt) {
  server.reply("GET", "/missing", StubReply::text(404, "no"));
  auto result = std::make_shared<Result>();
  client->httpGet(url("/missing").c_str(), keep(result), false, 3);
  auto data = await(result);
  EXPECT_EQ(data->statusCode, 404);
  EXPECT_FALSE(data->success);
  EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(HttpClientTest, postRetriesOnNoResponse) {
  server.reply("POST", "/api/login_api.php", StubReply::close());
  server.reply("POST", "/api/login_api.php", StubReply::text(200, "ok"));
  auto result = std::make_shared<Result>();
  client->httpPost(url("/api/login_api.php").c_str(), "a=1", keep(result), 1);
  EXPECT_EQ(await(result)->statusCode, 200);
  EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(HttpClientTest, serverThatNeverAnswersEndsByTheTimeout) {
  server.reply("POST", "/ai", StubReply::hang());
  auto result = std::make_shared<Result>();
  const auto start = std::chrono::steady_clock::now();
  client->httpPostRaw(url("/ai").c_str(), "{}", "application/json", "", keep(result), 500);
  auto data = await(result);
  EXPECT_EQ(data->statusCode, 0);
  EXPECT_FALSE(data->success);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
}

// The frame step polls so while it draws.
TEST_F(HttpClientTest, pollingWithoutAWaitStillCompletesTransfers) {
  server.reply("GET", "/x", StubReply::text(200, "fine"));
  auto result = std::make_shared<Result>();
  client->httpGet(url("/x").c_str(), keep(result), false, 0);
  ASSERT_TRUE(pollUntil([&] { return result->calls > 0; }, 10s, 0)) << "request never completed";
  EXPECT_EQ(result->data->statusCode, 200);
  EXPECT_EQ(result->data->responseText(), "fine");
  EXPECT_FALSE(client->hasActiveRequests());
}

TEST_F(HttpClientTest, refusedConnectionCompletesWithStatusZero) {
  int port;
  {
    StubHttpServer closed;
    port = closed.port();
  }
  auto result = std::make_shared<Result>();
  client->httpGet(("http://127.0.0.1:" + std::to_string(port) + "/x").c_str(), keep(result), false, 0);
  EXPECT_EQ(await(result)->statusCode, 0);
}

TEST_F(HttpClientTest, requestsCarryTheWireHeadersOfTheirKind) {
  auto get = std::make_shared<Result>();
  client->httpGet(url("/api/list").c_str(), keep(get), false, 0);
  await(get);
  auto post = std::make_shared<Result>();
  client->httpPost(url("/api/form").c_str(), "a=1&b=%20", keep(post), 0);
  await(post);
  auto raw = std::make_shared<Result>();
  int id = -1;
  client->httpPostRaw(url("/api/raw").c_str(), "{\"k\":1}", "application/json", "Authorization: Bearer k\r\n",
                      keep(raw), 5000, &id);
  EXPECT_GT(id, 0);
  await(raw);

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.header("User-Agent"), "Zorvane3D/1.0");
    EXPECT_EQ(request.header("Accept"), "*/*");
  }
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].header("Connection"), "close");
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[1].body, "a=1&b=%20");
  EXPECT_EQ(requests[2].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[2].header("Authorization"), "Bearer k");
  EXPECT_FALSE(requests[2].hasHeader("Expect"));
}

TEST_F(HttpClientTest, rawPostWithAnEmptyBodyGoesOutAsAPlainGet) {
  auto result = std::make_shared<Result>();
  client->httpPostRaw(url("/x").c_str(), "", "application/json", "X-Extra: 1\r\n", keep(result), 5000);
  await(result);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_FALSE(requests[0].hasHeader("X-Extra"));
  EXPECT_FALSE(requests[0].hasHeader("Content-Type"));
}

TEST_F(HttpClientTest, malformedExtraHeadersAreRefusedBeforeAnythingIsSent) {
  const std::string injected[] = {"X-Key: a\r\n\r\nGET /evil HTTP/1.1\r\n", "X-Key: a\nX-Evil: 1\r\n", "X-Key: a",
                                  "Bad Name: 1\r\n"};
  for (const auto& headers : injected) {
    auto result = std::make_shared<Result>();
    int id = -1;
    client->httpPostRaw(url("/x").c_str(), "body", "text/plain", headers, keep(result), 5000, &id);
    ASSERT_EQ(result->calls, 1) << "refused inside the call";
    EXPECT_EQ(result->data->statusCode, 0);
  }
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_FALSE(client->hasActiveRequests());
}

TEST(HttpHeaderLines, splitsWellFormedLines) {
  std::vector<std::string> lines;
  EXPECT_TRUE(HttpHeaderLines::split("", lines));
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(HttpHeaderLines::split("A: 1\r\nB-c:\t2 3\r\n", lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"A: 1", "B-c:\t2 3"}));
}

TEST_F(HttpClientTest, cookiesGoBackOnlyToTheHostThatSetThem) {
  StubReply setCookies = StubReply::text(200, "ok");
  setCookies.headers.push_back({"Set-Cookie", "session=abc; Path=/; HttpOnly"});
  setCookies.headers.push_back({"Set-Cookie", "lang=en"});
  setCookies.headers.push_back({"Set-Cookie", "token=s3cret; Secure"});
  server.reply("GET", "/login", setCookies);

  auto first = std::make_shared<Result>();
  client->httpGet(url("/login").c_str(), keep(first), false, 0);
  await(first);
  auto same = std::make_shared<Result>();
  client->httpGet(url("/next").c_str(), keep(same), false, 0);
  await(same);
  auto other = std::make_shared<Result>();
  client->httpGet(("http://localhost:" + std::to_string(server.port()) + "/next").c_str(), keep(other), false, 0);
  await(other);

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_FALSE(requests[0].hasHeader("Cookie"));
  // Names in ascending order; the Secure cookie stays off plain HTTP.
  EXPECT_EQ(requests[1].header("Cookie"), "lang=en; session=abc");
  EXPECT_FALSE(requests[2].hasHeader("Cookie"));
  EXPECT_EQ(client->getCookieHeader("127.0.0.1", true), "lang=en; session=abc; token=s3cret");
}

TEST_F(HttpClientTest, cookieTextsWithoutAValueAreIgnored) {
  client->extractCookiesFromResponse(
      "HTTP/1.1 200 OK\r\nSet-Cookie: novalue\r\nSet-Cookie: =empty\r\nSet-Cookie:  b=2;x\r\nSet-Cookie: b=3\r\n\r\n",
      "h");
  EXPECT_EQ(client->getCookieHeader("h"), "=empty; b=3");
  EXPECT_EQ(client->getCookieHeader("other"), "");
}

TEST_F(HttpClientTest, aServersCookieCannotAddLinesToTheNextRequest) {
  const struct {
    const char* head;
    const char* cookieHeader;
  } cases[] = {
      // A bare LF ends the line: the next header is not part of the value.
      {"HTTP/1.1 200 OK\nSet-Cookie: a=1\nX-Evil: 2\r\n\r\n", "a=1"},
      {"HTTP/1.1 200 OK\r\nSet-Cookie: se\rcure=1\r\n\r\n", ""},
      {"HTTP/1.1 200 OK\r\nSet-Cookie: a=x\ry\r\n\r\n", ""},
      {"HTTP/1.1 200 OK\r\nSet-Cookie: a=x\ty; Path=/\r\n\r\n", ""},
      // Only a Set-Cookie header sets a cookie, not the text in another value.
      {"HTTP/1.1 200 OK\r\nX-Note: Set-Cookie: a=1\r\n\r\n", ""},
      {"HTTP/2 200\r\nset-cookie: lower=1\r\n\r\n", "lower=1"},
      {"HTTP/1.1 200 OK\r\nSet-Cookie: cut=1", ""},
  };
  for (const auto& c : cases) {
    MyHttpClient fresh("ZrvCookieTest");
    fresh.extractCookiesFromResponse(c.head, "h");
    EXPECT_EQ(fresh.getCookieHeader("h"), c.cookieHeader) << c.head;
  }
}

TEST_F(HttpClientTest, multipartBodyMatchesItsBoundaryAndCleansNames) {
  std::vector<MultipartField> fields{
      MultipartField::text("na\"me\n", "value \"kept\"\r\n"),
      MultipartField::file("thumb", "t\r.png", {1, 2, 3}, ""),
      MultipartField::file("empty", "e.bin", {}, "image/png"),
  };
  auto first = std::make_shared<Result>();
  client->httpPostMultipart(url("/api/resources.php").c_str(), fields, keep(first));
  await(first);
  auto second = std::make_shared<Result>();
  client->httpPostMultipart(url("/api/resources.php").c_str(), fields, keep(second));
  await(second);

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  std::smatch match;
  const std::string contentType = requests[0].header("Content-Type");
  ASSERT_TRUE(std::regex_match(contentType, match, std::regex("multipart/form-data; boundary=(----Boundary[0-9A-Za-z]+-[0-9A-Za-z]+)")));
  const std::string boundary = match[1];
  const std::string expected = "--" + boundary + "\r\n" +
                               "Content-Disposition: form-data; name=\"name\"\r\n\r\nvalue \"kept\"\r\n\r\n" +
                               "--" + boundary + "\r\n" +
                               "Content-Disposition: form-data; name=\"thumb\"; filename=\"t.png\"\r\n" +
                               "Content-Type: application/octet-stream\r\n\r\n" + std::string("\x01\x02\x03") + "\r\n" +
                               "--" + boundary + "\r\n" +
                               "Content-Disposition: form-data; name=\"empty\"; filename=\"e.bin\"\r\n" +
                               "Content-Type: image/png\r\n\r\n\r\n" + "--" + boundary + "--\r\n";
  EXPECT_EQ(requests[0].body, expected);
  EXPECT_NE(requests[1].header("Content-Type"), contentType);
}

TEST_F(HttpClientTest, localPrefixAnswersPostsWith404WithoutTheNetwork) {
  client->setLocalFileMapping({url("/editor/")}, (home / "bundle").string());
  auto result = std::make_shared<Result>();
  client->httpPost(url("/editor/save.php").c_str(), "a=1", keep(result), 2);
  ASSERT_EQ(result->calls, 1);
  EXPECT_EQ(result->data->statusCode, 404);
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpClientTest, cancelEndsARequestWithStatusZero) {
  server.reply("POST", "/slow", StubReply::hang());
  auto result = std::make_shared<Result>();
  int id = 0;
  client->httpPostRaw(url("/slow").c_str(), "x", "text/plain", "", keep(result), 30000, &id);
  ASSERT_TRUE(pollUntil([&] { return server.requestCount() == 1; }));
  client->cancelRequest(0);
  client->cancelRequest(id + 1000);
  client->cancelRequest(id);
  auto data = await(result);
  EXPECT_EQ(data->statusCode, 0);
  EXPECT_EQ(result->calls, 1);
}

TEST_F(HttpClientTest, destroyingTheClientDropsItsRequestsWithoutCallbacks) {
  server.reply("POST", "/slow", StubReply::hang());
  auto result = std::make_shared<Result>();
  client->httpPost(url("/slow").c_str(), "x", keep(result), 3);
  pollUntil([&] { return server.requestCount() == 1; });
  client.reset();
  EXPECT_EQ(result->calls, 0);
  MyHttpClient other("Zorvane3D");
  EXPECT_FALSE(other.hasActiveRequests());
}

class HttpsClientTest : public HttpClientTest {
 protected:
  void TearDown() override { MyHttpClient::setCaBundle(""); }
};

TEST_F(HttpsClientTest, verifiesTheServerAgainstTheConfiguredAuthority) {
  const auto& authority = TestCertificateAuthority::instance();
  StubHttpServer tls(authority.loopbackServer());
  tls.reply("GET", "/secure", StubReply::text(200, "tls"));

  auto untrusted = std::make_shared<Result>();
  client->httpGet((tls.baseUrl() + "/secure").c_str(), keep(untrusted), false, 0);
  EXPECT_EQ(await(untrusted)->statusCode, 0) << "the test authority is not in the system's bundle";

  MyHttpClient::setCaBundle(authority.caCertificate().string());
  auto trusted = std::make_shared<Result>();
  client->httpGet((tls.baseUrl() + "/secure").c_str(), keep(trusted), false, 0);
  EXPECT_EQ(await(trusted)->responseText(), "tls");

  StubHttpServer wrongName(authority.issue({"other.invalid"}));
  auto mismatch = std::make_shared<Result>();
  client->httpGet((wrongName.baseUrl() + "/secure").c_str(), keep(mismatch), false, 0);
  EXPECT_EQ(await(mismatch)->statusCode, 0);
  EXPECT_EQ(wrongName.requestCount(), 0u);
}
