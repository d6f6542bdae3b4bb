// Copies along the gizmo's copy arrows, and the smart-copy session that
// learns a step from the newest copy.
#include "editor/blocks/Block.h"
#include "editor/blocks/BlocksHelper.h"
#include "engine/app/ZrvBlockSelectedEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/ZrvEditGroup.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/scene/ZrvBase3D.h"
#include "engine/script/ZrvEulerHelper.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreAxisAlignedBox.h>
#include <OgreEntity.h>
#include <OgreQuaternion.h>
#include <OgreSceneNode.h>
#include <OgreVector.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>

namespace Zorvane3D {

// The copied model as its live object shows it before the copy.
struct BlocksHelper::SmartCopySourceSnapshot {
  int sourceId = -1;
  Ogre::Vector3 position = Ogre::Vector3::ZERO;
  Ogre::Vector3 rotation = Ogre::Vector3::ZERO;
  Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
  // World orientation of the object's node.
  Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
};

// What the placement (and the step) wrote to the copy, per axis.
struct BlocksHelper::SmartCopyAxisWrite {
  float position[3] = {0, 0, 0};
  // The copy's pivot on each axis as its document has it.
  float axis[3] = {0, 0, 0};
  // Gates what reaches the live object, and tells the step whether to start from `position` here
  // or from the document.
  bool written[3] = {false, false, false};
  // A smart copy: the pivot goes to the live object too.
  bool withAxis = false;
};

struct BlocksHelper::SmartCopySpiralResult {
  Ogre::Vector3 rotation = Ogre::Vector3::ZERO;
  Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
  Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
  bool applied = false;
};

// The newest copy as it was made, and the step learned from a change to it.
struct BlocksHelper::SmartCopySession {
  // The id of the newest copy. A smart copy can learn only when its source is that copy, that is,
  // when the user copies it again.
  int sourceId = -1;
  Ogre::Vector3 direction = Ogre::Vector3::ZERO;
  Ogre::Vector3 basePosition = Ogre::Vector3::ZERO;
  Ogre::Quaternion baseOrientation = Ogre::Quaternion::IDENTITY;
  Ogre::Vector3 baseScale = Ogre::Vector3::UNIT_SCALE;
  bool hasStep = false;
  // In the moved copy's own axes.
  Ogre::Vector3 stepTranslation = Ogre::Vector3::ZERO;
  Ogre::Quaternion stepRotation = Ogre::Quaternion::IDENTITY;
  Ogre::Vector3 stepScale = Ogre::Vector3::UNIT_SCALE;
};

bool BlocksHelper::smartCopyAutoScale = false;
bool BlocksHelper::smartCopyAutoScaleAdd = true;
BlocksHelper::SmartCopySession BlocksHelper::smartCopySession;

namespace {

constexpr const char* kPositionNames[3] = {"x", "y", "z"};
constexpr const char* kAxisNames[3] = {"xAxis", "yAxis", "zAxis"};

// Changes below these teach no step.
constexpr float kStillShift = 0.001f;
// In radians, as `turnAngle` returns it; about 0.006 degrees.
constexpr float kStillTurn = 0.0001f;
constexpr float kStillScale = 0.001f;
// Compared per component of the direction vector, not as an angle.
constexpr float kSameDirection = 0.0001f;

float numberOf(const pugi::xml_node& node, const char* name, float fallback) {
  return Zorvane3DUtils::safeStof(node.attribute(name).value(), fallback);
}

bool isFiniteVector(const Ogre::Vector3& value) {
  return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z);
}

// The angle of a turn, from the length of its vector part: exact near no
// turn at all, where arccos(2w² - 1) would read rounding as a turn.
float turnAngle(const Ogre::Quaternion& turn) {
  const float vector = std::sqrt(turn.x * turn.x + turn.y * turn.y + turn.z * turn.z);
  // Taking `w` without its sign makes a quaternion and its negative, which are the same turn, give
  // the same angle from 0 to pi. A quarter turn has vector length and `w` of about 0.7071 each, so
  // atan2 gives 0.785 and the result is 1.571.
  return 2.0f * std::atan2(vector, std::fabs(turn.w));
}

// Keeps the session through the copy's own gizmo detach.
class CopyInProgress {
 public:
  // A counter rather than a flag, so nested copies keep the session until the outermost one ends.
  // The destructor lowers it on every way out of the copy.
  explicit CopyInProgress(int& counter) : counter(counter) { ++counter; }
  ~CopyInProgress() { --counter; }
  CopyInProgress(const CopyInProgress&) = delete;
  CopyInProgress& operator=(const CopyInProgress&) = delete;

 private:
  int& counter;
};

}  // namespace

int& BlocksHelper::smartCopySuppressResetCounter() {
  static int counter = 0;
  return counter;
}

void BlocksHelper::resetSmartCopySession() {
  if (smartCopySuppressResetCounter() > 0) return;
  // The fresh session has source id -1 and no step, so the next smart copy of an element with an
  // id finds no match and only records its direction.
  smartCopySession = SmartCopySession{};
}

void BlocksHelper::onBlockCopy(const std::shared_ptr<Block>& block, const Ogre::Vector3& direction, int count) {
  performCopyOperation(block, direction, count, false);
}

void BlocksHelper::onBlockSmartCopy(const std::shared_ptr<Block>& block, const Ogre::Vector3& direction,
                                    int count) {
  performCopyOperation(block, direction, count, true);
}

void BlocksHelper::performCopyOperation(const std::shared_ptr<Block>& block, const Ogre::Vector3& direction,
                                        int count, bool smart) {
  {
    const pugi::xml_node element = elementOf(block);
    // The parent must be an element, which rules out the document's root. A null block or an
    // outdated tree gives an empty element and stops here as well, before anything is changed.
    if (!element || element.parent().type() != pugi::node_element || !sourceFiles) return;
  }
  // Declared before the edit group, so it is destroyed after it: the group closes while session
  // resets are still held off.
  const CopyInProgress inProgress(smartCopySuppressResetCounter());
  if (!isFiniteVector(direction)) return;
  const ZrvEditGroup group(sourceFiles);
  // Each pass copies the copy before it; a loop, so a long chain needs no
  // deeper stack than one copy.
  std::shared_ptr<Block> current = block;
  // The loop ends only through the returns inside. With `count` 3 the passes run at 3, 2 and 1 and
  // make three copies; zero or a negative count still makes one, because `remaining` is read only
  // after the copy.
  for (int remaining = count;; --remaining) {
    pugi::xml_node element = elementOf(current);
    pugi::xml_node parent = element.parent();
    ZrvBase3D* model = is3DModelBlock(element) ? current->get3DModel() : nullptr;
    Ogre::Entity* entity = model ? model->getEntity() : nullptr;
    // A box without bounds gives no place to copy to.
    if (!entity || entity->getBoundingBox().isInfinite()) {
      onBlockDuplicate(current, "Same");
      return;
    }
    SmartCopySourceSnapshot snapshot;
    snapshot.sourceId = element.attribute("id").as_int(-1);
    snapshot.position = Ogre::Vector3(model->getX(), model->getY(), model->getZ());
    snapshot.rotation = Ogre::Vector3(model->getRotationX(), model->getRotationY(), model->getRotationZ());
    snapshot.scale = model->getScale();
    if (Ogre::SceneNode* node = model->getNode()) snapshot.orientation = node->_getDerivedOrientation();
    // Must run before the copy is made: it compares the source with the baseline in the session,
    // and `mirrorSmartCopyToLiveModel` overwrites that baseline with the new copy further down.
    if (smart) updateSmartCopySession(snapshot, direction);

    pugi::xml_node copy = duplicateSmartCopyXml(parent, element);
    if (!copy) return;
    // The entity's box is in the mesh's own units, without scale or turn, so the snapshot's scale
    // and orientation go along with it.
    SmartCopyAxisWrite written = applySmartCopyEdgeToEdge(copy, element, direction, entity->getBoundingBox(),
                                                          snapshot.orientation, snapshot.scale, smart);
    SmartCopySpiralResult spiral;
    if (smart) {
      applySmartCopyAutoScale(copy);
      // Comes last of the document writes because it adds its shift to the positions in `written`.
      // Its scale is computed from the snapshot, not from the copy's text.
      spiral = applySmartCopySpiralDelta(copy, snapshot, written);
    }
    // Only now, with placement, pivot, scale and step in the document, is the element run, so its
    // live object starts from the finished attributes.
    announceNewElement(copy, parent, element);

    const int copyId = copy.attribute("id").as_int(-1);
    Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
    if (copyId >= 0 && engine) {
      // Done for plain copies too, so the session's baseline follows the newest copy whichever
      // kind made it.
      if (ZrvBase3D* live = engine->getObjByXmlId(copyId)) mirrorSmartCopyToLiveModel(live, direction, written, spiral);
    }
    if (copyId < 0) return;
    // Another pass needs the new copy's block, which becomes the next source. If the tree has
    // none, the chain ends early and the copy just made is the one announced.
    std::shared_ptr<Block> next = remaining >= 2 && ui ? Block::getBlockById(copyId) : nullptr;
    if (next) {
      current = next;
      continue;
    }
    if (engine) {
      engine->fireEvents(ZrvEventEnum::BlockSelected,
                         std::make_shared<ZrvBlockSelectedEvent>(ZrvEventEnum::BlockSelected, copyId));
    }
    return;
  }
}

void BlocksHelper::updateSmartCopySession(const SmartCopySourceSnapshot& snapshot, const Ogre::Vector3& direction) {
  SmartCopySession& session = smartCopySession;
  const Ogre::Vector3 turned = direction - session.direction;
  const bool sameDirection = std::fabs(turned.x) <= kSameDirection && std::fabs(turned.y) <= kSameDirection &&
                             std::fabs(turned.z) <= kSameDirection;
  // Another source or another direction drops the learned step. The base values can stay as they
  // are, since the mirror step sets them once the copy is live.
  if (snapshot.sourceId != session.sourceId || !sameDirection) {
    session.hasStep = false;
    session.stepTranslation = Ogre::Vector3::ZERO;
    session.stepRotation = Ogre::Quaternion::IDENTITY;
    session.stepScale = Ogre::Vector3::UNIT_SCALE;
    session.direction = direction;
    return;
  }
  // A learned step stays fixed while each newest copy is copied on in the same direction; later
  // changes by hand do not alter it until the session is reset or the source or direction changes.
  if (session.hasStep) return;
  // Turned into the moved copy's own axes so that the step can be replayed from any orientation. A
  // copy turned 90 degrees about y and moved by (0, 0, -2) in the world gives the shift (2, 0, 0).
  const Ogre::Vector3 shift = snapshot.orientation.Inverse() * (snapshot.position - session.basePosition);
  // The turn as seen from the base orientation: base times `turn` is the present orientation. That
  // is why the step is later multiplied on the right.
  const Ogre::Quaternion turn = session.baseOrientation.Inverse() * snapshot.orientation;
  Ogre::Vector3 factor;
  for (int i = 0; i < 3; ++i) {
    // Scale is learned as a ratio: from 1 to 1.1 gives 1.1. A base of zero cannot be divided by,
    // so the new scale itself serves as the factor.
    factor[i] = session.baseScale[i] != 0 ? snapshot.scale[i] / session.baseScale[i] : snapshot.scale[i];
  }
  bool still = turnAngle(turn) <= kStillTurn;
  for (int i = 0; i < 3; ++i) {
    still = still && std::fabs(factor[i] - 1) <= kStillScale && std::fabs(shift[i]) <= kStillShift;
  }
  // Position, turn and scale must all be within their limits to count as unchanged; one axis
  // beyond its limit is enough to learn the whole step.
  if (still) return;
  session.hasStep = true;
  session.stepTranslation = shift;
  session.stepRotation = turn;
  session.stepScale = factor;
}

pugi::xml_node BlocksHelper::duplicateSmartCopyXml(pugi::xml_node parent, pugi::xml_node source) {
  // The store is given a copy held outside the edited document. `detached` dies with `scratch` on
  // return, so only the node that the store hands back may leave this method.
  pugi::xml_document scratch;
  const pugi::xml_node detached = scratch.append_copy(source);
  pugi::xml_node copy = sourceFiles->insertCopyAfter(parent, detached, source);
  // The copied subtree still carries the source's ids. They must be replaced before the caller
  // reads `id` to find the live object and the block.
  if (copy) assignIdsRecursive(copy);
  return copy;
}

BlocksHelper::SmartCopyAxisWrite BlocksHelper::applySmartCopyEdgeToEdge(pugi::xml_node copy, pugi::xml_node source,
                                                                        const Ogre::Vector3& direction,
                                                                        const Ogre::AxisAlignedBox& box,
                                                                        const Ogre::Quaternion& orientation,
                                                                        const Ogre::Vector3& scale, bool smart) {
  SmartCopyAxisWrite result;
  result.withAxis = smart;
  const Ogre::Vector3 half = box.getHalfSize();
  Ogre::Vector3 offset = Ogre::Vector3::ZERO;
  for (int i = 0; i < 3; ++i) {
    // An axis that only the turned offset reaches keeps the copied pivot.
    if (smart) result.axis[i] = numberOf(copy, kAxisNames[i], 0);
    // Compared exactly: an axis with any direction at all gets an offset, scaled by that
    // component.
    if (direction[i] == 0) continue;
    const float edge = direction[i] * half[i];
    if (smart) {
      // Along x with half size 2 and a source pivot of 0, the offset is 2 and the copy's pivot
      // becomes 2; copying that copy gives 2 + 2 = 4. The plain branch moves by the full box size,
      // 4, each time.
      offset[i] = numberOf(source, kAxisNames[i], 0) + edge;
      if (writeNumber(copy, kAxisNames[i], edge)) result.axis[i] = edge;
    } else {
      offset[i] = 2 * edge;
    }
    // Marks the axis as wanted even if the turned offset comes out as zero on it, so the loop
    // below still writes its position.
    result.written[i] = true;
  }
  // Scale applies along the model's own axes, so it must come before the turn. An offset of (4, 0,
  // 0) with scale (2, 1, 1) becomes (8, 0, 0), and a 90 degree turn about y makes that (0, 0, -8).
  const Ogre::Vector3 world = orientation * (offset * scale);
  for (int i = 0; i < 3; ++i) {
    if (world[i] == 0 && !result.written[i]) continue;
    const float value = numberOf(copy, kPositionNames[i], 0) + world[i];
    // Replaces the mark with the outcome of the write, so a value refused as not finite is not
    // passed to the live object either.
    result.written[i] = writeNumber(copy, kPositionNames[i], value);
    result.position[i] = value;
  }
  return result;
}

void BlocksHelper::applySmartCopyAutoScale(pugi::xml_node copy) {
  if (!smartCopyAutoScale) return;
  const float nudge = smartCopyAutoScaleAdd ? 0.01f : -0.01f;
  // A missing `scaleY` counts as 1. As the sign alternates, a chain from 1 goes to 1.01, back to
  // 1.00, then to 1.01 again.
  writeNumber(copy, "scaleY", numberOf(copy, "scaleY", 1) + nudge);
  smartCopyAutoScaleAdd = !smartCopyAutoScaleAdd;
}

BlocksHelper::SmartCopySpiralResult BlocksHelper::applySmartCopySpiralDelta(pugi::xml_node copy,
                                                                            const SmartCopySourceSnapshot& snapshot,
                                                                            SmartCopyAxisWrite& written) {
  SmartCopySpiralResult result;
  // Without a step the result carries the source's own values; the mirror step falls back on this
  // orientation when the live object has no node.
  result.rotation = snapshot.rotation;
  result.scale = snapshot.scale;
  result.orientation = snapshot.orientation;
  const SmartCopySession& session = smartCopySession;
  if (!session.hasStep) return result;
  result.applied = true;
  // Multiplied on the right, so the learned turn happens about the source's own axes, as it was
  // measured.
  const Ogre::Quaternion turned = snapshot.orientation * session.stepRotation;
  float pitch = 0;
  float yaw = 0;
  float roll = 0;
  ZrvEulerHelper::decomposeYXZ(turned, pitch, yaw, roll);
  writeNumber(copy, "rotationX", pitch);
  writeNumber(copy, "rotationY", yaw);
  writeNumber(copy, "rotationZ", roll);
  // The same turn is written as angles and as a quaternion; both must come from `turned`, or the
  // document would describe two different orientations.
  writeNumber(copy, "orientationX", turned.x);
  writeNumber(copy, "orientationY", turned.y);
  writeNumber(copy, "orientationZ", turned.z);
  writeNumber(copy, "orientationW", turned.w);

  // Uses the copy's new orientation, so the path bends with each copy. With the step (2, 0, 0) and
  // a quarter turn about y, a source already turned by 90 degrees gives a copy at 180, and the
  // shift becomes (-2, 0, 0).
  const Ogre::Vector3 shift = turned * session.stepTranslation;
  for (int i = 0; i < 3; ++i) {
    if (shift[i] == 0) continue;
    // Starts from the edge-to-edge position where one was written, so both moves add up: placed at
    // 4 with a shift of 1, the copy ends at 5.
    const float from = written.written[i] ? written.position[i] : numberOf(copy, kPositionNames[i], 0);
    const float value = from + shift[i];
    // After a refused write the earlier placement stays, in the document and in `written` alike.
    if (!writeNumber(copy, kPositionNames[i], value)) continue;
    written.position[i] = value;
    written.written[i] = true;
  }
  // The ratio compounds along the chain: a source at 1.1 with the factor 1.1 gives a copy at 1.21.
  const Ogre::Vector3 scale = snapshot.scale * session.stepScale;
  writeNumber(copy, "scaleX", scale.x);
  writeNumber(copy, "scaleY", scale.y);
  writeNumber(copy, "scaleZ", scale.z);
  result.rotation = Ogre::Vector3(pitch, yaw, roll);
  result.scale = scale;
  result.orientation = turned;
  return result;
}

void BlocksHelper::mirrorSmartCopyToLiveModel(ZrvBase3D* object, const Ogre::Vector3& direction,
                                              const SmartCopyAxisWrite& written, const SmartCopySpiralResult& spiral) {
  using AxisSetter = void (ZrvBase3D::*)(float);
  static constexpr AxisSetter kSetAxis[3] = {&ZrvBase3D::setAxisX, &ZrvBase3D::setAxisY, &ZrvBase3D::setAxisZ};
  static constexpr AxisSetter kSetPosition[3] = {&ZrvBase3D::setX, &ZrvBase3D::setY, &ZrvBase3D::setZ};
  for (int i = 0; i < 3; ++i) {
    if (!written.written[i]) continue;
    if (written.withAxis) (object->*kSetAxis[i])(written.axis[i]);
    (object->*kSetPosition[i])(written.position[i]);
  }
  // Without a step, orientation and scale stay as running the new element left them.
  if (spiral.applied) {
    object->setOrientation(spiral.orientation);
    object->setScale(spiral.scale);
  }
  // Records the baseline after the setters, read back through the same getters as the next
  // snapshot. A copy left alone then compares equal and teaches no step, whereas recording it
  // earlier would make this placement look like a change by the user.
  SmartCopySession& session = smartCopySession;
  session.sourceId = object->getXmlId();
  session.direction = direction;
  session.basePosition = Ogre::Vector3(object->getX(), object->getY(), object->getZ());
  Ogre::SceneNode* node = object->getNode();
  session.baseOrientation = node ? node->_getDerivedOrientation() : spiral.orientation;
  session.baseScale = object->getScale();
}

}  // namespace Zorvane3D
