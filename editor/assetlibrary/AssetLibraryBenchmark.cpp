// The asset library's body over a public list of 10,000 textures whose
// thumbnails come from a loopback stand-in of the asset service, drawn at 60
// frames a second while the grid scrolls a page every ten frames. Prints the
// thumbnail requests started in the first frame with the list shown, the
// mean and worst ms a frame of the body, the thumbnail requests in all, and
// the ms a frame with a search narrowing the list. Needs an X display (Xvfb
// will do).
// Usage: ZrvAssetLibraryBenchmark [frames]
#include "editor/assetlibrary/AssetCatalog.h"
#include "editor/assetlibrary/AssetLibraryPanel.h"
#include "engine/core/WindowedBenchmark.h"
#include "testing/StubHttpServer.h"
#include "utils/account/AccountTestFixture.h"
#include "utils/net/MyHttpClient.h"

#include <OgreImGuiOverlay.h>
#include <OgreImage.h>
#include <OgreRenderTargetListener.h>
#include <OgreRoot.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

using namespace Zorvane3D;
using namespace std::chrono_literals;

namespace {

constexpr int kNames = 10000;

std::string thumbnailPicture() {
  Ogre::Image image(Ogre::PF_BYTE_RGBA, 64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) image.setColourAt(Ogre::ColourValue(0.3f, 0.7f, 0.4f), x, y, 0);
  }
  return image.encode("png")->getAsString();
}

std::string listReply() {
  std::string body = R"({"textures":[)";
  for (int i = 0; i < kNames; ++i) body += (i ? ",\"" : "\"") + ("texture_" + std::to_string(i) + ".png") + "\"";
  return body + "]}";
}

std::size_t thumbnailRequests(const Testing::StubHttpServer& server) {
  std::size_t count = 0;
  for (const auto& request : server.requests()) count += request.path.find("/thumbs/") != std::string::npos;
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  const int frameCount = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
  Benchmark::WindowedEngine window;
  if (!window.open(1280, 720)) return 1;
  Zorvane3DEngine& engine = window.get();
  engine.getRoot()->renderOneFrame();
  const std::shared_ptr<MyHttpClient> client = engine.getHttpClient();

  Testing::StubHttpServer server;
  Testing::ServiceAt service(server.baseUrl());
  const std::string picture = thumbnailPicture();
  const std::string list = listReply();
  server.setHandler([&](const Testing::StubRequest& request) {
    if (request.method == "POST") {
      return Testing::StubReply::text(200, request.body.rfind("action=getTextures", 0) == 0 ? list : "{}");
    }
    Testing::StubReply reply = Testing::StubReply::text(200, picture);
    reply.delay = 10ms;
    return reply;
  });

  auto panel = std::make_shared<AssetLibraryPanel>("assetLibraryPanel");
  panel->init();
  for (int i = 0; i < 500 && !panel->catalog(AssetLibraryPanel::Textures).listLoaded; ++i) client->pollEvents(10);
  const Ogre::RenderTargetViewportEvent event(nullptr);
  const auto drawFrame = [&](float scroll) {
    client->pollEvents(0);
    Ogre::ImGuiOverlay::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1000, 700));
    ImGui::Begin("Library", nullptr, ImGuiWindowFlags_NoDecoration);
    const auto start = std::chrono::steady_clock::now();
    panel->drawContent();
    const double millis = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ImGui::End();
    if (ImGuiWindow* grid = ImGui::FindWindowByName("Library")) {
      for (ImGuiWindow* child : grid->DC.ChildWindows) child->Scroll.y = child->ScrollTarget.y = scroll;
    }
    panel->draw(event);
    ImGui::EndFrame();
    return millis;
  };

  AssetCatalog& textures = panel->catalog(AssetLibraryPanel::Textures);
  const double first = drawFrame(0.0f);
  const std::size_t firstFrameThumbnails = textures.requestedThumbnails.size();

  double total = 0.0;
  double worst = 0.0;
  float scroll = 0.0f;
  for (int frame = 1; frame < frameCount; ++frame) {
    if (frame % 10 == 0) scroll += 600.0f;
    const double millis = drawFrame(scroll);
    total += millis;
    worst = std::max(worst, millis);
    std::this_thread::sleep_for(16ms);
  }
  std::cout << "asset library body over " << kNames << " public textures: first frame " << first << " ms, "
            << firstFrameThumbnails << " thumbnail requests started by it; " << frameCount - 1 << " frames scrolling a page every "
            << "10: " << total / (frameCount - 1) << " ms a frame (worst " << worst << " ms), "
            << textures.requestedThumbnails.size() << " thumbnails requested, " << thumbnailRequests(server)
            << " served\n";

  // The same list narrowed every frame by a search matching 1,111 names.
  std::snprintf(panel->searchBuffer, sizeof(panel->searchBuffer), "%s", "_1");
  double searched = 0.0;
  for (int frame = 0; frame < 100; ++frame) searched += drawFrame(0.0f);
  std::cout << "with the search \"_1\": " << searched / 100 << " ms a frame\n";
  panel.reset();
  return 0;
}
