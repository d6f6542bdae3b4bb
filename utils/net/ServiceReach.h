#pragma once

#include <string>

namespace Zorvane3D {

struct HttpRequestData;

// How a request that nothing answered is told to the user, in the same
// words wherever it happens (sign-in, templates, publishing, likes, asset
// and update requests): "Could not reach the service at <address>".
namespace ServiceReach {

// Whether nothing answered: no reply at all, or no connection was made and
// the client did not end the request itself. The address is then at fault,
// not what was asked.
bool unanswered(const HttpRequestData* reply);

// "Could not reach the service at <address>".
std::string unreachedSentence(const std::string& address);

// The address a request went to: its URL's scheme and authority
// ("http://127.0.0.1:8080" of "http://127.0.0.1:8080/api/x.php?a=b"); the
// URL itself when it has no scheme.
std::string addressOf(const std::string& url);

// The sentence for `reply` when nothing answered it, naming the address it
// went to; empty when something did (the caller says what came back).
std::string unreachedBy(const HttpRequestData* reply);

// What a failed request reports: the sentence above when nothing answered,
// else "Server returned status " + the status. A null reply has no address:
// "No response from server".
std::string failureOf(const HttpRequestData* reply);

}  // namespace ServiceReach

}  // namespace Zorvane3D
