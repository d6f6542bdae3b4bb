/*
 * Builds the text that goes before a reply's body. head puts the status line first, adds the
 * headers that the response and its persistence call for, and closes with a blank line.
 */
#include "utils/net/HttpReplyText.h"

namespace Zorvane3D::HttpReplyText {

const char* reason(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 418: return "I'm a teapot";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    // The status line stays well formed for a code without an entry, as the number is written
    // separately.
    default: return "Unknown";
  }
}

std::string head(const ZrvLocalHttpServer::Response& response, const Persistence& persistence,
                 const std::string& allow) {
  std::string text = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n";
  // HTTP/1.1 connections stay open by default, so only closing has to be announced.
  if (!persistence.keepAlive) text += "Connection: close\r\n";
  text += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  if (!response.contentType.empty()) text += "Content-Type: " + response.contentType + "\r\n";
  // HTTP requires a 405 to name the methods that are allowed.
  if (response.status == 405) text += "Allow: " + allow + "\r\n";
  if (persistence.keepAlive) {
    // With 5 idle seconds and 99 requests left, this reads "Keep-Alive: timeout=5, max=99".
    text += "Keep-Alive: timeout=" + std::to_string(persistence.idleSeconds) +
            ", max=" + std::to_string(persistence.requestsLeft) + "\r\n";
  }
  // The second CRLF is the blank line that ends the head, so a new header has to be added above
  // this one. The header itself tells browsers to keep to the declared content type.
  text += "X-Content-Type-Options: nosniff\r\n\r\n";
  return text;
}

}  // namespace Zorvane3D::HttpReplyText
