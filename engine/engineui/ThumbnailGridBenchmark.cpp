// A thumbnail grid of 1,000 server items paged through, one page every five
// frames at 60 frames a second, with pictures from a loopback stand-in; then
// the open-project dialog's `show` over 1,000 local projects. Prints the
// grid's render cost, the picture requests, the peak in flight, the textures
// alive and `show`'s time. Needs an X display (Xvfb will do).
// Usage: ZrvThumbnailGridBenchmark
#include "engine/core/WindowedBenchmark.h"
#include "engine/engineui/AuthenticationFlowManager.h"
#include "engine/engineui/OpenResourceDialog.h"
#include "engine/engineui/ThumbnailGrid.h"
#include "testing/StubHttpServer.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/account/ResourceLoader.h"
#include "utils/net/MyHttpClient.h"
#include "utils/storage/LocalStorage.h"

#include <OgreImGuiOverlay.h>
#include <OgreImage.h>
#include <OgreRoot.h>
#include <OgreTextureManager.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Zorvane3D;
using namespace std::chrono_literals;

namespace {

constexpr int kItems = 1000;

// The PNG is encoded in memory at 64 x 36, the same 16:9 shape as the default 160 x 90 cell. The
// one string serves both as the body of each reply and as the thumbnail file of each local
// project.
std::string picture() {
  Ogre::Image image(Ogre::PF_BYTE_RGBA, 64, 36);
  for (int y = 0; y < 36; ++y) {
    for (int x = 0; x < 64; ++x) image.setColourAt(Ogre::ColourValue(0.2f, 0.6f, 0.9f), x, y, 0);
  }
  return image.encode("png")->getAsString();
}

int texturesWithPrefix(const std::string& prefix) {
  int count = 0;
  for (auto it = Ogre::TextureManager::getSingleton().getResourceIterator(); it.hasMoreElements(); it.moveNext()) {
    // `rfind(prefix, 0)` can match only at position 0, so the comparison adds 1 for a name that
    // begins with the prefix and 0 for one that merely contains it.
    count += it.peekNextValue()->getName().rfind(prefix, 0) == 0;
  }
  return count;
}

}  // namespace

int main() {
  Benchmark::WindowedEngine window;
  if (!window.open(1280, 720)) return 1;
  Zorvane3DEngine& engine = window.get();
  // One whole frame runs before anything is timed, so what the engine does on its first frame
  // stays out of the figures.
  engine.getRoot()->renderOneFrame();
  const std::shared_ptr<MyHttpClient> client = engine.getHttpClient();

  Testing::StubHttpServer server;
  const std::string body = picture();
  server.setHandler([&body](const Testing::StubRequest&) {
    Testing::StubReply reply = Testing::StubReply::text(200, body);
    // The delay is longer than the 16 ms sleep between frames, so downloads overlap frames and the
    // in-flight count has a chance to build up.
    reply.delay = 20ms;
    return reply;
  });
  std::vector<ThumbnailItem> items;
  for (int i = 0; i < kItems; ++i) {
    const std::string id = "p" + std::to_string(i);
    // Each item has a path of its own, which lets the distinct paths be compared with the request
    // count later. With no texture and no file path, the address is the cell's only source.
    items.push_back({id, "Project " + id, server.baseUrl() + "/t/" + id + ".png", nullptr, ""});
  }

  ThumbnailGrid grid(client);
  grid.setItems(items);
  double renderMillis = 0.0;
  double worstMillis = 0.0;
  int frames = 0;
  int peak = 0;
  float scroll = 0.0f;
  bool atEnd = false;
  // `atEnd` turns true on the frame that scrolls past the end, and the test for a multiple of 5
  // then gives that last page its five frames as well. Open requests keep the loop going; 5000
  // frames is the ceiling if they never finish.
  for (int frame = 0; frame < 5000 && !(atEnd && grid.requestsInFlight() == 0 && frame % 5 == 0); ++frame) {
    // Replies are handled before the timer starts, so their cost is not part of the render figure.
    client->pollEvents(0);
    Ogre::ImGuiOverlay::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1000, 700));
    ImGui::Begin("grid", nullptr, ImGuiWindowFlags_NoDecoration);
    // A page every five frames, as a fling does.
    if (frame % 5 == 0 && frame > 0) scroll += 700.0f;
    ImGui::SetScrollY(scroll);
    const auto start = std::chrono::steady_clock::now();
    grid.render(ImGui::GetContentRegionAvail().x, ImGui::GetContentRegionAvail().y);
    const double millis = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // ImGui takes the scroll range from content measured in an earlier frame, so frame 0 cannot
    // tell where the end is.
    atEnd = scroll > ImGui::GetScrollMaxY() && frame > 0;
    ImGui::End();
    // The frame is ended without being rendered: the figure covers submitting the cells, not
    // drawing them.
    ImGui::EndFrame();
    renderMillis += millis;
    worstMillis = std::max(worstMillis, millis);
    ++frames;
    peak = std::max(peak, grid.requestsInFlight());
    std::this_thread::sleep_for(16ms);
  }
  std::set<std::string> paths;
  // The set folds repeated paths together, so the request count exceeds its size as soon as one
  // picture is fetched twice.
  for (const auto& request : server.requests()) paths.insert(request.path);
  const std::size_t requests = server.requestCount();
  std::cout << "grid of " << kItems << " server items paged through in " << frames << " frames: render "
            << renderMillis / frames << " ms a frame (worst " << worstMillis << " ms), " << requests
            << " picture requests for " << paths.size() << " pictures, peak in flight " << peak << ", textures alive "
            << texturesWithPrefix(grid.getTexturePrefix()) << "\n";

  // 1,000 local projects, each with its picture.
  const std::filesystem::path projects = LocalStorage::getProjectsPath();
  for (int i = 0; i < kItems; ++i) {
    const auto folder = projects / ("Local " + std::to_string(i));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "src.xml") << "<game/>";
    std::ofstream(folder / "thumbnail.jpg", std::ios::binary) << body;
  }
  // The loader and the flow are built on the account, and locals are destroyed in reverse order,
  // so this order keeps it alive longer than both.
  AuthenticationManager account;
  ResourceLoader loader(account);
  AuthenticationFlowManager flow(account);
  double showMillis = 0.0;
  {
    OpenResourceDialog dialog("openResourceDialog", loader, account, flow);
    dialog.init();
    const auto start = std::chrono::steady_clock::now();
    dialog.show("project");
    showMillis = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::cout << "show over " << dialog.getLocalProjects().size() << " local projects: " << showMillis << " ms\n";
  }
  // The average frame is judged, while the worst one is only printed. Exit code 2 means a bar was
  // missed, 1 that no window opened.
  const bool met = renderMillis / frames < 1.0 && peak <= ThumbnailGrid::kMaxInFlight && requests == paths.size() &&
                   showMillis < 100.0;
  std::cout << (met ? "bars met\n" : "bars NOT met\n");
  return met ? 0 : 2;
}
