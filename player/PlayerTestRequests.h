#pragma once

// What the player tests share: the game they play (a red cube before the
// start camera on a background of its own, with no floor, so the lower part
// of the view shows only the background when the editor's grid is off), and
// what they read back from the stand-in service: the game package's
// downloads and the bodies of the resource requests.
#include "testing/StubHttpServer.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

inline constexpr const char* kPlayerTestGame = R"(<?xml version="1.0" encoding="utf-8"?>
<Quillmoor3D name="Player game">
  <Setup backgroundColor="#336699"/>
  <Level name="Start">
    <Material name="red" color="0xff0000"/>
    <DirectionalLight name="sun" rotationX="60" rotationY="20" effectAllMaterials="1"/>
    <Cube name="box" x="0" y="100" z="0" width="100" height="100" depth="100" texture="red"/>
  </Level>
</Quillmoor3D>)";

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
