// HTTP response heads as the HTTP client reads them: the Set-Cookie lines
// go into its cookie jar and come back as the Cookie header of its next
// request; header lines the client sends are checked by HttpHeaderLines.
#include "tools/fuzz/FuzzRegistry.h"
#include "tools/fuzz/QuietOgre.h"
#include "utils/net/HttpHeaderLines.h"
#include "utils/net/MyHttpClient.h"

#include <algorithm>
#include <strings.h>

namespace Zorvane3D::Fuzz {

namespace {

constexpr const char* kHost = "example.test";

// A header value must stay on its line: a server's cookie must not add
// lines to the client's next request.
bool isOneLineValue(const std::string& value) {
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\r' || byte == '\n' || byte == '\0') return false;
  }
  return true;
}

// The head's Set-Cookie lines: whole CRLF-ended lines whose name, in any
// case, is Set-Cookie.
std::vector<std::string> setCookieLines(const std::string& head) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (auto end = head.find("\r\n"); end != std::string::npos; end = head.find("\r\n", start)) {
    const std::string line = head.substr(start, end - start);
    start = end + 2;
    if (line.size() >= 11 && ::strncasecmp(line.c_str(), "set-cookie:", 11) == 0) lines.push_back(line);
  }
  return lines;
}

// Every cookie sent back came from one Set-Cookie line of the head.
void checkCookiesCameFromSetCookieLines(const std::string& cookies, const std::string& head) {
  const auto lines = setCookieLines(head);
  std::size_t start = 0;
  while (start < cookies.size()) {
    auto end = cookies.find("; ", start);
    if (end == std::string::npos) end = cookies.size();
    const std::string cookie = cookies.substr(start, end - start);
    start = end + 2;
    const auto equals = cookie.find('=');
    const std::string name = cookie.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : cookie.substr(equals + 1);
    const bool found = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(name) != std::string::npos && line.find(value) != std::string::npos;
    });
    if (!found) throw FuzzFailure("a cookie that no Set-Cookie line set: " + cookie);
  }
}

class HttpHeadersTarget final : public FuzzTarget {
 public:
  void run(std::string_view input) override {
    const std::string head(input);
    // A new client per input: the jar starts empty.
    MyHttpClient client("ZrvFuzz");
    client.extractCookiesFromResponse(head, kHost);
    for (const bool overTls : {true, false}) {
      const std::string cookies = client.getCookieHeader(kHost, overTls);
      if (!isOneLineValue(cookies)) throw FuzzFailure("the Cookie header breaks its line: " + cookies);
      checkCookiesCameFromSetCookieLines(cookies, head);
    }

    std::vector<std::string> lines;
    if (HttpHeaderLines::split(head, lines)) {
      std::string joined;
      for (const auto& line : lines) {
        if (!isOneLineValue(line)) throw FuzzFailure("an accepted header line holds a line break");
        joined += line + "\r\n";
      }
      if (joined != head) throw FuzzFailure("the accepted lines do not make up the text");
    }
  }

 private:
  // The client registers with OGRE's resource groups.
  QuietOgre ogre;
};

}  // namespace

FuzzTargetInfo httpHeadersTarget() {
  return {"http-headers",
          {"HTTP/1.1 200 OK\r\n", "HTTP/1.1 100 Continue\r\n\r\n", "Set-Cookie:", "Set-Cookie: ", "set-cookie: ",
           "Content-Length: ", "Content-Type: text/html\r\n", "Location: ", "; Secure", "; HttpOnly", "; Path=/",
           "; Domain=example.test", "; Expires=Wed, 21 Oct 2015 07:28:00 GMT", "; Max-Age=0", "; Max-Age=", "X-Note: ", "=", ";", "\r\n", "\n", "\r", "\t",
           "\r\n\r\n", "session=", "Cookie: "},
          [] { return std::make_unique<HttpHeadersTarget>(); }};
}

}  // namespace Zorvane3D::Fuzz
