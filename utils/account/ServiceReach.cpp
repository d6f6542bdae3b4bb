#include "utils/account/ServiceReach.h"

#include "utils/net/HttpRequestData.h"

namespace Zorvane3D::ServiceReach {

bool unanswered(const HttpRequestData* reply) {
  return !reply || (reply->statusCode == 0 && !reply->connectReceived && reply->clientError.empty());
}

std::string unreachedSentence(const std::string& address) { return "Could not reach the service at " + address; }

}  // namespace Zorvane3D::ServiceReach
