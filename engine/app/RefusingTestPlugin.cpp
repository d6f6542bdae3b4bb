// An OGRE plug-in for the tests that fails to start as the GL render system
// does without its display: its install throws from this library's own
// code, with texts that live in this library (its source file's name, and
// the type and text of an exception class of its own).
// ZRV_TEST_PLUGIN_FAILURE picks what it throws: "ogre" (an Ogre::Exception),
// "standard" (a std::exception of its own) or "other" (an int); "none"
// lets it start.
#include <OgreException.h>
#include <OgrePlugin.h>
#include <OgreRoot.h>

#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

class RefusalOfThisLibrary : public std::exception {
 public:
  const char* what() const noexcept override { return "the refusing plug-in's own exception"; }
};

class RefusingPlugin : public Ogre::Plugin {
 public:
  const Ogre::String& getName() const override { return name; }
  void install() override {
    const char* failure = std::getenv("ZRV_TEST_PLUGIN_FAILURE");
    if (!failure || std::strcmp(failure, "none") == 0) return;
    if (std::strcmp(failure, "standard") == 0) throw RefusalOfThisLibrary();
    if (std::strcmp(failure, "other") == 0) throw 7;
    OGRE_EXCEPT(Ogre::Exception::ERR_RENDERINGAPI_ERROR, "Cannot open the refusing plug-in's display",
                "RefusingPlugin::install");
  }
  void initialise() override {}
  void shutdown() override {}
  void uninstall() override {}

 private:
  const Ogre::String name = "Refusing test plug-in";
};

RefusingPlugin* plugin = nullptr;

}  // namespace

extern "C" void dllStartPlugin() {
  plugin = new RefusingPlugin();
  Ogre::Root::getSingleton().installPlugin(plugin);
}

extern "C" void dllStopPlugin() {
  Ogre::Root::getSingleton().uninstallPlugin(plugin);
  delete plugin;
  plugin = nullptr;
}
