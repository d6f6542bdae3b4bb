#include "testing/XvfbScreen.h"

#include "testing/FramesUntil.h"

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace Zorvane3D::Testing {

namespace {

using namespace std::chrono_literals;

bool taken(int number) {
  const std::string n = std::to_string(number);
  return std::filesystem::exists("/tmp/.X11-unix/X" + n) || std::filesystem::exists("/tmp/.X" + n + "-lock");
}

// The server answers a client.
bool answers(const std::string& display) {
  Display* opened = XOpenDisplay(display.c_str());
  if (!opened) return false;
  XCloseDisplay(opened);
  return true;
}

}  // namespace

XvfbScreen::XvfbScreen(int width, int height, const std::filesystem::path& logFolder) {
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // Numbers far above the suite's pool, spread by process so that parallel
  // tests seldom try the same one; a taken number is skipped, a lost race
  // (the server exits) tries the next.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int number = 400 + static_cast<int>((getpid() * 7 + attempt * 37) % 500);
    if (taken(number)) continue;
    const std::string display = ":" + std::to_string(number);
    server = std::make_unique<SpawnedProgram>(
        "/usr/bin/Xvfb", std::vector<std::string>{display, "-screen", "0", screen, "-nolisten", "tcp"},
        std::vector<std::string>{}, logFolder / ("xvfb" + std::to_string(number) + ".err"));
    // A sanitised build starts the server as slowly as the rest.
    const auto end = std::chrono::steady_clock::now() + scaled(20s);
    while (std::chrono::steady_clock::now() < end && server->running()) {
      if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) && answers(display)) {
        name = display;
        return;
      }
      std::this_thread::sleep_for(50ms);
    }
    server.reset();
  }
}

XvfbScreen::~XvfbScreen() {
  if (!server || !server->running()) return;
  kill(server->pid, SIGTERM);
  server->waitExit(5s);
}

}  // namespace Zorvane3D::Testing
