// Tests: where the editor draws its gizmo, read from the window's pixels.
#pragma once

#include "engine/core/ScreenMapping.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "testing/GlTestWindow.h"

#include <OgreCamera.h>
#include <OgreMovableObject.h>
#include <OgreRenderWindow.h>
#include <OgreSceneNode.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace Zorvane3D::Testing {

class GizmoOnScreen {
 public:
  // `frames` renders the given number of frames.
  GizmoOnScreen(Zorvane3DEngine& engine, std::function<void(int)> frames)
      : engine(engine), frames(std::move(frames)) {}

  ZrvGizmo& gizmo() const { return *engine.getGizmo(); }
  // Where a point in the gizmo's own units shows, in window pixels.
  Ogre::Vector2 at(const Ogre::Vector3& local) const {
    Ogre::Vector2 pixel(-1, -1);
    ScreenMapping::projectToWindow(*engine.getCamera(), gizmo().getNode()->_getFullTransform() * local, pixel);
    return pixel;
  }
  // How far from the gizmo's centre, along the line to the point `tip` of
  // its units, the picture differs from the same picture without the gizmo:
  // the length the handle is drawn with, in pixels.
  float drawnLength(const Ogre::Vector3& tip) {
    const Ogre::Vector2 from = at(Ogre::Vector3::ZERO);
    const Ogre::Vector2 to = at(tip);
    const Ogre::Vector2 direction = (to - from).normalisedCopy();
    const int reach = static_cast<int>((to - from).length()) + 20;
    frames(2);
    std::vector<Ogre::ColourValue> shown;
    for (int step = 0; step <= reach; ++step) shown.push_back(pixel(from + direction * static_cast<float>(step)));
    // Every part hidden for one picture, then each shown as it was: the
    // vertex marker and normal line stay hidden outside vertex mode.
    std::vector<std::pair<Ogre::MovableObject*, bool>> parts;
    std::vector<Ogre::Node*> nodes{gizmo().getNode()};
    while (!nodes.empty()) {
      auto* node = static_cast<Ogre::SceneNode*>(nodes.back());
      nodes.pop_back();
      for (Ogre::MovableObject* part : node->getAttachedObjects()) parts.emplace_back(part, part->getVisible());
      for (Ogre::Node* child : node->getChildren()) nodes.push_back(child);
    }
    for (const auto& [part, visible] : parts) part->setVisible(false);
    frames(2);
    float length = 0;
    for (int step = 0; step <= reach; ++step) {
      const Ogre::ColourValue bare = pixel(from + direction * static_cast<float>(step));
      const Ogre::ColourValue& with = shown[static_cast<std::size_t>(step)];
      if (std::fabs(with.r - bare.r) + std::fabs(with.g - bare.g) + std::fabs(with.b - bare.b) > 0.1f) {
        length = static_cast<float>(step);
      }
    }
    for (const auto& [part, visible] : parts) part->setVisible(visible);
    frames(2);
    return length;
  }

 private:
  Ogre::ColourValue pixel(const Ogre::Vector2& point) const {
    const unsigned width = engine.getWindow()->getWidth();
    const unsigned height = engine.getWindow()->getHeight();
    const long x = std::lround(point.x);
    const long y = std::lround(point.y);
    if (x < 0 || y < 0 || x >= static_cast<long>(width) || y >= static_cast<long>(height)) return Ogre::ColourValue::Black;
    return GlTestWindow::pixelOf(*engine.getWindow(), static_cast<unsigned>(x), static_cast<unsigned>(y));
  }

  Zorvane3DEngine& engine;
  std::function<void(int)> frames;
};

}  // namespace Zorvane3D::Testing
