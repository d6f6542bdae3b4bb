// Tests: what the editor's window shows of a 3D object's selection outline,
// read from its pixels.
#pragma once

#include "editor/shell/WindowPixels.h"
#include "engine/core/ScreenMapping.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/scene/ZrvBase3D.h"

#include <OgreCamera.h>
#include <OgreImage.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace Zorvane3D::Testing {

// The outline's own colour: unlit yellow, which no lit surface of the
// sample nor a see-through handle over it gives.
inline bool outlineYellow(const Ogre::ColourValue& colour) {
  return colour.r > 0.9f && colour.g > 0.9f && colour.b < 0.15f;
}

// What the window shows of an object's outline: the edges of the box the
// outline draws around the object that lie, at least in part, where no
// panel covers the scene, and of those the edges drawn in the outline's
// colour.
struct OutlineSeen {
  int edgesInView = 0;
  int edgesYellow = 0;
};

class OutlineOnScreen {
 public:
  using Segment = std::pair<Ogre::Vector2, Ogre::Vector2>;

  explicit OutlineOnScreen(Zorvane3DEngine& engine) : engine(engine) {}

  // The 12 edges of the box that an outline of the object draws, in window
  // pixels.
  std::vector<Segment> edges(ZrvBase3D& object) const {
    const Ogre::AxisAlignedBox box = object.getNode()->_getWorldAABB();
    const Ogre::Vector3 low = box.getMinimum();
    const Ogre::Vector3 high = box.getMaximum();
    std::vector<Ogre::Vector2> corners;
    for (int i = 0; i < 8; ++i) {
      corners.push_back(onScreen(Ogre::Vector3(i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z)));
    }
    std::vector<Segment> found;
    for (int i = 0; i < 8; ++i) {
      for (const int axis : {1, 2, 4}) {
        if (!(i & axis)) found.emplace_back(corners[i], corners[i | axis]);
      }
    }
    return found;
  }
  // Looks along each edge of the object's outline box, every 3 pixels of
  // its middle, for the outline's colour within 2 pixels; spots within 6
  // pixels of an edge of `apartFrom`'s outline do not count, nor spots
  // under the panels drawn last frame.
  OutlineSeen of(const Ogre::Image& image, ZrvBase3D& object, ZrvBase3D* apartFrom) const {
    const std::vector<ImRect> covers = panelsDrawn();
    const std::vector<Segment> others = apartFrom ? edges(*apartFrom) : std::vector<Segment>();
    const auto width = static_cast<float>(image.getWidth());
    const auto height = static_cast<float>(image.getHeight());
    OutlineSeen seen;
    for (const Segment& edge : edges(object)) {
      bool inView = false;
      bool yellow = false;
      const int steps = std::max(4, static_cast<int>(edge.first.distance(edge.second) / 3));
      for (int k = steps / 10; k <= steps - steps / 10; ++k) {
        const Ogre::Vector2 at = edge.first + (edge.second - edge.first) * (static_cast<float>(k) / steps);
        if (at.x < 3 || at.y < 3 || at.x > width - 4 || at.y > height - 4) continue;
        if (std::any_of(covers.begin(), covers.end(), [&](const ImRect& r) { return r.Contains(ImVec2(at.x, at.y)); })) {
          continue;
        }
        if (std::any_of(others.begin(), others.end(), [&](const Segment& s) { return distanceToSegment(at, s) < 6; })) {
          continue;
        }
        inView = true;
        for (int dy = -2; dy <= 2 && !yellow; ++dy) {
          for (int dx = -2; dx <= 2 && !yellow; ++dx) {
            yellow = outlineYellow(image.getColourAt(static_cast<std::uint32_t>(at.x) + dx,
                                                     static_cast<std::uint32_t>(at.y) + dy, 0));
          }
        }
      }
      seen.edgesInView += inView;
      seen.edgesYellow += yellow;
    }
    return seen;
  }

 private:
  Ogre::Vector2 onScreen(const Ogre::Vector3& world) const {
    Ogre::Vector2 pixel(-1, -1);
    ScreenMapping::projectToWindow(*engine.getCamera(), world, pixel);
    return pixel;
  }
  static float distanceToSegment(const Ogre::Vector2& point, const Segment& segment) {
    const Ogre::Vector2 along = segment.second - segment.first;
    const float length = along.squaredLength();
    const float t = length > 0 ? std::clamp((point - segment.first).dotProduct(along) / length, 0.0f, 1.0f) : 0.0f;
    return point.distance(segment.first + along * t);
  }
  Zorvane3DEngine& engine;
};

}  // namespace Zorvane3D::Testing
