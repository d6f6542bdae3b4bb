#pragma once

#include "engine/core/Zorvane3DEngine.h"
#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace Zorvane3D::Testing {

// A headless engine, as the script compiler runs it, with its cache folders
// in a temporary home.
class HeadlessEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<Zorvane3DEngine>("ZrvCompiler");
    engine->setupHeadless();
  }
  void TearDown() override { engine.reset(); }

  // Runs Lua in the engine's state and returns its first result as text
  // (tostring), or "error: ..." when it fails.
  std::string eval(const std::string& code);

  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  HeadlessOgre ogre;
  std::unique_ptr<Zorvane3DEngine> engine;
};

}  // namespace Zorvane3D::Testing
