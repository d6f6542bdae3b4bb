#pragma once

#include "engine/core/SchemaEngineFixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// Games played from a document on the headless timed engine with the
// shipped schema, and stopped again, with what their Lua printed.
class PlayDocumentTest : public SchemaEngineTest {
 protected:
  // Plays a document of `body` inside its root and waits for the load.
  void playDocument(const std::string& body) {
    store->clear();
    ASSERT_TRUE(store->addSourceFile("<Quillmoor3D>" + body + "</Quillmoor3D>"));
    ::testing::internal::CaptureStdout();
    engine->play();
    for (int index = 0; index < 40 && engine->scriptLoadsInFlight > 0; ++index) frame();
    printed = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(engine->getPlayStatus(), Playing);
  }
  // Lua errors printed while the game loaded, but those of the multiplayer
  // session's object calls, which the session binds for itself.
  std::vector<std::string> luaErrors() const {
    std::vector<std::string> errors;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
      if (line.find("Lua Error") == std::string::npos) continue;
      if (line.find("'setObjectGuid'") != std::string::npos || line.find("'setObjectPlayerGuid'") != std::string::npos) {
        continue;
      }
      errors.push_back(line);
    }
    return errors;
  }
  void stopGame() {
    engine->stop(nullptr);
    for (int index = 0; index < 5; ++index) frame();
  }

  std::string printed;
};

}  // namespace Zorvane3D::Testing
