#pragma once

#include "engine/document/CodeSchema.h"
#include "testing/HeadlessOgre.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Zorvane3D::Testing {

// A headless OGRE root whose resource group "General" holds one folder, into
// which a test writes its own "codeSchema.xml".
class SchemaTest : public ::testing::Test {
 protected:
  // Writes `text` as the schema file and loads a schema from it.
  std::unique_ptr<CodeSchema> load(const std::string& text);

  HeadlessOgre ogre;
  TempDir media;

 private:
  bool locationAdded = false;
};

}  // namespace Zorvane3D::Testing
