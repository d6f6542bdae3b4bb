// The 3D label's quad: a rectangle at the node's world position, turned
// towards the camera and rebuilt every frame.
#include "engine/scene/ZrvLabel3D.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/core/ZrvViewpoint.h"

#include <OgreCamera.h>
#include <OgreManualObject.h>
#include <OgreMaterial.h>
#include <OgreSceneNode.h>

#include <cmath>

namespace Zorvane3D {

namespace {

constexpr float kTiny = 0.000001f;

}  // namespace

void ZrvLabel3D::updateBillboardGeometry() {
  if (!manualObject || !node || !material || !engine) return;
  const Ogre::Camera* camera = engine->getCamera();
  if (!camera) return;
  manualObject->clear();
  manualObject->setVisible(isShown());
  if (text.empty()) return;
  const float width = std::fabs(node->_getDerivedScale().x) * labelWidth;
  const float height = aspectRatio * width;
  if (!(width > 0.0f) || !(height > 0.0f) || !std::isfinite(height) || !isShown()) return;

  // The quad stands upright, turned to the eye. A mirrored picture (the
  // Z-axis flip) shows the scene's right-hand side on the left, so there
  // the quad's right runs the other way in the scene: its text reads left
  // to right from every side, and its front still faces the eye.
  const ZrvViewpoint view = ZrvViewpoint::of(*camera);
  const float handed = view.mirrored ? -1.0f : 1.0f;
  const Ogre::Vector3 centre = node->_getDerivedPosition();
  Ogre::Vector3 towardCamera = view.eye - centre;
  if (towardCamera.squaredLength() < kTiny) towardCamera = -view.forward;
  if (towardCamera.length() > 0.0f) towardCamera.normalise();
  Ogre::Vector3 right = handed * Ogre::Vector3::UNIT_Y.crossProduct(towardCamera);
  if (right.squaredLength() < kTiny) right = view.right;
  right.normalise();
  Ogre::Vector3 up = handed * towardCamera.crossProduct(right);
  up.normalise();

  const Ogre::Vector3 halfRight = right * (0.5f * width);
  const Ogre::Vector3 halfUp = up * (0.5f * height);
  const Ogre::Vector3& normal = towardCamera;
  manualObject->begin(material->getName(), Ogre::RenderOperation::OT_TRIANGLE_LIST, Ogre::RGN_DEFAULT);
  // The image's left edge (u = 0) on the camera's left.
  const struct {
    Ogre::Vector3 at;
    float u;
    float v;
  } corners[4] = {{centre - halfRight + halfUp, 0.0f, 0.0f},
                  {centre + halfRight + halfUp, uMax, 0.0f},
                  {centre - halfRight - halfUp, 0.0f, vMax},
                  {centre + halfRight - halfUp, uMax, vMax}};
  for (const auto& corner : corners) {
    manualObject->position(corner.at);
    manualObject->normal(normal);
    manualObject->textureCoord(corner.u, corner.v);
  }
  manualObject->triangle(0, 2, 1);
  manualObject->triangle(1, 2, 3);
  manualObject->end();
}

}  // namespace Zorvane3D
