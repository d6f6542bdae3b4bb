// A program's start that fails in an OGRE plug-in: the plug-in is unloaded
// with the root before main reports the failure, and the report still
// holds the texts that lived in the plug-in.
#include "engine/app/ProgramEntry.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "utils/core/ZrvRootWithPlugins.h"

#include <OgrePlugin.h>
#include <OgreRoot.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

const std::filesystem::path kPlugin = ZRV_REFUSING_TEST_PLUGIN;

// A plug-in list in `folder` naming the refusing plug-in; its folder given
// relative to the list's.
std::string refusingPluginList(const std::filesystem::path& folder) {
  const std::filesystem::path list = folder / "plugins.cfg";
  std::ofstream(list) << "# the tests' plug-in\nPluginFolder="
                      << std::filesystem::relative(kPlugin.parent_path(), folder).string()
                      << "\nPlugin=" << kPlugin.filename().string() << "\n";
  return list.string();
}

bool pluginLoaded() {
  void* handle = dlopen(kPlugin.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

}  // namespace

TEST(FatalReport, aPluginThatFailsToStartIsReportedWithItsOwnTextsAfterItIsUnloaded) {
  struct Case {
    const char* failure;
    std::vector<std::string> texts;
  };
  const std::string start =
      "Fatal exception in main: OGRE's plug-in " + kPlugin.filename().string() + " failed to start: ";
  const Case cases[] = {
      // Type and file name are the library's own strings.
      {"ogre",
       {start, "RenderingAPIException", "Cannot open the refusing plug-in's display", "RefusingPlugin::install",
        "RefusingTestPlugin.cpp"}},
      {"standard", {start + "the refusing plug-in's own exception\n"}},
      {"other", {start + "an exception of unknown type\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    TempDir folder;
    const ScopedEnv failure("ZRV_TEST_PLUGIN_FAILURE", c.failure);
    try {
      makeRootWithPlugins(refusingPluginList(folder.path()), "", "");
      ADD_FAILURE() << "the plug-in started";
    } catch (const std::exception& error) {
      // Where main reports it: the root has gone, and the plug-in with it.
      EXPECT_EQ(Ogre::Root::getSingletonPtr(), nullptr);
      EXPECT_FALSE(pluginLoaded());
      ::testing::internal::CaptureStderr();
      ProgramEntry::reportFatal(&error);
      const std::string report = ::testing::internal::GetCapturedStderr();
      for (const std::string& text : c.texts) EXPECT_NE(report.find(text), std::string::npos) << report;
    }
  }
}

TEST(FatalReport, aPluginThatStartsStaysWithItsRoot) {
  TempDir folder;
  const ScopedEnv failure("ZRV_TEST_PLUGIN_FAILURE", "none");
  {
    const auto root = makeRootWithPlugins(refusingPluginList(folder.path()), "", "");
    ASSERT_EQ(root->getInstalledPlugins().size(), 1u);
    EXPECT_EQ(root->getInstalledPlugins().front()->getName(), "Refusing test plug-in");
    EXPECT_TRUE(pluginLoaded());
  }
  EXPECT_FALSE(pluginLoaded());
}

TEST(FatalReport, aPluginListThatCannotBeReadMakesNoRoot) {
  TempDir folder;
  try {
    makeRootWithPlugins((folder / "missing.cfg").string(), "", "");
    ADD_FAILURE() << "a root without its plug-in list";
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find("missing.cfg"), std::string::npos) << error.what();
  }
  EXPECT_EQ(Ogre::Root::getSingletonPtr(), nullptr);
}
