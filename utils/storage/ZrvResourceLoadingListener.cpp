/*
 * Hooks into OGRE's resource loading to open a different name from the one asked for: the target
 * of a registered mapping when the resource type matches, otherwise the lower-case form of the
 * name. A single shared instance registers itself with the ResourceGroupManager when constructed,
 * so that manager must exist before the first getInstance call. For each load OGRE calls
 * resourceLoading, which picks the name and opens it through the same manager, and so is called
 * again from within. An empty stream means there is no replacement, and OGRE goes on with the
 * original name.
 */
#include "utils/storage/ZrvResourceLoadingListener.h"

#include "utils/core/ZrvLog.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreMaterial.h>
#include <OgreMesh.h>
#include <OgreSkeleton.h>

namespace Zorvane3D {

namespace {

void logListener(const std::string& line) { ZrvLog::message("ZrvResourceLoadingListener: " + line); }

// Any exception from the lookup, such as one for an unknown group, counts as "does not exist";
// resourceLoading then goes on to try the lower-case name.
bool existsAsWritten(const std::string& name, const std::string& group) {
  try {
    return Ogre::ResourceGroupManager::getSingleton().resourceExists(group, name);
  } catch (...) {
    return false;
  }
}

}  // namespace

std::shared_ptr<ZrvResourceLoadingListener> ZrvResourceLoadingListener::instance;
std::mutex ZrvResourceLoadingListener::instanceMutex;

std::shared_ptr<ZrvResourceLoadingListener> ZrvResourceLoadingListener::getInstance() {
  // The lock is held during construction too, so simultaneous first calls create and register only
  // one listener.
  std::lock_guard lock(instanceMutex);
  if (!instance) {
    instance = std::make_shared<ZrvResourceLoadingListener>();
  }
  return instance;
}

ZrvResourceLoadingListener::ZrvResourceLoadingListener() {
  // The manager keeps a plain pointer and has room for one listener, so this replaces any set
  // before.
  Ogre::ResourceGroupManager::getSingleton().setLoadingListener(this);
  logListener("Created and added to ResourceGroupManager");
}

ZrvResourceLoadingListener::~ZrvResourceLoadingListener() {
  // OGRE must not keep calling a listener that is gone.
  auto* groups = Ogre::ResourceGroupManager::getSingletonPtr();
  // The static instance may be destroyed at program exit after OGRE has shut down, so the manager
  // can be gone. The second test keeps this destructor from unhooking a listener that has since
  // taken its place.
  if (groups != nullptr && groups->getLoadingListener() == this) {
    groups->setLoadingListener(nullptr);
  }
}

// Name, target and type are all stored in lower case: ("Box.mesh", "Crate.mesh", "Mesh") becomes
// "box.mesh" leading to "crate.mesh" for type "mesh". The type has to equal one of the strings
// getResourceType returns, or the mapping is not applied. Setting a name again replaces its
// earlier target and type.
void ZrvResourceLoadingListener::setMapping(const std::string& name, const std::string& targetName,
                                            const std::string& resourceType) {
  const std::string key = Zorvane3DUtils::toLower(name);
  const std::string target = Zorvane3DUtils::toLower(targetName);
  if (key.empty() || target.empty()) {
    logListener("Invalid mapping: empty name or real name");
    return;
  }
  if (key == target) {
    logListener("Skipping mapping for " + key + " to itself because they are the same");
    return;
  }
  const std::string type = Zorvane3DUtils::toLower(resourceType);
  auto found = mappings.find(key);
  if (found != mappings.end()) {
    logListener("Updating mapping " + key + " to " + target);
    found->second = {target, type};
  } else {
    logListener("Mapping " + key + " to " + target);
    mappings.emplace(key, ZrvResourceLoadingRedirect{target, type});
  }
}

bool ZrvResourceLoadingListener::removeMapping(const std::string& name) {
  auto found = mappings.find(name);
  if (found == mappings.end()) {
    logListener("Mapping for " + name + " not found.");
    return false;
  }
  logListener("Removing mapping for " + name);
  mappings.erase(found);
  return true;
}

void ZrvResourceLoadingListener::clearMappings() {
  logListener("Clearing all mappings");
  mappings.clear();
}

// A null resource or one of another class yields an empty string, which equals the type of a
// mapping registered with an empty type.
std::string ZrvResourceLoadingListener::getResourceType(Ogre::Resource* resource) const {
  if (dynamic_cast<Ogre::Skeleton*>(resource) != nullptr) {
    return "skeleton";
  }
  if (dynamic_cast<Ogre::Mesh*>(resource) != nullptr) {
    return "mesh";
  }
  if (dynamic_cast<Ogre::Material*>(resource) != nullptr) {
    return "material";
  }
  return {};
}

Ogre::DataStreamPtr ZrvResourceLoadingListener::tryOpenResource(const std::string& name, const std::string& group) {
  try {
    // The final true asks OGRE to throw when nothing is found; the catch turns that into an empty
    // stream.
    return Ogre::ResourceGroupManager::getSingleton().openResource(name, group, nullptr, true);
  } catch (...) {
    return {};
  }
}

Ogre::DataStreamPtr ZrvResourceLoadingListener::resourceLoading(const Ogre::String& name, const Ogre::String& group,
                                                                Ogre::Resource* resource) {
  // Opening a redirected name calls back in here. The names opened are lower
  // case already, so the nested call has nothing to add; answering it at
  // once also stops mappings that lead in a circle.
  thread_local bool redirecting = false;
  if (redirecting) {
    return {};
  }
  std::string opened;
  const auto found = mappings.find(name);
  // A mapping for another resource type is passed over, and the name is then treated like an
  // unmapped one.
  if (found != mappings.end() && getResourceType(resource) == found->second.resourceType) {
    opened = found->second.targetName;
  } else {
    opened = Zorvane3DUtils::toLower(name);
    // A file of exactly the name asked for is that file: "BOX.GLB" is never
    // "box.glb" where both are.
    if (opened == name || existsAsWritten(name, group)) {
      return {};
    }
  }
  redirecting = true;
  Ogre::DataStreamPtr stream = tryOpenResource(opened, group);
  // This reset is reached on every path because tryOpenResource lets no exception out. If one
  // escaped, the flag would stay set and redirection would be off for the rest of this thread's
  // life.
  redirecting = false;
  return stream;
}

}  // namespace Zorvane3D
