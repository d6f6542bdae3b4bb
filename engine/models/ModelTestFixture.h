#pragma once

#include "engine/core/TimedEngineFixture.h"
#include "engine/models/ModelFixtures.h"
#include "engine/models/ResourceFolder.h"
#include "engine/models/ZrvModelBase.h"

#include <OgreResourceGroupManager.h>

#include <OgreMaterialManager.h>

#include <memory>
#include <stdexcept>
#include <optional>
#include <string>

namespace Zorvane3D::Testing {

// The model base with the part choices a subclass would make.
class TestModel : public ZrvModelBase {
 public:
  bool usesRawSubmodelGeometry() const override {
    if (failPartChoice) throw std::runtime_error("no part today");
    return rawSubmodels;
  }
  std::optional<int> geometrySubmeshIndex() const override { return part; }
  Ogre::SceneNode* getAxisNode() const { return axisNode; }

  bool rawSubmodels = false;
  std::optional<int> part;
  // Makes the set-up fail with an exception that is not OGRE's.
  bool failPartChoice = false;
};

// Models on a headless engine with software buffers; the files a test
// writes into `folder` are resources of the "General" group once published.
class ModelTest : public TimedEngineTest {
 protected:
  void SetUp() override {
    TimedEngineTest::SetUp();
    setupScene();
    // Loaded from media by the windowed programs.
    Ogre::MaterialManager::getSingleton().create("defaultMaterial", Ogre::RGN_DEFAULT);
  }
  void TearDown() override {
    for (const auto& model : models) model->clear();
    models.clear();
    TimedEngineTest::TearDown();
  }
  void write(const std::string& name, const std::string& text) { folder.write(name, text); }
  // Indexes the folder again, so that files written since count.
  void publish() { folder.publish(); }
  // Log lines that contain `fragment`, written since `from` lines.
  long logSince(std::size_t from, const std::string& fragment) {
    const auto lines = ogre.log().lines();
    long count = 0;
    for (std::size_t i = from; i < lines.size(); ++i) count += lines[i].find(fragment) != std::string::npos;
    return count;
  }
  std::size_t logSize() { return ogre.log().lines().size(); }
  std::shared_ptr<TestModel> place(const std::string& file = {}) {
    auto model = std::make_shared<TestModel>();
    model->init();
    model->addToScene(nullptr);
    models.push_back(model);
    if (!file.empty()) model->setFileName(file);
    return model;
  }

  // A model showing one part of `file`, or all of them, as a subclass chooses.
  std::shared_ptr<TestModel> placePart(const std::string& file, bool rawSubmodels, std::optional<int> part) {
    auto model = std::make_shared<TestModel>();
    model->rawSubmodels = rawSubmodels;
    model->part = part;
    model->init();
    models.push_back(model);
    model->setFileName(file);
    return model;
  }

  ResourceFolder folder;
  std::vector<std::shared_ptr<TestModel>> models;
};

}  // namespace Zorvane3D::Testing
