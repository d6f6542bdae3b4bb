/*
 * Runs MyHttpClient against a stub server on the loopback address and checks both ends: what the
 * callback received and what the server saw. A test scripts replies by method and path, starts a
 * request with a callback from keep, and uses await or pollUntil to let it finish. Requests
 * answered without the network fill the Result inside the call, so those tests assert at once. The
 * server's request count shows whether a request was retried, sent once or refused. Most cookie
 * tests feed raw response heads to the client instead, and the tests of HttpLimits and
 * HttpHeaderLines need no client.
 */
#include "utils/net/HttpClientTestFixture.h"

#include "utils/net/HttpHeaderLines.h"

#include <algorithm>
#include <regex>
#include <thread>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;

// The replies are used up in order, one per attempt, so two retries are just enough to reach the
// 200: 503, 503, 200 makes three requests. The callback must run once, since the failed attempts
// in between are not delivered.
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
  // Each retry logs one line with this text, so two retries leave two lines; the final answer adds
  // none.
  auto lines = ogre.log().lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("retrying...") != std::string::npos; }),
            2);
  EXPECT_FALSE(client->hasActiveRequests());
}

// Three retries are allowed, yet a 404 is final: the same request would get the same answer. A
// count above 1 would mean that client errors had become worth retrying.
TEST_F(HttpClientTest, clientErrorIsDeliveredAfterOneAttempt) {
  server.reply("GET", "/missing", StubReply::text(404, "no"));
  auto result = std::make_shared<Result>();
  client->httpGet(url("/missing").c_str(), keep(result), false, 3);
  auto data = await(result);
  EXPECT_EQ(data->statusCode, 404);
  EXPECT_FALSE(data->success);
  EXPECT_EQ(server.requestCount(), 1u);
}

// The server closes the first connection without an answer. That counts as worth retrying for a
// POST as well, so the single retry is spent and the second request gets the 200.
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
  // Taken before the request starts, so the time measured covers the whole wait. The bound of 8 s
  // lies far above the timeout of 500 ms, which leaves room for a slow machine but still catches a
  // request that hangs.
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
  // ASSERT, not EXPECT: the lines below read result->data, which the callback has to deliver
  // first.
  ASSERT_TRUE(pollUntil([&] { return result->calls > 0; }, 10s, 0)) << "request never completed";
  EXPECT_EQ(result->data->statusCode, 200);
  EXPECT_EQ(result->data->responseText(), "fine");
  EXPECT_FALSE(client->hasActiveRequests());
}

TEST_F(HttpClientTest, refusedConnectionCompletesWithStatusZero) {
  int port;
  {
    // The inner scope destroys this server before the request is made, which leaves a port number
    // on which nothing listens any more. The connection is then refused, and status 0 stands for
    // "no HTTP answer".
    StubHttpServer closed;
    port = closed.port();
  }
  auto result = std::make_shared<Result>();
  client->httpGet(("http://127.0.0.1:" + std::to_string(port) + "/x").c_str(), keep(result), false, 0);
  EXPECT_EQ(await(result)->statusCode, 0);
}

// Sends one request of each kind and awaits it before the next, so that requests[0], [1] and [2]
// are known to be the GET, the form POST and the raw POST.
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
  // Checked before the await: the id has to be set by the time httpPostRaw returns, or a caller
  // could not cancel a request still under way.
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
  // The form body travels as given; its %20 is neither decoded nor encoded a second time.
  EXPECT_EQ(requests[1].body, "a=1&b=%20");
  EXPECT_EQ(requests[2].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[2].header("Authorization"), "Bearer k");
  // An Expect header would ask the server for a 100 Continue before the body is sent, which costs
  // a round trip and stalls with servers that do not answer it.
  EXPECT_FALSE(requests[2].hasHeader("Expect"));
}

// An empty body turns the raw POST into a GET, and the content type and the extra header lines are
// left out with it. A caller that needs its headers sent has to pass a body.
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

// Covers each way a header text can break out of its line: a blank line, a lone LF or CR, a
// missing final CRLF and a bad name, then the same for the content type. The row with an empty
// body is refused too, although such a request would go out without its extra headers.
TEST_F(HttpClientTest, lineBreaksInHeadersAreRefusedWithAClearErrorBeforeAnythingIsSent) {
  const std::string badLines =
      "the extra header lines are not \"Name: value\" lines each ending in CRLF (a stray CR or LF, a blank line or a "
      "bad name)";
  const std::string badType = "the content type holds a CR, LF or other control character";
  const struct {
    std::string body;
    // A std::string and not a char pointer, so that the NUL in the last row survives: "text/plain"
    // has 10 characters, the NUL and the x make 12, the length given there.
    std::string contentType;
    std::string headers;
    std::string error;
  } cases[] = {
      {"body", "text/plain", "X-Key: a\r\n\r\nGET /evil HTTP/1.1\r\n", badLines},
      {"body", "text/plain", "X-Key: a\nX-Evil: 1\r\n", badLines},
      {"body", "text/plain", "X-Key: a\rX-Evil: 1\r\n", badLines},
      {"body", "text/plain", "X-Key: a", badLines},
      {"body", "text/plain", "Bad Name: 1\r\n", badLines},
      {"body", "text/plain", "X-Evil\r\n: 1\r\n", badLines},
      {"", "text/plain", "X-Key: a\r\nX-Evil\n: 1\r\n", badLines},
      {"body", "text/plain\r\nX-Evil: 1", "", badType},
      {"body", "text/plain\r\n\r\nGET /evil HTTP/1.1", "", badType},
      {"body", "text/plain\nX-Evil: 1", "", badType},
      {"body", "text/plain\r", "", badType},
      {"body", std::string("text/plain\0x", 12), "", badType},
  };
  for (const auto& c : cases) {
    auto result = std::make_shared<Result>();
    int id = -1;
    client->httpPostRaw(url("/x").c_str(), c.body, c.contentType, c.headers, keep(result), 5000, &id);
    // The refusal calls back before httpPostRaw returns, so there is nothing to await, and the
    // assertion guards the reads of result->data below.
    ASSERT_EQ(result->calls, 1) << "refused inside the call: " << c.contentType << c.headers;
    EXPECT_EQ(result->data->statusCode, 0);
    EXPECT_FALSE(result->data->success);
    EXPECT_EQ(result->data->clientError, c.error) << c.contentType << c.headers;
  }
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_FALSE(client->hasActiveRequests());
  const auto lines = ogre.log().lines();
  // The log has to name both the reason and the URL, since the message is what leads back to the
  // faulty call.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.find("refused: " + badType + " for " + url("/x")) != std::string::npos;
  }));
}

TEST_F(HttpClientTest, replyOverTheReplyLimitEndsThePostButNotADownload) {
  // First the download limit, 1000 bytes, then the reply limit, 100. The 101 bytes sent below are
  // one too many for a POST's reply but well within a GET's limit.
  client->setLimits({1000, 100});
  server.reply("POST", "/api/list", StubReply::text(200, std::string(101, 'r')));
  server.reply("GET", "/files/list.txt", StubReply::text(200, std::string(101, 'r')));
  auto post = std::make_shared<Result>();
  client->httpPost(url("/api/list").c_str(), "a=1", keep(post), 2);
  EXPECT_FALSE(await(post)->success);
  EXPECT_EQ(post->data->clientError, "the response is larger than the limit of 100 bytes");
  // Two retries were allowed, but a reply over the limit would be just as large the next time.
  EXPECT_EQ(server.requestCount(), 1u) << "not retried";
  auto get = std::make_shared<Result>();
  client->httpGet(url("/files/list.txt").c_str(), keep(get), false, 0);
  EXPECT_TRUE(await(get)->success);
  EXPECT_EQ(get->data->responseBody.size(), 101u);
}

// The cap given in the call replaces the reply limit of 100 and is inclusive: 500 bytes pass under
// a cap of 500 and fail under 499. The one scripted reply serves both posts, so a count of 2 means
// one request for each.
TEST_F(HttpClientTest, aPostWithItsOwnCapTakesAReplyOverTheReplyLimitAndStopsAtItsCap) {
  client->setLimits({1000, 100});
  server.reply("POST", "/api/compile", StubReply::text(200, std::string(500, 'p')));
  auto within = std::make_shared<Result>();
  client->httpPostWithin(url("/api/compile").c_str(), "a=1", 500, keep(within), 1, 5000);
  EXPECT_TRUE(await(within)->success) << within->data->clientError;
  EXPECT_EQ(within->data->responseBody.size(), 500u);
  auto over = std::make_shared<Result>();
  client->httpPostWithin(url("/api/compile").c_str(), "a=1", 499, keep(over), 1, 5000);
  EXPECT_FALSE(await(over)->success);
  EXPECT_EQ(over->data->clientError, "the response is larger than the limit of 499 bytes");
  EXPECT_EQ(server.requestCount(), 2u) << "a reply over the cap is not retried";
}

// Each block sets or clears both variables, so the outcome does not depend on the environment in
// which the tests run.
TEST(HttpLimits, defaultsAndSizesFromTheEnvironment) {
  {
    ScopedEnv download("ZRV_HTTP_DOWNLOAD_LIMIT", std::nullopt);
    ScopedEnv reply("ZRV_HTTP_REPLY_LIMIT", std::nullopt);
    const HttpLimits limits = HttpLimits::fromEnvironment();
    EXPECT_EQ(limits.downloadBytes, 512u << 20);
    EXPECT_EQ(limits.replyBytes, 16u << 20);
  }
  {
    ScopedEnv download("ZRV_HTTP_DOWNLOAD_LIMIT", "2G");
    // A text that is no size leaves the default in force, here 16 MiB, and does not disturb the
    // other limit.
    ScopedEnv reply("ZRV_HTTP_REPLY_LIMIT", "lots");
    const HttpLimits limits = HttpLimits::fromEnvironment();
    EXPECT_EQ(limits.downloadBytes, std::uint64_t{2} << 30);
    EXPECT_EQ(limits.replyBytes, 16u << 20);
  }
  // parseSize returns 0 for what it does not accept: a lower-case or two-letter unit, a space, a
  // sign, a unit without a number. 1048577G is 2^50 + 2^30 bytes, which fits in 64 bits but is
  // refused as well. "0" gives the same result, so a limit of zero cannot be told from an
  // unreadable one.
  const struct {
    const char* text;
    std::uint64_t bytes;
  } cases[] = {{"1000", 1000},   {"64K", 65536}, {"3M", 3u << 20}, {"0", 0},   {"", 0},        {"-5", 0},
               {"12k", 0},       {"5 M", 0},     {"1MB", 0},       {"M", 0},   {"99999999999999999999", 0},
               {"1048577G", 0}};
  for (const auto& c : cases) EXPECT_EQ(HttpLimits::parseSize(c.text), c.bytes) << c.text;
}

// An empty text is valid and has no lines. Otherwise the CRLFs are cut off and the rest stays as
// written, including a tab after the colon and spaces inside the value.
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
  // The same server and port under another name. Cookies belong to the host as written in the URL,
  // not to the address it resolves to, so none may be sent here.
  client->httpGet(("http://localhost:" + std::to_string(server.port()) + "/next").c_str(), keep(other), false, 0);
  await(other);

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_FALSE(requests[0].hasHeader("Cookie"));
  // Names in ascending order; the Secure cookie stays off plain HTTP.
  EXPECT_EQ(requests[1].header("Cookie"), "lang=en; session=abc");
  EXPECT_FALSE(requests[2].hasHeader("Cookie"));
  // Asked for a secure connection, the client does hand out the Secure cookie, which proves that
  // it was stored and only held back from the plain request above.
  EXPECT_EQ(client->getCookieHeader("127.0.0.1", true), "lang=en; session=abc; token=s3cret");
}

// A text without "=" is dropped, but one that begins with "=" is kept under an empty name, which
// sorts first. Blanks before a name are skipped, and the later b=3 replaces b=2.
TEST_F(HttpClientTest, cookieTextsWithoutAValueAreIgnored) {
  client->extractCookiesFromResponse(
      "HTTP/1.1 200 OK\r\nSet-Cookie: novalue\r\nSet-Cookie: =empty\r\nSet-Cookie:  b=2;x\r\nSet-Cookie: b=3\r\n\r\n",
      "h");
  EXPECT_EQ(client->getCookieHeader("h"), "=empty; b=3");
  EXPECT_EQ(client->getCookieHeader("other"), "");
}

// A header line ends at CRLF and nowhere else. In the second row the LFs therefore make everything
// one long status line without a cookie; in the last row the text stops before its CRLF, so that
// line does not count. A control character inside a cookie, even a tab, rejects that cookie alone.
TEST_F(HttpClientTest, setCookieHeadersAreReadFromWholeLinesOnly) {
  const struct {
    const char* head;
    const char* cookieHeader;
  } cases[] = {
      // A bare LF does not end a line: the text after it cannot be a header
      // of its own, and the cookie that holds it is refused.
      {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1\nSet-Cookie: evil=2\r\n\r\n", ""},
      {"HTTP/1.1 200 OK\nSet-Cookie: a=1\nX-Evil: 2\r\n\r\n", ""},
      {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nX-Note: x\nSet-Cookie: evil=2\r\n\r\n", "a=1"},
      {"HTTP/1.1 200 OK\r\nSet-Cookie: se\rcure=1\r\n\r\n", ""},
      {"HTTP/1.1 200 OK\r\nSet-Cookie: a=x\ry\r\n\r\n", ""},
      {"HTTP/1.1 200 OK\r\nSet-Cookie: a=x\ty; Path=/\r\n\r\n", ""},
      // Set-Cookie text in another header's value, or on a continuation line.
      {"HTTP/1.1 200 OK\r\nX-Note: Set-Cookie: a=1\r\n\r\n", ""},
      {"HTTP/1.1 200 OK\r\nX-Note: x\r\n Set-Cookie: a=1\r\n\r\n", ""},
      {"HTTP/1.1 200 OK\r\nX-Set-Cookie: a=1\r\nSet-Cookie2: b=1\r\n\r\n", ""},
      // Header names ignore case.
      {"HTTP/2 200\r\nset-cookie: lower=1\r\nSET-COOKIE: upper=2\r\n\r\n", "lower=1; upper=2"},
      {"HTTP/1.1 200 OK\r\nSet-Cookie: cut=1", ""},
  };
  for (const auto& c : cases) {
    // A new client for each row, so that no cookie is carried from one case to the next.
    MyHttpClient fresh("ZrvCookieTest");
    fresh.extractCookiesFromResponse(c.head, "h");
    EXPECT_EQ(fresh.getCookieHeader("h"), c.cookieHeader) << c.head;
  }
}

// Each row starts from keep=1 and s=old. The second response either replaces s or, if already
// ended, deletes it, so s=old must not show up in any row, and keep=1 shows that other cookies are
// left alone. The huge Max-Age and the year 9999 check that values beyond the clock's range mean
// "very late" and do not wrap round into the past.
TEST_F(HttpClientTest, maxAgeAndExpiresEndOrDeleteACookie) {
  const struct {
    const char* setCookie;
    const char* cookieHeader;
  } cases[] = {
      {"Set-Cookie: s=new; Max-Age=0", "keep=1"},
      {"Set-Cookie: s=new; Max-Age=-5", "keep=1"},
      {"Set-Cookie: s=new; Expires=Wed, 21 Oct 2015 07:28:00 GMT", "keep=1"},
      {"Set-Cookie: s=new; expires=Thu, 01 Jan 1970 00:00:00 GMT; Path=/", "keep=1"},
      // Max-Age wins over Expires, whichever comes first.
      {"Set-Cookie: s=new; Max-Age=0; Expires=Wed, 21 Oct 2099 07:28:00 GMT", "keep=1"},
      {"Set-Cookie: s=new; Expires=Wed, 21 Oct 2015 07:28:00 GMT; Max-Age=3600", "keep=1; s=new"},
      {"Set-Cookie: s=new; Expires=Wed, 21 Oct 2099 07:28:00 GMT", "keep=1; s=new"},
      {"Set-Cookie: s=new; Max-Age=99999999999999999999999", "keep=1; s=new"},
      {"Set-Cookie: s=new; Expires=Fri, 31 Dec 9999 23:59:59 GMT", "keep=1; s=new"},
      {"Set-Cookie: s=new; Expires=Mon, 01 Jan 1601 00:00:00 GMT", "keep=1"},
      // Unreadable attributes are ignored, not taken as "already ended".
      {"Set-Cookie: s=new; Max-Age=soon", "keep=1; s=new"},
      {"Set-Cookie: s=new; Max-Age=", "keep=1; s=new"},
      {"Set-Cookie: s=new; Expires=yesterday", "keep=1; s=new"},
  };
  for (const auto& c : cases) {
    MyHttpClient fresh("ZrvCookieTest");
    fresh.extractCookiesFromResponse("HTTP/1.1 200 OK\r\nSet-Cookie: keep=1\r\nSet-Cookie: s=old\r\n\r\n", "h");
    fresh.extractCookiesFromResponse(std::string("HTTP/1.1 200 OK\r\n") + c.setCookie + "\r\n\r\n", "h");
    EXPECT_EQ(fresh.getCookieHeader("h"), c.cookieHeader) << c.setCookie;
  }
}

TEST_F(HttpClientTest, cookiesEndWhenTheClockReachesTheirMaxAgeOrTheirDate) {
  using std::chrono::seconds;
  // Wed, 21 Oct 2015 07:28:00 GMT.
  const std::chrono::system_clock::time_point dated{seconds(1445412480)};
  const auto start = dated - seconds(3600);
  auto now = start;
  // The lambda reads now by reference, so changing the variable moves the client's clock. The
  // clock must be taken back before now goes out of scope.
  client->setCookieClock([&now] { return now; });
  client->extractCookiesFromResponse(
      "HTTP/1.1 200 OK\r\nSet-Cookie: brief=1; Max-Age=60\r\n"
      "Set-Cookie: dated=1; Expires=Wed, 21 Oct 2015 07:28:00 GMT\r\nSet-Cookie: session=1\r\n\r\n",
      "h");
  const struct {
    seconds after;
    const char* cookieHeader;
  } steps[] = {
      {seconds(0), "brief=1; dated=1; session=1"},  {seconds(59), "brief=1; dated=1; session=1"},
      {seconds(60), "dated=1; session=1"},          {seconds(3599), "dated=1; session=1"},
      {seconds(3600), "session=1"},                 {seconds(0), "session=1"},
  };
  // A cookie ends at the very second of its limit: brief is there at 59 s and gone at 60, dated is
  // there at 3599 s and gone at 3600. The last step turns the clock back to the start, and the
  // ended cookies must not return, because they were removed and not merely hidden.
  for (const auto& step : steps) {
    now = start + step.after;
    EXPECT_EQ(client->getCookieHeader("h"), step.cookieHeader) << step.after.count() << " s after";
  }
  // Also drops the reference to the local now. The Max-Age below then counts from the real time,
  // while session=1, which has no end, is still there.
  client->setCookieClock(nullptr);
  client->extractCookiesFromResponse("HTTP/1.1 200 OK\r\nSet-Cookie: fresh=1; Max-Age=3600\r\n\r\n", "h");
  EXPECT_EQ(client->getCookieHeader("h"), "fresh=1; session=1") << "the system clock again";
}

// Names and file names lose their quotes and line breaks, but a text value is sent byte for byte.
// The file without a content type falls back to application/octet-stream, and the empty file still
// makes a complete part.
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
  // Built with the boundary read from the header, so the test also proves that header and body
  // agree. The text value ends in a CRLF of its own, hence two before the next delimiter.
  const std::string expected = "--" + boundary + "\r\n" +
                               "Content-Disposition: form-data; name=\"name\"\r\n\r\nvalue \"kept\"\r\n\r\n" +
                               "--" + boundary + "\r\n" +
                               "Content-Disposition: form-data; name=\"thumb\"; filename=\"t.png\"\r\n" +
                               "Content-Type: application/octet-stream\r\n\r\n" + std::string("\x01\x02\x03") + "\r\n" +
                               "--" + boundary + "\r\n" +
                               "Content-Disposition: form-data; name=\"empty\"; filename=\"e.bin\"\r\n" +
                               "Content-Type: image/png\r\n\r\n\r\n" + "--" + boundary + "--\r\n";
  EXPECT_EQ(requests[0].body, expected);
  // The same fields sent again must get another boundary.
  EXPECT_NE(requests[1].header("Content-Type"), contentType);
  // The file parts' bytes are found in the request's own body afterwards.
  const HttpRequestData& sent = *first->data;
  ASSERT_EQ(sent.fileParts.size(), 2u);
  EXPECT_EQ(sent.requestBody.substr(sent.fileParts[0].first, sent.fileParts[0].second), "\x01\x02\x03");
  EXPECT_EQ(sent.fileParts[1].second, 0u);
  // An empty part still has an offset. No data lies there, so the text goes straight on with the
  // CRLF and the two hyphens of the closing delimiter.
  EXPECT_EQ(sent.requestBody.substr(sent.fileParts[1].first, 4), "\r\n--");
}

// One bad part refuses the whole form, although the text part before it is fine. The callback runs
// inside the call, and the two retries are not used.
TEST_F(HttpClientTest, multipartPartWithALineBreakInItsContentTypeIsRefused) {
  auto result = std::make_shared<Result>();
  client->httpPostMultipart(url("/api/resources.php").c_str(),
                            {MultipartField::text("a", "1"),
                             MultipartField::file("thumb", "t.png", {1}, "image/png\r\nX-Evil: 1")},
                            keep(result), 2);
  ASSERT_EQ(result->calls, 1);
  EXPECT_FALSE(result->data->success);
  EXPECT_EQ(result->data->clientError, "the content type of part \"thumb\" holds a CR, LF or other control character");
  EXPECT_EQ(server.requestCount(), 0u);
}

// The mapping covers POSTs as well: a URL under the prefix is answered with 404 inside the call,
// without a request or a retry, even though the stub server listens at that address.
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
  // Waits until the server has the request, so that the cancel hits a transfer under way and not
  // one still to be sent.
  ASSERT_TRUE(pollUntil([&] { return server.requestCount() == 1; }));
  // Ids that belong to no request must be ignored. Only the third call may end the request, and it
  // does run the callback, once, with status 0.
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
  // Unlike a cancel, destroying the client ends its requests in silence: no callback and none of
  // the three retries, since a callback could reach objects that are gone too. The second client
  // shows that no request is carried over.
  client.reset();
  EXPECT_EQ(result->calls, 0);
  MyHttpClient other("Zorvane3D");
  EXPECT_FALSE(other.hasActiveRequests());
}

class HttpsClientTest : public HttpClientTest {
 protected:
  // setCaBundle is static and so applies to all clients. Without this reset the test authority
  // would stay in force for the tests that run afterwards.
  void TearDown() override { MyHttpClient::setCaBundle(""); }
};

// Three connections, with one thing changed each time: an unknown authority fails, the same server
// passes once the authority is configured, and a certificate from that authority for another host
// name fails again.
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
  // The handshake has to fail before the request goes out, so the server with the wrong name must
  // not have seen it.
  EXPECT_EQ(wrongName.requestCount(), 0u);
}
