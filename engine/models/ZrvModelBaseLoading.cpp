// Loading a model file's mesh and making it safe to show: the companion
// material script, the mesh itself, and the repairs of a missing skeleton,
// missing materials and point or line submeshes.
#include "engine/models/ZrvModelBase.h"

#include "engine/assets/UnreadableFiles.h"
#include "engine/core/Zorvane3DEngine.h"
#include "utils/core/ZrvLog.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSkeleton.h>
#include <OgreSkeletonManager.h>
#include <OgreSubMesh.h>

namespace Zorvane3D {

namespace {

// Given to submeshes whose own material is unnamed or cannot be used.
constexpr const char* kModelDefaultMaterial = "defaultMaterial";

// The resource system's own references, and the caller's one.
bool usedElsewhere(long useCount) { return useCount > Ogre::ResourceGroupManager::RESOURCE_SYSTEM_NUM_REFERENCE_COUNTS + 1; }

bool isTriangles(Ogre::RenderOperation::OperationType type) {
  // Strips and fans count too; points and lines are what this rules out.
  return type == Ogre::RenderOperation::OT_TRIANGLE_LIST || type == Ogre::RenderOperation::OT_TRIANGLE_STRIP ||
         type == Ogre::RenderOperation::OT_TRIANGLE_FAN;
}

}  // namespace

void ZrvModelBase::cleanupPreviousEntity() {
  // Our own entity goes first, so that it does not count as a user of the
  // mesh below.
  if (entity) {
    if (entity->getParentSceneNode()) entity->detachFromParent();
    if (sceneManager) sceneManager->destroyEntity(entity);
    entity = nullptr;
    // The state was the entity's; the name stays asked for.
    currentAnimationState = nullptr;
  }
  // The mesh is kept when the new file is the one it came from, either directly or as a mesh named
  // after it. With fileName "hero.obj", both "hero.obj" and "hero.obj#1" stay, while "crate.obj"
  // is released.
  if (mesh && meshName != fileName && meshName.rfind(fileName + "#", 0) != 0) releaseSharedMesh(true);
}

void ZrvModelBase::releaseSharedMesh(bool unloadWhenUnused) {
  if (!mesh) return;
  // Moving the pointer out leaves one reference on this side, which is the one usedElsewhere
  // allows for. A second copy held here would make the mesh look used and keep it loaded.
  Ogre::MeshPtr previous = std::move(mesh);
  mesh.reset();
  // Another object's entity still draws from it: unloading would free the
  // buffers under it.
  if (!unloadWhenUnused || usedElsewhere(previous.use_count())) return;
  // The engine drops its geometry for this mesh while the mesh is still intact. Unloading does not
  // unregister it, so a later request for the file finds it again and reloads it.
  if (engine) engine->evictMeshGeometry(previous.get());
  previous->unload();
}

void ZrvModelBase::loadMaterialFileIfNeeded(const std::string& group) {
  const auto dot = fileName.rfind('.');
  // Only the last extension counts, and the comparison is case-sensitive; other formats return
  // here.
  if (dot == std::string::npos || fileName.compare(dot, std::string::npos, ".mesh") != 0) return;
  std::string script = materialFileName.empty() ? baseName() + ".material" : materialFileName;
  try {
    // Opened just to learn whether the script exists. A missing file throws, which skips
    // loadMaterialFile.
    Ogre::DataStreamPtr stream = Ogre::ResourceGroupManager::getSingleton().openResource(script, group, nullptr, true);
    if (stream && engine) engine->loadMaterialFile(script, group);
  } catch (const Ogre::Exception&) {
    // A mesh without its own material script is normal.
  }
}

// Returns true only with an entity in place. The repairs come before createEntity, because an
// entity takes its parts, materials and skeleton from the mesh as it is at that moment.
bool ZrvModelBase::loadMeshAndCreateEntity(const std::string& group) {
  try {
    auto& meshes = Ogre::MeshManager::getSingleton();
    // Objects that name the same file get the same mesh, so the repairs below affect all of them
    // and must be harmless when repeated.
    Ogre::MeshPtr loaded =
        Ogre::static_pointer_cast<Ogre::Mesh>(meshes.createOrRetrieve(fileName, group, false, nullptr, nullptr).first);
    if (!loaded) {
      ZrvLog::message("Failed to load mesh: " + fileName);
      return false;
    }
    if (!loaded->isLoaded()) {
      // A skeleton cached under this name would be used in place of the file's present one. A mesh
      // that is already loaded keeps its skeleton.
      removeCachedSkeleton(baseName() + ".skeleton", group);
      // Handled apart from the outer catch, because a failure here is also reported as an
      // unreadable file.
      try {
        loaded->load();
      } catch (const Ogre::Exception& error) {
        ZrvLog::message("[ZrvModelBase] Mesh load error: " + error.getFullDescription());
        UnreadableFiles::report(xmlId, fileName, UnreadableFiles::kNotAModel, error.getDescription());
        return false;
      } catch (const std::exception& error) {
        ZrvLog::message(std::string("[ZrvModelBase] Mesh load std error: ") + error.what());
        UnreadableFiles::report(xmlId, fileName, UnreadableFiles::kNotAModel, error.what());
        return false;
      } catch (...) {
        ZrvLog::message("[ZrvModelBase] Mesh load unknown error for: " + fileName);
        UnreadableFiles::report(xmlId, fileName, UnreadableFiles::kNotAModel);
        return false;
      }
    }
    fixBrokenSkeletonReference(loaded, group);
    fixBrokenMaterials(loaded);
    // Goes backwards because destroying a submesh moves the later ones down: with lines at 1 of 0
    // to 2, a forward loop would skip the old 2. The i-- > 0 form also ends properly for an
    // unsigned index and an empty mesh.
    for (unsigned i = loaded->getNumSubMeshes(); i-- > 0;) {
      if (!isTriangles(loaded->getSubMesh(i)->operationType)) loaded->destroySubMesh(static_cast<Ogre::ushort>(i));
    }
    if (usesRawSubmodelGeometry()) loaded = getOrCreateRawSubmodelMesh(loaded, group);
    const std::optional<int> part = geometrySubmeshIndex();
    // The index refers to the submeshes as they stand at this point. One out of range leaves the
    // whole mesh in use, and a mesh with a single submesh needs no extraction.
    if (part && *part >= 0 && *part < static_cast<int>(loaded->getNumSubMeshes()) && loaded->getNumSubMeshes() > 1) {
      loaded = getOrCreateSingleSubmeshMesh(loaded, *part, group);
    }
    entity = sceneManager->createEntity(entityName, loaded);
    if (entity) {
      entity->setCastShadows(castShadowsEnable != 0);
      entity->setLightMask(0x7FFFFFFF);
      setCastSelfShadow(castSelfShadow);
    }
  } catch (const Ogre::Exception& error) {
    ZrvLog::message("Failed to create entity: " + error.getFullDescription());
    entity = nullptr;
    return false;
  }
  if (!entity) {
    ZrvLog::message("Entity creation returned nullptr for: " + fileName);
    return false;
  }
  return true;
}

void ZrvModelBase::removeCachedSkeleton(const std::string& skeletonName, const std::string& group) {
  try {
    auto& skeletons = Ogre::SkeletonManager::getSingleton();
    Ogre::SkeletonPtr skeleton = skeletons.getByName(skeletonName, group);
    // A skeleton instance of a living entity still reads its bones.
    if (!skeleton || usedElsewhere(skeleton.use_count())) return;
    if (skeleton->isLoaded()) skeleton->unload();
    // Unloading alone would leave the entry registered; with it removed, the next load creates a
    // new skeleton.
    skeletons.remove(skeleton);
  } catch (...) {
    // Nothing cached to forget.
  }
}

void ZrvModelBase::fixBrokenSkeletonReference(Ogre::MeshPtr& target, const std::string& group) {
  const std::string skeletonName = target->getSkeletonName();
  if (skeletonName.empty()) return;
  try {
    // A skeleton counts as present if its file is in any group or if it is registered in memory,
    // as one built by code would be. Otherwise the name is cleared and the mesh is shown without a
    // skeleton.
    if (Ogre::ResourceGroupManager::getSingleton().resourceExistsInAnyGroup(skeletonName)) return;
    if (Ogre::SkeletonManager::getSingleton().getByName(skeletonName, group)) return;
    target->setSkeletonName("");
  } catch (...) {
    target->setSkeletonName("");
  }
}

void ZrvModelBase::fixBrokenMaterials(Ogre::MeshPtr& target) {
  const auto dot = fileName.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot);
  const bool md5 = extension == ".md5mesh" || extension == ".md5anim";
  const std::string base = baseName();
  auto& materials = Ogre::MaterialManager::getSingleton();
  for (unsigned i = 0; i < target->getNumSubMeshes(); ++i) {
    Ogre::SubMesh* submesh = target->getSubMesh(i);
    const std::string name = submesh->getMaterialName();
    if (name == kModelDefaultMaterial) continue;
    bool replace = name.empty();
    if (!replace && md5) {
      // MD5 materials named after the model are replaced without a lookup. With a base name of
      // "hero", "hero_skin" gets the default, while "armour" is looked up like a material of any
      // other format.
      replace = fileName.empty() || base.empty() || name.find(fileName) != std::string::npos ||
                name.find(base) != std::string::npos;
    }
    if (!replace) {
      try {
        Ogre::MaterialPtr material =
            materials.getByName(name, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
        if (!material) {
          replace = true;
        } else if (!material->isLoaded()) {
          // Loaded now so that a material that exists but fails to load is replaced as well.
          material->load();
          replace = !material->isLoaded();
        }
      } catch (...) {
        replace = true;
      }
    }
    // Changes the shared mesh itself. On a later run the default name is recognised at the top of
    // the loop and skipped.
    if (replace) submesh->setMaterialName(kModelDefaultMaterial);
  }
}

}  // namespace Zorvane3D
