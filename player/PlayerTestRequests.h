#pragma once

// What the player tests read back from the stand-in service: the game
// package's downloads and the bodies of the resource requests.
#include "testing/StubHttpServer.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

inline constexpr const char* kPlayerPackagePath = "/editor/data/abc/xyz42/bin64.dat";
inline constexpr const char* kPlayerResources = "/api/resources.php";

// The bodies of the resource POSTs with `action`, from the `from`th request
// on, in order (the compile requests and the control bar's share the path).
inline std::vector<std::string> resourceBodies(const StubHttpServer& server, const std::string& action,
                                               std::size_t from = 0) {
  std::vector<std::string> bodies;
  const std::vector<StubRequest> requests = server.requests();
  for (std::size_t i = from; i < requests.size(); ++i) {
    if (requests[i].method == "POST" && requests[i].path == kPlayerResources &&
        requests[i].body.rfind("action=" + action + "&", 0) == 0) {
      bodies.push_back(requests[i].body);
    }
  }
  return bodies;
}

// How often the game package was downloaded.
inline std::size_t packageDownloads(const StubHttpServer& server) {
  std::size_t count = 0;
  for (const StubRequest& request : server.requests()) {
    count += request.method == "GET" && request.path == kPlayerPackagePath;
  }
  return count;
}

}  // namespace Zorvane3D::Testing
