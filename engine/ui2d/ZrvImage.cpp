/*
 * Keeps an ImGui sprite in step with a picture's canvas placement and its OGRE texture. Placement
 * setters store canvas units (1280 x 720) and call updateSprite, which turns them into one screen
 * rectangle for both drawing and hit tests. A new picture name goes through loadTexture, which
 * checks the name, swaps the texture and then updates the sprite. Until a texture has loaded,
 * updateSprite returns at once, so placement values are merely stored and take effect with the
 * first successful load.
 */
#include "engine/ui2d/ZrvImage.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/ui2d/Common2DMembers.h"
#include "engine/ui2d/ZrvSprite.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/FileManager.h"

#include <OgreCamera.h>
#include <OgreRay.h>
#include <OgreTextureManager.h>
#include <OgreVector.h>

#include <cstdint>
#include <exception>

namespace Zorvane3D {

namespace {

ImTextureID textureIdOf(const Ogre::TexturePtr& texture) {
  // Widened to pointer size first, so that the reinterpret_cast starts from an integer as wide as
  // a pointer. The texture must not be null.
  return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture->getHandle()));
}

}  // namespace

ZrvImage::ZrvImage() = default;

ZrvImage::~ZrvImage() {
  // The sprite draws with the texture's handle: both go together.
  sprite.reset();
  texture.reset();
}

bool ZrvImage::isSafePictureName(const std::string& name) {
  return !FileManager::hasParentTraversal(name) && !FileManager::isRootedName(name);
}

void ZrvImage::setName(const std::string& value) {
  ZrvBase2D::setName(value);
  if (sprite) sprite->name = value;
}

void ZrvImage::setX(float value) {
  x = value;
  updateSprite();
}

void ZrvImage::setY(float value) {
  y = value;
  updateSprite();
}

void ZrvImage::setScaleX(float value) {
  scaleX = value;
  updateSprite();
}

void ZrvImage::setScaleY(float value) {
  scaleY = value;
  updateSprite();
}

void ZrvImage::setPivotX(float value) {
  pivotX = value;
  updateSprite();
}

void ZrvImage::setPivotY(float value) {
  pivotY = value;
  updateSprite();
}

void ZrvImage::setRealX(float value) {
  // x holds canvas units whichever setter wrote it, so the screen value is converted before it is
  // stored.
  x = convertRealXTo1280(value);
  updateSprite();
}

void ZrvImage::setRealY(float value) {
  y = convertRealYTo720(value);
  updateSprite();
}

void ZrvImage::setAlpha(float value) {
  ZrvBase2D::setAlpha(value);
  // Reads the member, not the argument, because the base class limits it: 1.5 is kept as 1.
  if (sprite) sprite->color.w = alpha;
}

void ZrvImage::setAutoCenter(int value) {
  autoCenter = value != 0;
  updateSprite();
}

void ZrvImage::init() {
  if (!picture.empty() && !textureLoaded) loadTexture();
}

void ZrvImage::addToScene(ZrvBase2D* parentObject) {
  if (Zorvane3DEngine* live = liveEngine()) live->add2DObject(this, parentObject);
}

void ZrvImage::setPicture(const std::string& value) {
  // An unchanged name returns here even if its load failed; init is the way to try it again.
  if (value == picture) return;
  picture = value;
  textureLoaded = false;
  if (!picture.empty()) loadTexture();
}

void ZrvImage::loadTexture() {
  if (picture.empty()) return;
  const bool firstReport = reportedNames.insert(picture).second;
  if (!isSafePictureName(picture)) {
    if (firstReport) {
      ZrvLog::warning("ZrvImage: refused picture '" + ZrvLog::printable(picture) + "': it leaves the asset folders");
    }
    textureLoaded = false;
    return;
  }
  try {
    if (!Ogre::TextureManager::getSingletonPtr()) throw std::runtime_error("no texture manager");
    // Loaded into a local first, so that a failure throws before the texture in use is touched.
    Ogre::TexturePtr loaded = MaterialManager::loadPictureTexture(picture);
    if (!loaded) throw std::runtime_error("no texture");
    texture = std::move(loaded);
    textureWidth = static_cast<int>(texture->getWidth());
    textureHeight = static_cast<int>(texture->getHeight());
    // Raised before updateSprite, which does nothing while it is down.
    textureLoaded = true;
    updateSprite();
  } catch (const std::exception& error) {
    textureLoaded = false;
    if (firstReport) {
      ZrvLog::message("ZrvImage: cannot load picture '" + ZrvLog::printable(picture) + "': " + error.what());
    }
  }
}

void ZrvImage::updateSprite() {
  if (!textureLoaded || !texture) return;
  const float sx = convertXToScreen(x);
  const float sy = convertYToScreen(y);
  // Screen pixels per canvas unit: in a 1920 x 1080 viewport both are 1.5, and a 256 x 128 picture
  // at scale 1 covers 384 x 192.
  const float unitX = viewport.width / 1280.0f;
  const float unitY = viewport.height / 720.0f;
  const float w = static_cast<float>(textureWidth) * scaleX * unitX;
  const float h = static_cast<float>(textureHeight) * scaleY * unitY;
  // The pivot is scaled with the picture, so the same picture point stays on the position: pivot
  // 50 at scale 2 moves the corner 100 canvas units. Centring ignores the pivot.
  const ImVec2 offset = autoCenter ? ImVec2(-w / 2.0f, -h / 2.0f)
                                   : ImVec2(-pivotX * scaleX * unitX, -pivotY * scaleY * unitY);
  const ImVec2 corner(sx + offset.x, sy + offset.y);
  const ImTextureID id = textureIdOf(texture);
  if (sprite) {
    sprite->position = corner;
    sprite->size = ImVec2(w, h);
    sprite->texture = id;
    sprite->textureWidth = textureWidth;
    sprite->textureHeight = textureHeight;
  } else {
    sprite = std::make_shared<ZrvSprite>(name, id, textureWidth, textureHeight, corner, ImVec2(w, h), ImVec2(0, 0),
                                         ImVec4(1, 1, 1, 1), ImVec2(0, 0), ImVec2(1, 1));
  }
  sprite->color = ImVec4(1, 1, 1, alpha);
  updateCachedBounds(corner.x, corner.y, w, h);
}

ZrvBase2D::Bounds ZrvImage::getSpriteRect() const {
  if (!sprite) return {};
  return {sprite->position.x, sprite->position.y, sprite->position.x + sprite->size.x,
          sprite->position.y + sprite->size.y};
}

void ZrvImage::draw(const Ogre::RenderTargetViewportEvent& /*event*/) {
  if (!visible || !sprite || !ImGui::GetCurrentContext()) return;
  // The viewport can change between frames without a setter call, so the placement is worked out
  // again here.
  updateSprite();
  sprite->draw();
}

bool ZrvImage::isPointInside(float px, float py) { return visible && sprite && isPointInsideCachedBounds(px, py); }

void ZrvImage::clear() {
  sprite.reset();
  texture.reset();
  // The picture name is kept, so init can load it again after a clear, while setPicture with the
  // same name returns early.
  textureLoaded = false;
  ZrvBase2D::clear();
}

Ogre::Vector3 ZrvImage::getPosition() const {
  Zorvane3DEngine* live = liveEngine();
  Ogre::Camera* camera = live ? live->getCamera() : nullptr;
  if (!camera) return Ogre::Vector3::ZERO;
  const auto width = static_cast<float>(live->getWindowWidth());
  const auto height = static_cast<float>(live->getWindowHeight());
  if (width <= 0.0f || height <= 0.0f) return Ogre::Vector3::ZERO;
  // The ray takes fractions of the window: canvas x 640 gives 0.5 when the viewport fills it. The
  // size check above keeps the divisions from a zero window.
  const Ogre::Ray ray = camera->getCameraToViewportRay(convertXToScreen(x) / width, convertYToScreen(y) / height);
  return ray.getOrigin() + ray.getDirection() * targetDepth;
}

void ZrvImage::initLua(lua_State* L) {
  using I = ZrvImage;
  LuaClass<I> type(L, "ZrvImage");
  type.factories([] { return std::make_shared<I>(); }).bases<ZrvBase2D>();
  type.method("init", &I::init)
      .method("addToScene", [](I& image) { image.addToScene(nullptr); })
      .method("getNode", &pushNode<I>)
      .property("autoCenter", &I::getAutoCenter, &I::setAutoCenter)
      .property("picture", &I::getPicture, &I::setPicture)
      .property("targetDepth", &ZrvBase2D::getTargetDepth, &ZrvBase2D::setTargetDepth)
      .readOnly("position", &I::getPosition);
  bindCommon2DMembers(type);
}

}  // namespace Zorvane3D
