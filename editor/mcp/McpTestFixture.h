// A private home for the settings and a log recorder, shared by the MCP
// server's and controller's tests.
#pragma once

#include "editor/mcp/McpHttpTestClient.h"
#include "editor/shell/EditorSettings.h"
#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "utils/storage/DataPersist.h"

#include <gtest/gtest.h>

#include <string>

namespace Zorvane3D::Testing {

class McpSettingsHome : public ::testing::Test {
 protected:
  void SetUp() override { EditorSettings::getInstance().dropCache(); }
  void TearDown() override { EditorSettings::getInstance().dropCache(); }
  std::size_t logged(const std::string& fragment) {
    std::size_t count = 0;
    for (const std::string& line : ogre.log().lines()) count += line.find(fragment) != std::string::npos;
    return count;
  }

  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", std::nullopt};
  HeadlessOgre ogre;
  EditorSettings& settings = EditorSettings::getInstance();
};

}  // namespace Zorvane3D::Testing
