#pragma once

#include "engine/core/Zorvane3DEngine.h"
#include "testing/GlTestWindow.h"
#include "testing/LogRecorder.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <memory>

namespace Zorvane3D::Testing {

// One engine with its window for a whole test suite (set-up is the slow
// part), closed as a host closes it.
struct SuiteEngineWindow {
  static std::unique_ptr<SuiteEngineWindow> open() {
    GlTestWindow::requireDisplay();
    auto window = std::make_unique<SuiteEngineWindow>();
    window->engine = std::make_unique<Zorvane3DEngine>("Zorvane3D");
    window->engine->initApp();
    return window;
  }
  ~SuiteEngineWindow() {
    if (!engine) return;
    engine->onClose();
    engine->closeApp();
    engine.reset();
  }

  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  TestLogManager log;
  std::unique_ptr<Zorvane3DEngine> engine;
};

}  // namespace Zorvane3D::Testing
