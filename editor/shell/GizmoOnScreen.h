// Tests: where the editor draws its gizmo, read from the window's pixels.
#pragma once

#include "engine/core/ScreenMapping.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "testing/GlTestWindow.h"

#include <OgreCamera.h>
#include <OgreImage.h>
#include <OgreMovableObject.h>
#include <OgreRenderWindow.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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
    const std::vector<std::pair<Ogre::MovableObject*, bool>> parts = partsUnder(gizmo().getNode());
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
  // How a handle shows by itself: the pixels where the picture with that
  // handle as the only part of the gizmo shown differs from the picture
  // without the gizmo, and of those the pixels showing `colour` laid over
  // what lies behind with the colour's alpha, as an unlit colour draws
  // (within 0.1 per channel).
  struct HandleSeen {
    int drawn = 0;
    int inColour = 0;
  };
  HandleSeen handleSeen(const ZrvBase3D& handle, const Ogre::ColourValue& colour) {
    const Ogre::Box region = screenBoxOf(handle);
    if (region.getWidth() == 0 || region.getHeight() == 0) return {};
    const std::vector<std::pair<Ogre::MovableObject*, bool>> parts = partsUnder(gizmo().getNode());
    std::vector<Ogre::MovableObject*> own;
    for (const auto& [part, visible] : partsUnder(handle.getNode())) own.push_back(part);
    for (const auto& [part, visible] : parts) {
      part->setVisible(visible && std::find(own.begin(), own.end(), part) != own.end());
    }
    frames(1);
    const Ogre::Image alone = read(region);
    for (const auto& [part, visible] : parts) part->setVisible(false);
    frames(1);
    const Ogre::Image bare = read(region);
    for (const auto& [part, visible] : parts) part->setVisible(visible);
    frames(1);
    HandleSeen seen;
    for (std::uint32_t y = 0; y < region.getHeight(); ++y) {
      for (std::uint32_t x = 0; x < region.getWidth(); ++x) {
        const Ogre::ColourValue with = alone.getColourAt(x, y, 0);
        const Ogre::ColourValue behind = bare.getColourAt(x, y, 0);
        if (std::fabs(with.r - behind.r) + std::fabs(with.g - behind.g) + std::fabs(with.b - behind.b) <= 0.1f) continue;
        ++seen.drawn;
        const Ogre::ColourValue expected = colour * colour.a + behind * (1.0f - colour.a);
        seen.inColour += std::max({std::fabs(with.r - expected.r), std::fabs(with.g - expected.g),
                                   std::fabs(with.b - expected.b)}) < 0.1f;
      }
    }
    return seen;
  }

 private:
  // The movable objects under `top` and its child nodes, with whether each
  // is visible.
  static std::vector<std::pair<Ogre::MovableObject*, bool>> partsUnder(Ogre::SceneNode* top) {
    std::vector<std::pair<Ogre::MovableObject*, bool>> parts;
    std::vector<Ogre::Node*> nodes{top};
    while (!nodes.empty()) {
      auto* node = static_cast<Ogre::SceneNode*>(nodes.back());
      nodes.pop_back();
      for (Ogre::MovableObject* part : node->getAttachedObjects()) parts.emplace_back(part, part->getVisible());
      for (Ogre::Node* child : node->getChildren()) nodes.push_back(child);
    }
    return parts;
  }
  // The window's pixels that the handle's bounds cover, two more each way.
  Ogre::Box screenBoxOf(const ZrvBase3D& handle) const {
    const auto width = static_cast<float>(engine.getWindow()->getWidth());
    const auto height = static_cast<float>(engine.getWindow()->getHeight());
    float left = width;
    float top = height;
    float right = 0;
    float bottom = 0;
    for (const Ogre::Vector3& corner : handle.getNode()->_getWorldAABB().getAllCorners()) {
      Ogre::Vector2 pixel;
      if (!ScreenMapping::projectToWindow(*engine.getCamera(), corner, pixel)) continue;
      left = std::min(left, pixel.x - 2);
      top = std::min(top, pixel.y - 2);
      right = std::max(right, pixel.x + 3);
      bottom = std::max(bottom, pixel.y + 3);
    }
    left = std::max(left, 0.0f);
    top = std::max(top, 0.0f);
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    if (right <= left || bottom <= top) return Ogre::Box(0, 0, 0, 0);
    return Ogre::Box(static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top), static_cast<std::uint32_t>(right),
                     static_cast<std::uint32_t>(bottom));
  }
  Ogre::Image read(const Ogre::Box& region) const {
    Ogre::Image image(Ogre::PF_BYTE_RGBA, region.getWidth(), region.getHeight());
    engine.getWindow()->copyContentsToMemory(region, image.getPixelBox());
    return image;
  }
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
