/*
 * Compares the URL text helpers and the Base64 pair with literal results, then runs both through
 * round trips over pseudo-random bytes. The literal cases pin the edges: malformed escapes,
 * embedded zero bytes, empty input and look-alike hosts. The round trips cover byte mixes nobody
 * would list by hand. The tests share no state, and the generators have fixed seeds, so a failing
 * round comes back on the next run.
 */
#include "utils/net/Base64.h"
#include "utils/net/UrlUtils.h"

#include <gtest/gtest.h>

#include <random>

using namespace Zorvane3D;

TEST(UrlUtils, encodeKeepsOnlyUnreservedCharacters) {
  EXPECT_EQ(UrlUtils::urlEncode("aZ09-._~"), "aZ09-._~");
  EXPECT_EQ(UrlUtils::urlEncode(" "), "%20");
  EXPECT_EQ(UrlUtils::urlEncode("+"), "%2B");
  EXPECT_EQ(UrlUtils::urlEncode("\xE9"), "%E9");
  // The explicit length of 3 keeps the zero byte; from the bare literal the string would end after
  // "a".
  EXPECT_EQ(UrlUtils::urlEncode(std::string("a\0b", 3)), "a%00b");
}

TEST(UrlUtils, plainSchemesReachOnlyLoopbackHosts) {
  const std::pair<const char*, bool> cases[] = {
      {"https://api.example.com/v1", true},
      {"https://api.example.com:8443", true},
      {"http://127.0.0.1:8080/v1", true},
      {"http://localhost/v1", true},
      {"http://[::1]:9000/v1", true},
      {"http://api.example.com/v1", false},
      {"http://127.1:8080/v1", false},
      {"http://localhost.example.com/v1", false},
      {"http://127.0.0.1@example.com/v1", false},
      {"https://user@example.com/v1", false},
      {"https:///v1", false},
      {"ftp://127.0.0.1/v1", false},
      {"", false},
  };
  for (const auto& [url, safe] : cases) EXPECT_EQ(UrlUtils::isSafeBaseUrl(url, "https://", "http://"), safe) << url;
}

TEST(UrlUtils, decodeHandlesPlusCaseAndMalformedEscapes) {
  const std::pair<std::string, std::string> cases[] = {
      {"%2b%2B", "++"}, {"a+b", "a b"}, {"%zz", "%zz"}, {"x%4", "x%4"}, {"%", "%"}, {"%00", std::string(1, '\0')},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(UrlUtils::urlDecode(input), expected) << input;
}

TEST(UrlUtils, pathEncodingKeepsSlashesAndEncodesWhatWouldBreakThePath) {
  EXPECT_EQ(UrlUtils::pathEncode("trees/my tree+1.png"), "trees/my%20tree+1.png");
  EXPECT_EQ(UrlUtils::pathEncode("a%b?c#d"), "a%25b%3Fc%23d");
  EXPECT_EQ(UrlUtils::pathEncode("\xC3\xA9\x7F\t"), "%C3%A9%7F%09");
  // The lower-case "%2e" becomes ".", while "+" and the malformed "%zz" come out unchanged.
  EXPECT_EQ(UrlUtils::pathDecode("my%20tree+1%2epng%zz"), "my tree+1.png%zz");
}

TEST(UrlUtils, decodeInvertsEncodeForRandomBytes) {
  std::mt19937 random(7);
  for (int round = 0; round < 500; ++round) {
    std::string bytes(random() % 64, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    EXPECT_EQ(UrlUtils::urlDecode(UrlUtils::urlEncode(bytes)), bytes);
    // Each encoder needs its own decoder: pathEncode leaves "+" as it is, and urlDecode would turn
    // that into a space.
    EXPECT_EQ(UrlUtils::pathDecode(UrlUtils::pathEncode(bytes)), bytes);
  }
}

TEST(UrlUtils, parseQuerySplitsWithoutDecoding) {
  using Map = std::unordered_map<std::string, std::string>;
  EXPECT_EQ(UrlUtils::parseQuery("a=1&b=2&a=3"), (Map{{"a", "3"}, {"b", "2"}}));
  EXPECT_EQ(UrlUtils::parseQuery("flag&x="), (Map{{"flag", ""}, {"x", ""}}));
  // The split is at the first "=", so later ones belong to the value.
  EXPECT_EQ(UrlUtils::parseQuery("k=a=b"), (Map{{"k", "a=b"}}));
  EXPECT_EQ(UrlUtils::parseQuery(""), Map{});
  // Empty pieces between "&" signs add no entry, whereas "=v" below does add one, under the empty
  // key.
  EXPECT_EQ(UrlUtils::parseQuery("&&%41=1&"), (Map{{"%41", "1"}}));
  EXPECT_EQ(UrlUtils::parseQuery("=v"), (Map{{"", "v"}}));
}

TEST(UrlUtils, fileUrlForPath) {
  // A drive path has no leading slash, so a third one is put in; "/home/..." brings its own.
  EXPECT_EQ(UrlUtils::fileUrlForPath("C:\\Users\\A B\\Assets"), "file:///C:/Users/A%20B/Assets");
  EXPECT_EQ(UrlUtils::fileUrlForPath("/home/a/x#1.png"), "file:///home/a/x%231.png");
  EXPECT_EQ(UrlUtils::fileUrlForPath(""), "file:///");
}

TEST(UrlUtils, openUrlRefusesTheEmptyUrl) { EXPECT_FALSE(UrlUtils::openUrl("")); }

TEST(Base64, encodedLengthsAndPadding) {
  const unsigned char bytes[] = {'M', 'a', 'n'};
  EXPECT_EQ(base64_encode(bytes, 0), "");
  // One byte is 8 bits, which fill two characters: 0x4D gives 010011 and 01 padded to 010000, or
  // "T" and "Q". Two "=" make up the group of four.
  EXPECT_EQ(base64_encode(bytes, 1), "TQ==");
  EXPECT_EQ(base64_encode(bytes, 2), "TWE=");
  EXPECT_EQ(base64_encode(bytes, 3), "TWFu");
}

TEST(Base64, decodeStopsAtTheFirstCharacterOutsideTheAlphabet) {
  auto text = [](const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); };
  EXPECT_EQ(text(base64_decode("TWFu")), "Man");
  EXPECT_EQ(text(base64_decode("TWE=")), "Ma");
  EXPECT_EQ(text(base64_decode("TWFuTWFu\nTWFu")), "ManMan");
  // Three characters carry 18 bits: two whole bytes come out and the last 2 bits are dropped. The
  // lone "T" in the next case carries 6 bits, too few for a byte.
  EXPECT_EQ(text(base64_decode("TWF")), "Ma");
  EXPECT_EQ(text(base64_decode("TWFuT")), "Man");
}

TEST(Base64, roundTripsRandomBytes) {
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    std::vector<unsigned char> bytes(random() % 100);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    EXPECT_EQ(base64_decode(base64_encode(bytes.data(), static_cast<std::uint32_t>(bytes.size()))), bytes);
  }
}
