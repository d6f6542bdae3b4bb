// The selection outline: the twelve edges of the box around everything
// visible under the object's node, white while selected and yellow while
// the gizmo holds the object.
#include "engine/scene/ZrvBase3D.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/scene/EntityBounds.h"

#include <OgreEntity.h>
#include <OgreManualObject.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <array>
#include <stdexcept>

namespace Zorvane3D {

namespace {

const Ogre::ColourValue kGizmoOutline(1.0f, 1.0f, 0.0f, 1.0f);

// The outline's mark material: unlit, so that the colour reads the same
// from every side and whatever the game's lights and reloads do.
std::string outlineMaterial(Zorvane3DEngine& engine, const Ogre::ColourValue& colour) {
  const std::shared_ptr<MaterialManager> materials = engine.getMaterialManager();
  if (!materials) throw std::runtime_error("the engine has no material service");
  return materials->generateMarkMaterial(colour, true);
}

// The box around the node's visible subtree in the node's own space; null
// when nothing visible is found or the node's scale cannot be undone.
Ogre::AxisAlignedBox boundsInNodeSpace(Ogre::SceneNode& node) {
  // The result is treated as a world-space box, whatever the function's name suggests; the inverse
  // transform below brings it into the node's space.
  const Ogre::AxisAlignedBox world = computeLocalBoundsFromNodeSubtree(&node);
  if (world.isNull() || world.isInfinite()) return {};
  const Ogre::Vector3& scale = node._getDerivedScale();
  if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f) return {};
  const Ogre::Affine3 toNode = node._getFullTransform().inverse();
  Ogre::AxisAlignedBox local;
  // All eight corners are needed because a rotated box has its extremes at any of them. The result
  // can be larger than the object: for a node turned 45 degrees about y, a world box 2 wide in x
  // and z becomes about 2.83 wide in both.
  for (const Ogre::Vector3& corner : world.getAllCorners()) {
    local.merge(toNode * corner);
  }
  return local;
}

}  // namespace

void ZrvBase3D::updateBoundingBox() {
  if (!node) return;
  const bool show = boundingBoxEnabled && (gizmoSelected || selected);
  // Yellow wins when the object is both selected and held by the gizmo.
  toggleBoundingBox(show, boundingBoxEnabled && gizmoSelected ? kGizmoOutline : Ogre::ColourValue::White);
}

void ZrvBase3D::setBoundingBoxEnabled(bool value) {
  boundingBoxEnabled = value;
  updateBoundingBox();
}

// Without a node the flag is not stored at all, unlike setBoundingBoxEnabled(), which keeps its
// value either way.
void ZrvBase3D::setGizmoSelected(bool value) {
  if (value == gizmoSelected || !node) return;
  gizmoSelected = value;
  updateBoundingBox();
}

// Creates, recolours or removes the outline to match the arguments; repeating a call with the same
// ones changes nothing. An existing outline keeps its geometry here, and refreshBoundingBox() is
// the way to rebuild it.
void ZrvBase3D::toggleBoundingBox(bool show, Ogre::ColourValue colour) {
  if (!node || !sceneManager) return;
  if (!show) {
    if (!boundingBoxObject) return;
    // The node goes first, since removing it looks at the outline's parent and so needs the
    // outline alive.
    destroyBoundingBoxNode();
    sceneManager->destroyManualObject(boundingBoxObject);
    boundingBoxObject = nullptr;
    return;
  }
  if (boundingBoxObject) {
    if (colour == boundingBoxColour) return;
    if (boundingBoxObject->getSections().empty()) throw std::out_of_range("the outline has no section");
    // Fetched before the colour is stored: if this throws, boundingBoxColour still describes what
    // is drawn and the next call tries again.
    const std::string materialName = outlineMaterial(*engine, colour);
    boundingBoxColour = colour;
    boundingBoxObject->getSections().front()->setMaterialName(materialName,
                                                      Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    return;
  }
  if (!engine) return;
  const std::string base = entity ? entity->getName() : name + "_" + id;
  const Ogre::AxisAlignedBox box = boundsInNodeSpace(*node);
  if (box.isNull()) return;
  // Also fetched before anything is created, so an exception leaves no half-built outline in the
  // scene manager.
  const std::string materialName = outlineMaterial(*engine, colour);

  Ogre::ManualObject* outline = sceneManager->createManualObject(base + "_BoundingBox");
  outline->setDynamic(true);
  // With no query flags the outline matches no scene query mask, so ray queries pass it by.
  outline->setQueryFlags(0);
  const Ogre::Vector3& low = box.getMinimum();
  const Ogre::Vector3& high = box.getMaximum();
  const std::array<Ogre::Vector3, 8> c = {
      Ogre::Vector3(low.x, low.y, low.z),  Ogre::Vector3(high.x, low.y, low.z),  Ogre::Vector3(high.x, high.y, low.z),
      Ogre::Vector3(low.x, high.y, low.z), Ogre::Vector3(low.x, low.y, high.z),  Ogre::Vector3(high.x, low.y, high.z),
      Ogre::Vector3(high.x, high.y, high.z), Ogre::Vector3(low.x, high.y, high.z)};
  // Pairs of corner indices, two for each of the twelve edges: four around the low z face (0 to
  // 3), four around the high z face (4 to 7), and four joining them.
  constexpr std::array<int, 24> kEdges = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
  outline->begin(materialName, Ogre::RenderOperation::OT_LINE_LIST,
                 Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
  for (int corner : kEdges) {
    outline->position(c[corner]);
  }
  outline->end();
  boundingBoxObject = outline;
  boundingBoxColour = colour;
  // As a child of the object's node the outline follows its movement, rotation and scale, which is
  // why the corners are in node space.
  boundingBoxNode = node->createChildSceneNode(base + "_BoundingBoxNode");
  boundingBoxNode->attachObject(outline);
}

// Rebuilds the outline around the present bounds in its present colour. The old one must go first,
// because toggleBoundingBox() returns early for an outline of the same colour. If nothing visible
// is left, the object ends up without an outline.
void ZrvBase3D::refreshBoundingBox() {
  if (!entity || !boundingBoxObject || !sceneManager) return;
  const Ogre::ColourValue colour = boundingBoxColour;
  destroyBoundingBoxNode();
  sceneManager->destroyManualObject(boundingBoxObject);
  boundingBoxObject = nullptr;
  toggleBoundingBox(true, colour);
}

// Takes away the node but leaves the outline object to the caller, who destroys it afterwards.
// Does nothing when there is no node.
void ZrvBase3D::destroyBoundingBoxNode() {
  if (!boundingBoxNode) return;
  if (boundingBoxObject && boundingBoxObject->getParentSceneNode() == boundingBoxNode) {
    boundingBoxNode->detachObject(boundingBoxObject);
  }
  if (Ogre::SceneNode* parent = boundingBoxNode->getParentSceneNode()) parent->removeChild(boundingBoxNode);
  sceneManager->destroySceneNode(boundingBoxNode);
  boundingBoxNode = nullptr;
}

}  // namespace Zorvane3D
