#pragma once

#include <string>
#include <unordered_map>

namespace Zorvane3D {

// Byte-wise URL text helpers shared by the service clients and the programs.
class UrlUtils {
 public:
  UrlUtils() = delete;

  // Percent-encodes every byte but ASCII letters, digits and "-._~".
  static std::string urlEncode(const std::string& text);
  // Decodes "%XX" (either case) and '+' as a space; a malformed '%' stays.
  static std::string urlDecode(const std::string& text);
  // For the path of a URL: percent-encodes the bytes that cannot stand in it
  // as they are (control bytes, blanks, bytes above 0x7E) and those that
  // would change what the server reads ("%", "?", "#"); "/" stays.
  static std::string pathEncode(const std::string& path);
  // Decodes "%XX" only: '+' is itself in a path; a malformed '%' stays.
  static std::string pathDecode(const std::string& path);
  // Splits "a=1&b=2"; nothing is decoded, the last repeated key wins.
  static std::unordered_map<std::string, std::string> parseQuery(const std::string& query);
  // True when `url` starts with `secureScheme`, or with `plainScheme` and
  // names a loopback host (127.0.0.1, localhost, [::1]) so nothing it is
  // sent goes over the wire in the clear; in both cases its authority (up
  // to the first "/", "?" or "#") must be a non-empty host name or address
  // with an optional port: no user part that could name another host.
  static bool isSafeBaseUrl(const std::string& url, const char* secureScheme, const char* plainScheme);
  // "file://" URL of a local path, backslashes turned into slashes.
  static std::string fileUrlForPath(const std::string& path);
  // Hands the URL to the desktop's default handler (DesktopOpening) and
  // does not wait for it; false when the handler cannot be started. Whoever
  // must know whether the desktop opened it watches a DesktopOpening.
  static bool openUrl(const std::string& url);
};

}  // namespace Zorvane3D
