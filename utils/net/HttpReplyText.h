#pragma once

#include "utils/net/ZrvLocalHttpServer.h"

#include <string>

namespace Zorvane3D::HttpReplyText {

// How a reply leaves its connection: closed after it, or open for more,
// with the idle time and the number of requests left told to the client.
struct Persistence {
  bool keepAlive = false;
  int idleSeconds = 0;
  int requestsLeft = 0;
};

// The status line and headers of `response`: Content-Length (its body's,
// also when the body is not sent, as for HEAD), Content-Type (unless empty),
// for a 405 Allow with `allow` (the methods that are), Connection or
// Keep-Alive and X-Content-Type-Options, nothing else (no Access-Control
// header).
std::string head(const ZrvLocalHttpServer::Response& response, const Persistence& persistence,
                 const std::string& allow);

// "OK", "Forbidden"...; "Unknown" for a code without a phrase here.
const char* reason(int status);

}  // namespace Zorvane3D::HttpReplyText
