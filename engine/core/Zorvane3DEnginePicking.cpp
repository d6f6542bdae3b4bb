// Screen-point picking: which entities lie under a window pixel, and whether
// an object does; answers are kept for the rest of the frame.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/core/ScreenMapping.h"
#include "engine/scene/ZrvBase3D.h"
#include "utils/core/ZrvLog.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreException.h>
#include <OgrePlane.h>
#include <OgreRay.h>
#include <OgreSceneManager.h>
#include <OgreSceneQuery.h>

#include <algorithm>

namespace Zorvane3D {

namespace {

struct Candidate {
  std::string name;
  float distance;
};

// Destroys the scene query however the pick ends.
class ScopedRayQuery {
 public:
  ScopedRayQuery(Ogre::SceneManager& sceneManager, const Ogre::Ray& ray, Ogre::uint32 mask)
      : sceneManager(sceneManager), query(sceneManager.createRayQuery(ray, mask)) {}
  ~ScopedRayQuery() { sceneManager.destroyQuery(query); }
  ScopedRayQuery(const ScopedRayQuery&) = delete;
  ScopedRayQuery& operator=(const ScopedRayQuery&) = delete;
  Ogre::RaySceneQuery* operator->() const { return query; }

 private:
  Ogre::SceneManager& sceneManager;
  Ogre::RaySceneQuery* query;
};

}  // namespace

std::vector<std::string> Zorvane3DEngine::getEntitiesUnderScreenPoint(int x, int y, EntityMaskEnum mask, bool precise,
                                                                      unsigned short maxResults, bool twoSided) {
  const EntitiesUnderScreenPointKey key{x, y, mask, precise, maxResults, twoSided};
  if (const auto cached = entitiesUnderScreenPointCache.find(key); cached != entitiesUnderScreenPointCache.end()) {
    return cached->second;
  }
  // Nothing to look through yet (a headless engine, or before set-up).
  Ogre::Ray ray;
  if (!camera || !sceneManager ||
      !ScreenMapping::windowRay(*camera, static_cast<float>(x), static_cast<float>(y), ray)) {
    return {};
  }

  std::vector<std::string> names;
  try {
    ScopedRayQuery query(*sceneManager, ray, static_cast<Ogre::uint32>(mask));
    query->setSortByDistance(true, maxResults);
    const Ogre::RaySceneQueryResult& entries = query->execute();
    if (!precise) {
      for (const Ogre::RaySceneQueryResultEntry& entry : entries) {
        if (entry.movable) names.push_back(entry.movable->getName());
      }
    } else {
      std::vector<Candidate> candidates;
      candidates.reserve(entries.size());
      for (const Ogre::RaySceneQueryResultEntry& entry : entries) {
        if (!entry.movable || entry.movable->getMovableType() != "Entity") continue;
        float distance = 0.0f;
        if (checkEntityRayIntersection(static_cast<Ogre::Entity*>(entry.movable), ray, twoSided, distance)) {
          candidates.push_back({entry.movable->getName(), distance});
        }
      }
      std::sort(candidates.begin(), candidates.end(),
                [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
      names.reserve(candidates.size());
      for (Candidate& candidate : candidates) names.push_back(std::move(candidate.name));
    }
  } catch (const Ogre::Exception&) {
    // Not remembered: the same question asks the scene again.
    return {};
  }
  entitiesUnderScreenPointCache.insert_or_assign(key, names);
  return names;
}

bool Zorvane3DEngine::isEntityUnderScreenPoint(int x, int y, ZrvBase3D* object, EntityMaskEnum mask, bool precise,
                                               unsigned short maxNames, bool twoSided) {
  if (!object) {
    ZrvLog::warning("isEntityUnderScreenPoint: object is null");
    return false;
  }
  const ScreenPointEntityKey key{x, y, object, mask, precise, twoSided, maxNames};
  if (const auto cached = isEntityUnderScreenPointCache.find(key); cached != isEntityUnderScreenPointCache.end()) {
    return cached->second;
  }
  const std::vector<std::string> names = getEntitiesUnderScreenPoint(x, y, mask, precise, 0, twoSided);
  bool found = false;
  unsigned count = 0;
  for (const std::string& name : names) {
    ++count;
    if (object->hasChildEntityName(name)) {
      found = true;
      break;
    }
    if (maxNames != 0 && count >= maxNames) break;
  }
  isEntityUnderScreenPointCache.insert_or_assign(key, found);
  return found;
}

std::string Zorvane3DEngine::nearestDrawnEntityUnderScreenPoint(int x, int y, EntityMaskEnum mask, bool precise,
                                                               bool twoSided) {
  if (!sceneManager) return {};
  for (const std::string& name : getEntitiesUnderScreenPoint(x, y, mask, precise, 0, twoSided)) {
    if (sceneManager->hasEntity(name) && sceneManager->getEntity(name)->getVisible()) return name;
  }
  return {};
}

bool Zorvane3DEngine::surfacePointUnder(ImVec2 point, Ogre::Vector3& surface) {
  Ogre::Ray ray;
  if (!camera || !sceneManager || !ScreenMapping::windowRay(*camera, point.x, point.y, ray)) return false;
  float nearest = -1.0f;
  try {
    ScopedRayQuery query(*sceneManager, ray, static_cast<Ogre::uint32>(SceneObject));
    query->setSortByDistance(true);
    for (const Ogre::RaySceneQueryResultEntry& entry : query->execute()) {
      if (!entry.movable || entry.movable->getMovableType() != "Entity" || !entry.movable->isVisible()) continue;
      float distance = 0.0f;
      if (checkEntityRayIntersection(static_cast<Ogre::Entity*>(entry.movable), ray, true, distance) &&
          (nearest < 0.0f || distance < nearest)) {
        nearest = distance;
      }
    }
  } catch (const Ogre::Exception&) {
    nearest = -1.0f;
  }
  if (nearest >= 0.0f) {
    surface = ray.getPoint(nearest);
    return true;
  }
  // Empty ground: the plane y = 0, when the pointer looks down at it.
  const std::pair<bool, Ogre::Real> ground = ray.intersects(Ogre::Plane(Ogre::Vector3::UNIT_Y, 0.0f));
  if (!ground.first || ground.second < 0.0f) return false;
  surface = ray.getPoint(ground.second);
  surface.y = 0.0f;
  return true;
}

void Zorvane3DEngine::clearScreenPointCaches() {
  entitiesUnderScreenPointCache.clear();
  isEntityUnderScreenPointCache.clear();
}

}  // namespace Zorvane3D
