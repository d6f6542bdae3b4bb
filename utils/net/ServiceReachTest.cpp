/*
 * Checks how an address is cut from a URL, and how status, connection flag and client error
 * together choose the failure text.
 */
#include "utils/net/ServiceReach.h"

#include "utils/net/HttpRequestData.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

TEST(ServiceReachTest, theAddressIsTheUrlsSchemeAndAuthority) {
  // A query or fragment may follow the host with no slash between, so "?" and "#" must end the
  // address as "/" does.
  const std::pair<const char*, const char*> cases[] = {
      {"http://127.0.0.1:8080/api/resources.php?a=b", "http://127.0.0.1:8080"},
      {"https://www.zorvane3d.com", "https://www.zorvane3d.com"},
      {"https://host.example?x=1", "https://host.example"},
      {"https://host.example#part", "https://host.example"},
      {"not a url", "not a url"},
      {"", ""},
  };
  for (const auto& [url, address] : cases) EXPECT_EQ(ServiceReach::addressOf(url), address) << url;
}

TEST(ServiceReachTest, onlyARequestNothingAnsweredIsToldAsUnreached) {
  struct Case {
    const char* name;
    int status;
    bool connected;
    const char* clientError;
    std::string failure;
  };
  const std::string unreached = "Could not reach the service at http://127.0.0.1:9";
  // The first three cases all have status 0. Only the one with neither a connection nor a client
  // error counts as unreached.
  const Case cases[] = {
      {"refused or timed out connecting", 0, false, "", unreached},
      {"connected, then closed", 0, true, "", "Server returned status 0"},
      {"ended by the client", 0, false, "the response is larger than the limit", "Server returned status 0"},
      {"answered 404", 404, true, "", "Server returned status 404"},
      {"answered 500", 500, true, "", "Server returned status 500"},
  };
  for (const Case& c : cases) {
    HttpRequestData reply;
    reply.url = "http://127.0.0.1:9/api/resources.php";
    reply.statusCode = c.status;
    reply.connectReceived = c.connected;
    reply.clientError = c.clientError;
    EXPECT_EQ(ServiceReach::failureOf(&reply), c.failure) << c.name;
    // Ties the two functions together: unreachedBy() is empty exactly when failureOf() gives
    // another text, as for 404.
    EXPECT_EQ(ServiceReach::unreachedBy(&reply).empty(), c.failure != unreached) << c.name;
  }
  EXPECT_EQ(ServiceReach::failureOf(nullptr), "No response from server");
  EXPECT_EQ(ServiceReach::unreachedBy(nullptr), "");
}
