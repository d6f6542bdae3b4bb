#pragma once

#include <cstddef>
#include <string>

namespace Zorvane3D::HttpReplyText {

// How a reply leaves its connection: closed after it, or open for more,
// with the idle time and the number of requests left told to the client.
struct Persistence {
  bool keepAlive = false;
  int idleSeconds = 0;
  int requestsLeft = 0;
};

// The status line and headers of a reply whose body has `bodyBytes` bytes:
// Content-Length, Content-Type (unless empty), Connection or Keep-Alive and
// X-Content-Type-Options, nothing else (no Access-Control header).
std::string head(int status, const std::string& contentType, std::size_t bodyBytes, const Persistence& persistence);

// "OK", "Forbidden"...; "Unknown" for a code without a phrase here.
const char* reason(int status);

}  // namespace Zorvane3D::HttpReplyText
