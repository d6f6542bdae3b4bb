#pragma once

#include <OgreResourceGroupManager.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Zorvane3D {

// One entry of the redirection table; both fields are lower case.
struct ZrvResourceLoadingRedirect {
  std::string targetName;
  std::string resourceType;  // "skeleton", "mesh", "material" or empty
};

// The process's OGRE resource-loading listener. It sends a resource name to
// the file that really holds it (per resource type; the HTTP disk cache maps
// cached skeletons this way) and retries a name written with capitals that
// no file has in lower case (the HTTP disk cache keeps names so). It only
// changes which file is opened. Main thread only, except getInstance.
class ZrvResourceLoadingListener : public Ogre::ResourceLoadingListener {
 public:
  // Creates and registers the shared listener on first use; OGRE's resource
  // group manager must exist by then.
  static std::shared_ptr<ZrvResourceLoadingListener> getInstance();

  // Registers itself with the resource group manager.
  ZrvResourceLoadingListener();
  // Unregisters itself when it is still the manager's listener.
  ~ZrvResourceLoadingListener() override;
  ZrvResourceLoadingListener(const ZrvResourceLoadingListener&) = delete;
  ZrvResourceLoadingListener& operator=(const ZrvResourceLoadingListener&) = delete;

  // Names and type are lower-cased; empty names and self-mappings are refused.
  void setMapping(const std::string& name, const std::string& targetName, const std::string& resourceType);
  // Exact lookup: only a lower-case name can match.
  bool removeMapping(const std::string& name);
  void clearMappings();

  std::string getResourceType(Ogre::Resource* resource) const;
  // The resource's stream from that group only, or an empty stream; never throws.
  static Ogre::DataStreamPtr tryOpenResource(const std::string& name, const std::string& group);

  Ogre::DataStreamPtr resourceLoading(const Ogre::String& name, const Ogre::String& group,
                                      Ogre::Resource* resource) override;

 private:
  static std::shared_ptr<ZrvResourceLoadingListener> instance;
  static std::mutex instanceMutex;

  std::unordered_map<std::string, ZrvResourceLoadingRedirect> mappings;
};

}  // namespace Zorvane3D
