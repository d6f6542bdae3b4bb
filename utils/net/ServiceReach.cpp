/*
 * Turns the outcome of a request into text for the user: failureOf() picks the case and takes the
 * unreached sentence from unreachedBy().
 */
#include "utils/net/ServiceReach.h"

#include "utils/net/HttpRequestData.h"

namespace Zorvane3D::ServiceReach {

bool unanswered(const HttpRequestData* reply) {
  return !reply || (reply->statusCode == 0 && !reply->connectReceived && reply->clientError.empty());
}

std::string unreachedSentence(const std::string& address) { return "Could not reach the service at " + address; }

std::string addressOf(const std::string& url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  // Starting at scheme + 3 skips the slashes of "://". With no delimiter, end is npos and substr()
  // takes the whole URL.
  const std::size_t end = url.find_first_of("/?#", scheme + 3);
  return url.substr(0, end);
}

std::string unreachedBy(const HttpRequestData* reply) {
  // unanswered() is also true for null, so null is tested apart before reply->url is read.
  if (!reply || !unanswered(reply)) return "";
  return unreachedSentence(addressOf(reply->url));
}

std::string failureOf(const HttpRequestData* reply) {
  if (!reply) return "No response from server";
  if (unanswered(reply)) return unreachedBy(reply);
  return "Server returned status " + std::to_string(reply->statusCode);
}

}  // namespace Zorvane3D::ServiceReach
