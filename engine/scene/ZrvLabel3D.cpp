// The 3D label's lifecycle, its script setters and its Lua type.
#include "engine/scene/ZrvLabel3D.h"

#include "engine/app/ZrvEventManager.h"
#include "engine/app/ZrvListenerMode.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/scene/Common3DMembers.h"
#include "engine/scene/SceneObjectGuard.h"

#include <OgreManualObject.h>
#include <OgreMaterial.h>
#include <OgreSceneNode.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace Zorvane3D {

namespace {

// A colour keeps only its low 24 bits, red, green and blue; anything above is dropped, so
// 0x1FF0000 counts as 0xFF0000.
constexpr std::uint32_t kColourMask = 0xFFFFFF;

// 99 is larger than any base in use, so the caller's single comparison with the base stops at a
// foreign character and at a digit the base lacks alike.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// The leading unsigned number of `text` in automatic base; empty when the
// text does not start with a digit or the number passes 32 bits.
std::optional<std::uint32_t> leadingUnsigned(const std::string& text) {
  if (text.empty() || digitValue(text[0]) > 9) return std::nullopt;
  std::size_t at = 0;
  unsigned base = 10;
  if (text[0] == '0') {
    base = 8;
    // A hex prefix counts only when a hex digit follows. "0x" alone stays octal: it reads the 0,
    // stops at the x and gives 0.
    if (text.size() > 2 && (text[1] == 'x' || text[1] == 'X') && digitValue(text[2]) < 16) {
      base = 16;
      at = 2;
    }
  }
  std::uint64_t value = 0;
  for (; at < text.size(); ++at) {
    const int digit = digitValue(text[at]);
    if (digit >= static_cast<int>(base)) break;
    value = value * base + static_cast<unsigned>(digit);
    // Checked after every digit: the value is at most 32 bits before each step, so the 64-bit
    // product cannot wrap before the test sees it.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

ZrvLabel3D::ZrvLabel3D() : ZrvBase3D("Label3D") {}

ZrvLabel3D::~ZrvLabel3D() {
  // While the engine goes down OGRE takes the scene and its resources down
  // itself; only the bus, which outlives every engine, is left to tidy.
  if (engine && engine == Zorvane3DEngine::getEngine() && !Zorvane3DEngine::isShuttingDown()) {
    // A virtual call made from a destructor runs this class's own version, which releases the
    // label's resources before the base part.
    removeFromScene();
  } else if (frameListenerId >= 0) {
    ZrvEventManager::getInstance()->removeEventListener(ZrvEventEnum::FrameRenderingQueued, frameListenerId);
    frameListenerId = -1;
  }
}

void ZrvLabel3D::init() {
  ZrvBase3D::init();
  guardedObjectStep("creating the label", name, [this] { createBillboard(); });
}

void ZrvLabel3D::createBillboard() {
  // A second call does nothing while the billboard exists. If a needed piece is missing the flag
  // stays down, so a later call can still build it.
  if (billboardCreated || !sceneManager || !node || !rootSceneNode || !manualObject) return;
  // This comes first because it sets the material, texture coordinates and proportions that the
  // quad is made from.
  rebuildTexture();
  // OGRE refuses to attach an object that already has a parent, which can be the case when an
  // earlier attempt stopped halfway.
  if (manualObject->isAttached()) manualObject->detachFromParent();
  manualObject->setCastShadows(false);
  manualObject->setDynamic(true);
  rootSceneNode->attachObject(manualObject.get());
  updateBillboardGeometry();
  // A weak reference: the bus must never call a label that went away.
  std::weak_ptr<ZrvBase3D> weak = weak_from_this();
  frameListenerId = ZrvEventManager::getInstance()->addEventListener(
      ZrvEventEnum::FrameRenderingQueued,
      [weak](const std::shared_ptr<ZrvEvent>&) {
        // The lock keeps the label alive for the length of the update. The cast holds because the
        // weak reference was taken from this very label.
        if (const auto self = weak.lock()) static_cast<ZrvLabel3D*>(self.get())->updateBillboardGeometry();
      },
      ZrvListenerMode::Always);
  // Raised last, so if a step above throws, the setters go on storing values without redrawing an
  // unfinished label.
  billboardCreated = true;
}

void ZrvLabel3D::releaseLabelResources() {
  // An id of -1 means no listener. Each part here resets its own marker, so a repeated call finds
  // nothing left to release.
  if (frameListenerId >= 0) {
    ZrvEventManager::getInstance()->removeEventListener(ZrvEventEnum::FrameRenderingQueued, frameListenerId);
    frameListenerId = -1;
  }
  if (manualObject) {
    try {
      if (manualObject->isAttached()) manualObject->detachFromParent();
    } catch (...) {
      // A quad that cannot be detached goes with the object.
    }
    // The quad's section holds the material that goes next.
    manualObject->clear();
  }
  if (!textureName.empty()) {
    MaterialManager::releaseTextureResource(textureName);
    textureName.clear();
  }
  if (material) {
    // The name is copied because the label gives up its own reference before the manager is asked
    // to drop the material.
    const std::string materialName = material->getName();
    material.reset();
    MaterialManager::releaseMaterialResource(materialName);
  }
}

// Lowering the flag lets createBillboard build the label again. textureGeneration is not reset, so
// the new resources get fresh names.
void ZrvLabel3D::removeFromScene() {
  releaseLabelResources();
  billboardCreated = false;
  ZrvBase3D::removeFromScene();
}

// The calls name the base class on purpose: the label's own setters lead back here and would
// recurse without end.
void ZrvLabel3D::setUniformScale(float value) {
  ZrvBase3D::setScaleX(value);
  ZrvBase3D::setScaleY(value);
  ZrvBase3D::setScaleZ(value);
}

// The last axis written wins: scaleX = 2 followed by scaleY = 3 leaves 3 on all three axes.
void ZrvLabel3D::setScaleX(float value) { setUniformScale(value); }

void ZrvLabel3D::setScaleY(float value) { setUniformScale(value); }

void ZrvLabel3D::setScaleZ(float value) { setUniformScale(value); }

// The quad hangs from the scene root and not from the label's node, so it has to be shown or
// hidden separately.
void ZrvLabel3D::applyShown(bool drawn) {
  ZrvBase3D::applyShown(drawn);
  if (!manualObject) return;
  manualObject->setVisible(drawn);
  updateBillboardGeometry();
}

// Before the billboard exists the setters only store their values; createBillboard then draws them
// all in one image.
void ZrvLabel3D::rebuildIfCreated() {
  if (billboardCreated) guardedObjectStep("redrawing the label", name, [this] { rebuildTexture(); });
}

void ZrvLabel3D::setText(const LuaValue& value) {
  std::string next = solObjectToString(value);
  if (next == text) return;
  text = std::move(next);
  rebuildIfCreated();
}

void ZrvLabel3D::setTextColor(const LuaValue& value) {
  // An unusable value comes back as the current colour, so the comparison below also filters it
  // out and no new texture is made.
  const std::uint32_t next = solObjectToColor(value, textColor);
  if (next == textColor) return;
  textColor = next;
  rebuildIfCreated();
}

void ZrvLabel3D::setBgColor(const LuaValue& value) {
  bgColor = solObjectToColor(value, bgColor);
  // There is no early return for an equal colour: writing 0 to a new label changes no value, yet
  // it must turn the black background on.
  hasBgColor = true;
  rebuildIfCreated();
}

void ZrvLabel3D::setGlowColor(const LuaValue& value) {
  glowColor = solObjectToColor(value, glowColor);
  hasGlow = true;
  rebuildIfCreated();
}

void ZrvLabel3D::setBold(const LuaValue& value) {
  // Nil, strings and other types leave this false and so switch bold off; of the numbers only zero
  // does.
  bool next = false;
  if (value.type() == LuaType::Boolean) {
    next = value.as<bool>();
  } else if (value.type() == LuaType::Integer || value.type() == LuaType::Float) {
    next = value.as<double>() != 0.0;
  }
  if (next == bold) return;
  bold = next;
  rebuildIfCreated();
}

void ZrvLabel3D::setLabelWidth(const LuaValue& value) {
  if (value.type() != LuaType::Integer && value.type() != LuaType::Float) return;
  // Narrowing comes before the check, so a double too large for a float, such as 1e300, is refused
  // as infinite. The image does not depend on the width, so only the quad is laid out again.
  const auto next = static_cast<float>(value.as<double>());
  // NaN or infinity would put the quad's corners nowhere.
  if (!std::isfinite(next) || next == labelWidth) return;
  labelWidth = next;
  updateBillboardGeometry();
}

std::uint32_t ZrvLabel3D::solObjectToColor(const LuaValue& value, std::uint32_t current) {
  switch (value.type()) {
    case LuaType::Integer:
      // Negative numbers wrap: -1 becomes 0xFFFFFF.
      return static_cast<std::uint32_t>(value.as<LuaInteger>()) & kColourMask;
    case LuaType::Float: {
      const double number = std::trunc(value.as<double>());
      // NaN fails both range comparisons below and would reach the integer cast, whose result is
      // then undefined.
      if (std::isnan(number)) return current;
      constexpr double kLow = static_cast<double>(std::numeric_limits<std::int64_t>::min());
      constexpr double kHigh = static_cast<double>(std::numeric_limits<std::int64_t>::max());
      // Out-of-range doubles are clamped because casting them is undefined. kHigh rounds up to
      // 2^63, one past the largest integer, hence >= and not >. Infinity thus ends as 0xFFFFFF
      // after the mask.
      const std::int64_t whole = number <= kLow    ? std::numeric_limits<std::int64_t>::min()
                                 : number >= kHigh ? std::numeric_limits<std::int64_t>::max()
                                                   : static_cast<std::int64_t>(number);
      return static_cast<std::uint32_t>(whole) & kColourMask;
    }
    case LuaType::String: {
      // '255' gives 255 and '010' gives 8, while '#FF0000' and '-1' do not start with a digit and
      // keep the current colour.
      const auto parsed = leadingUnsigned(value.as<std::string>());
      return parsed ? *parsed & kColourMask : current;
    }
    default:
      return current;
  }
}

void ZrvLabel3D::initLua(lua_State* L) {
  LuaClass<ZrvLabel3D> type(L, "ZrvLabel3D");
  // Scripts must get the label in a shared_ptr: createBillboard takes weak_from_this, which would
  // be empty without one, and the frame listener would then never update the quad.
  type.factories([] { return std::make_shared<ZrvLabel3D>(); }).bases<ZrvBase3D>();
  bindCommon3DMembers(type, {"init", "addToScene", "removeFromScene", "clear", "remove", "getNode", "xmlId", "guid",
                             "name", "level", "gizmoEnabled", "visible", "alpha", "castShadowsEnable", "x", "y", "z",
                             "scaleX", "scaleY", "scaleZ"});
  type.property("text", &ZrvLabel3D::getText, &ZrvLabel3D::setText)
      .writeOnly("textColor", &ZrvLabel3D::setTextColor)
      .writeOnly("bgColor", &ZrvLabel3D::setBgColor)
      .writeOnly("glowColor", &ZrvLabel3D::setGlowColor)
      .writeOnly("bold", &ZrvLabel3D::setBold)
      .property("width", &ZrvLabel3D::getLabelWidth, &ZrvLabel3D::setLabelWidth)
      .readOnly("playerName", ownMember<ZrvLabel3D>(&ZrvBase3D::getResolvedPlayerName));
}

}  // namespace Zorvane3D
