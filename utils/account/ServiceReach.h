#pragma once

#include <string>

namespace Zorvane3D {

struct HttpRequestData;

// How a request that nothing answered is told to the user, in the same
// words wherever it happens (sign-in, new-project templates).
namespace ServiceReach {

// Whether nothing answered: no reply at all, or no connection was made and
// the client did not end the request itself. The address is then at fault,
// not what was asked.
bool unanswered(const HttpRequestData* reply);

// "Could not reach the service at <address>".
std::string unreachedSentence(const std::string& address);

}  // namespace ServiceReach

}  // namespace Zorvane3D
