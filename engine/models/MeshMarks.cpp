#include "engine/models/MeshMarks.h"

#include <OgreMesh.h>
#include <OgreResource.h>

#include <map>
#include <set>

namespace Zorvane3D::MeshMarks {

namespace {

// One listener for every marked mesh; it stays on the mesh (removing a
// listener while OGRE walks its listeners is unsafe) and finds nothing to
// drop once the marks are gone.
class Registry : public Ogre::Resource::Listener {
 public:
  void unloadingComplete(Ogre::Resource* resource) override { marks.erase(resource); }

  std::map<const Ogre::Resource*, std::set<std::string>> marks;
};

Registry& markRegistry() {
  // Never destroyed: meshes that outlive main still call it when they go.
  static auto* instance = new Registry;
  return *instance;
}

}  // namespace

void set(Ogre::Mesh& mesh, const std::string& key) {
  Registry& marks = markRegistry();
  mesh.addListener(&marks);
  marks.marks[&mesh].insert(key);
}

bool has(const Ogre::Mesh& mesh, const std::string& key) {
  const auto& marks = markRegistry().marks;
  const auto found = marks.find(&mesh);
  return found != marks.end() && found->second.count(key) != 0;
}

}  // namespace Zorvane3D::MeshMarks
