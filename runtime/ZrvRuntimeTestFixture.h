#pragma once

#include "engine/core/WindowedEngineFixture.h"
#include "engine/engineui/Loader.h"
#include "runtime/GamePackageTestKit.h"
#include "engine/scene/ZrvBase3D.h"
#include "runtime/ZrvRuntime.h"
#include "testing/GlTestWindow.h"
#include "testing/StubHttpServer.h"
#include "utils/account/AccountTestFixture.h"
#include "utils/net/MyHttpClient.h"

#include <OgreCamera.h>
#include <OgreFrameListener.h>
#include <OgreRenderWindow.h>
#include <OgreSceneNode.h>
#include <lua.hpp>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>

namespace Zorvane3D::Testing {

// The runtime as a player makes it, with every hook counted.
class RecordingRuntime : public ZrvRuntime {
 public:
  RecordingRuntime() : ZrvRuntime("Zorvane3D") {}
  void onGameLoaded() override {
    ++loaded;
    ZrvRuntime::onGameLoaded();
  }
  void onLoadFailed(const std::string& stage, const std::string& message) override {
    failures.push_back(stage + ": " + message);
    ZrvRuntime::onLoadFailed(stage, message);
  }
  void onVersionMismatch(std::int32_t packageVersion) override {
    mismatches.push_back(packageVersion);
    ZrvRuntime::onVersionMismatch(packageVersion);
  }
  // As a host without networking.
  void dropHttpClient() { httpClient.reset(); }
  int loaded = 0;
  std::vector<std::string> failures;
  std::vector<std::int32_t> mismatches;
};

// A runtime (or a program's runtime) in a window under Xvfb whose service
// is a loopback stand-in.
template <class Runtime>
class RuntimeTestOf : public WindowedEngineTestOf<Runtime> {
 protected:
  void SetUp() override {
    // Before set-up: the engine's asset paths take the service's address.
    service = std::make_unique<ServiceAt>(server.baseUrl());
    WindowedEngineTestOf<Runtime>::SetUp();
    if (this->HasFatalFailure()) return;
    server.setHandler([this](const StubRequest& request) {
      std::lock_guard lock(routesMutex);
      const auto found = routes.find(request.path);
      return found == routes.end() ? StubReply::text(404, "") : found->second;
    });
  }
  void TearDown() override {
    WindowedEngineTestOf<Runtime>::TearDown();
    service.reset();
  }

  // One frame as the player's loop runs it, with the loader's progress
  // recorded while it shows.
  void frame() {
    this->engine->frameRenderingQueued(Ogre::FrameEvent{0.0f, 1.0f / 60.0f});
    this->engine->getRoot()->renderOneFrame();
    if (this->engine->getLoader() && this->engine->getLoader()->isVisible()) {
      progress.push_back(this->engine->getLoader()->getTargetProgress());
    }
  }
  // Frames until `done` holds or 20 s pass; true when it held.
  template <class Done>
  bool frameUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) frame();
    return done();
  }
  bool loadFinished() { return !this->engine->isLoading(); }
  // The pixel where the named object's centre is drawn.
  Ogre::ColourValue colourAtCentreOf(const std::string& name) {
    ZrvBase3D* object = this->engine->getModelByName(name);
    if (!object || !object->getNode()) {
      ADD_FAILURE() << "no object " << name;
      return Ogre::ColourValue::ZERO;
    }
    const Ogre::Camera& camera = *this->engine->getCamera();
    const Ogre::Vector3 clip =
        camera.getProjectionMatrix() * (camera.getViewMatrix() * object->getNode()->_getDerivedPosition());
    if (std::fabs(clip.x) > 1 || std::fabs(clip.y) > 1 || std::fabs(clip.z) > 1) {
      ADD_FAILURE() << name << " is not in view";
      return Ogre::ColourValue::ZERO;
    }
    Ogre::RenderWindow& window = *this->engine->getWindow();
    const auto x = static_cast<unsigned>(std::lround((clip.x * 0.5f + 0.5f) * (window.getWidth() - 1)));
    const auto y = static_cast<unsigned>(std::lround((0.5f - clip.y * 0.5f) * (window.getHeight() - 1)));
    return GlTestWindow::pixelOf(window, x, y);
  }

  // The package of a game document as the export makes it.
  std::string compiledPackage(const std::string& gameXml) {
    try {
      return compiledGamePackage(gameXml, ZRV_TEST_MEDIA_DIR, work.path());
    } catch (const std::exception& error) {
      ADD_FAILURE() << error.what();
      return {};
    }
  }
  static std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }
  // From now on the stand-in answers GETs of `path` with `reply`.
  void serve(const std::string& path, StubReply reply) {
    std::lock_guard lock(routesMutex);
    routes[path] = std::move(reply);
  }
  // Serves `package` for the id 03abcxyz42.
  void servePackage(const std::string& package) {
    serve("/editor/data/abc/xyz42/bin64.dat", StubReply::text(200, package));
  }
  void loadPid(const std::string& pid) {
    this->engine->setGamePid(pid);
    this->engine->loadGameByPid();
  }
  std::string lua(const std::string& expression) {
    lua_State* L = this->engine->getLua();
    luaL_dostring(L, ("return tostring(" + expression + ")").c_str());
    std::string value = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_settop(L, 0);
    return value;
  }
  std::size_t requestsFor(const std::string& fragment) const {
    std::size_t count = 0;
    for (const StubRequest& request : server.requests()) count += request.path.find(fragment) != std::string::npos;
    return count;
  }
  bool progressNeverFell() const {
    for (std::size_t i = 1; i < progress.size(); ++i) {
      if (progress[i] + 1e-6f < progress[i - 1]) return false;
    }
    return true;
  }

  TempDir work;
  std::mutex routesMutex;
  std::map<std::string, StubReply> routes;
  StubHttpServer server;
  std::unique_ptr<ServiceAt> service;
  std::vector<float> progress;
};

using RuntimeTest = RuntimeTestOf<RecordingRuntime>;

}  // namespace Zorvane3D::Testing
