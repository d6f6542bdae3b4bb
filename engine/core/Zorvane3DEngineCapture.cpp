// Scene capture: small JPEG pictures of the game, rendered afresh through
// the camera (project thumbnails, agent screenshots) or copied from the
// window as last presented.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/app/ZrvSetup.h"
#include "utils/core/ZrvLog.h"
#include "engine/shaders/ZrvShaderManager.h"

#include <OgreCamera.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreImage.h>
#include <OgreRenderTexture.h>
#include <OgreRenderWindow.h>
#include <OgreSceneNode.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

// A private copy of stb's JPEG encoder: static, so it never meets the copies
// inside OGRE's codecs or the utilities library.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace Zorvane3D {

namespace {

constexpr const char* kThumbnailRttName = "_zrv_thumbnail_rtt";
constexpr int kJpegQuality = 80;
// Sizes come from agents: a thumbnail side never exceeds this, so a huge
// box cannot ask for gigabytes of render target.
constexpr float kMaxThumbnailSide = 4096.0f;

void appendChunk(void* context, void* data, int size) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* chunk = static_cast<const std::uint8_t*>(data);
  bytes->insert(bytes->end(), chunk, chunk + size);
}

// Tightly packed red, green, blue bytes in memory order, then JPEG.
// (OGRE's PF_R8G8B8 is a native-endian 24-bit word, blue first in memory on
// this platform; PF_BYTE_RGB is the byte order the encoder reads.)
std::vector<std::uint8_t> encodeJpeg(const Ogre::Image& image) {
  const std::uint32_t width = image.getWidth();
  const std::uint32_t height = image.getHeight();
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  Ogre::PixelUtil::bulkPixelConversion(image.getPixelBox(),
                                       Ogre::PixelBox(width, height, 1, Ogre::PF_BYTE_RGB, rgb.data()));
  std::vector<std::uint8_t> jpeg;
  if (!stbi_write_jpg_to_func(appendChunk, &jpeg, static_cast<int>(width), static_cast<int>(height), 3, rgb.data(),
                              kJpegQuality)) {
    return {};
  }
  return jpeg;
}

std::uint32_t roundedSide(float value) { return static_cast<std::uint32_t>(std::max(1L, std::lround(value))); }

void removeThumbnailTexture() {
  auto& textures = Ogre::TextureManager::getSingleton();
  if (textures.resourceExists(kThumbnailRttName, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME)) {
    textures.remove(kThumbnailRttName, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
  }
}

}  // namespace

std::vector<std::uint8_t> Zorvane3DEngine::captureSceneThumbnail(int maxWidth, int maxHeight) {
  if (!renderWindow || !camera) return {};
  const std::uint32_t windowWidth = renderWindow->getWidth();
  const std::uint32_t windowHeight = renderWindow->getHeight();
  if (windowWidth == 0 || windowHeight == 0) return {};

  const float fullWidth = static_cast<float>(windowWidth);
  const float fullHeight = static_cast<float>(windowHeight);
  const float scale = std::min({static_cast<float>(maxWidth) / fullWidth, static_cast<float>(maxHeight) / fullHeight,
                                kMaxThumbnailSide / fullWidth, kMaxThumbnailSide / fullHeight});
  return renderSceneCapture(roundedSide(fullWidth * scale), roundedSide(fullHeight * scale));
}

std::vector<std::uint8_t> Zorvane3DEngine::captureProjectThumbnail(int width, int height) {
  if (!renderWindow || !camera) return {};
  if (renderWindow->getWidth() == 0 || renderWindow->getHeight() == 0) return {};
  const auto side = [](int value) {
    return static_cast<std::uint32_t>(std::clamp(value, 1, static_cast<int>(kMaxThumbnailSide)));
  };
  return renderSceneCapture(side(width), side(height));
}

std::vector<std::uint8_t> Zorvane3DEngine::renderSceneCapture(std::uint32_t width, std::uint32_t height) {
  // The capture's viewport gives the camera its shape, keeping the view's
  // height: a wider shape than the window's would show above and below
  // what the window does, so the view's height is narrowed to cut it.
  const Ogre::Radian fovY = camera->getFOVy();
  const float windowAspect =
      static_cast<float>(renderWindow->getWidth()) / static_cast<float>(renderWindow->getHeight());
  const float captureAspect = static_cast<float>(width) / static_cast<float>(height);
  Ogre::Radian captureFovY = fovY;
  if (captureAspect > windowAspect) {
    captureFovY = 2.0f * Ogre::Math::ATan(Ogre::Math::Tan(fovY * 0.5f) * windowAspect / captureAspect);
  }

  // The thumbnail's viewport takes the camera over while it renders: give
  // the camera back its aspect and its viewport afterwards.
  const Ogre::Real aspect = camera->getAspectRatio();
  Ogre::Viewport* cameraViewport = camera->getViewport();
  // The thumbnail's viewport dies with its texture: its compositors and
  // their listeners go first, on every path.
  ZrvShaderManager* screenShaders = ZrvShaderManager::getInstance();
  Ogre::Viewport* viewport = nullptr;
  const auto restoreCamera = [&] {
    screenShaders->detachScreenCompositors(viewport);
    viewport = nullptr;
    camera->setFOVy(fovY);
    camera->setAspectRatio(aspect);
    camera->_notifyViewport(cameraViewport);
  };

  try {
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
        kThumbnailRttName, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, Ogre::TEX_TYPE_2D, width, height, 0,
        Ogre::PF_A8R8G8B8, Ogre::TU_RENDERTARGET);
    Ogre::RenderTexture* target = texture && texture->getBuffer() ? texture->getBuffer()->getRenderTarget() : nullptr;
    if (!target) {
      if (texture) removeThumbnailTexture();
      return {};
    }

    camera->setFOVy(captureFovY);
    viewport = target->addViewport(camera, 0);
    viewport->setOverlaysEnabled(false);
    viewport->setVisibilityMask(1);
    viewport->setBackgroundColour(ZrvSetup::getInstance()->getBackgroundColour());
    if (renderWindow->getNumViewports() > 0) {
      viewport->setMaterialScheme(renderWindow->getViewport(0)->getMaterialScheme());
    }
    screenShaders->attachScreenCompositors(viewport);

    target->update(true);
    Ogre::Image image(Ogre::PF_A8R8G8B8, width, height);
    target->copyContentsToMemory(Ogre::Box(0, 0, width, height), image.getPixelBox(), Ogre::RenderTarget::FB_AUTO);
    restoreCamera();
    texture.reset();
    removeThumbnailTexture();
    return encodeJpeg(image);
  } catch (const std::exception& error) {
    restoreCamera();
    removeThumbnailTexture();
    ZrvLog::message(std::string("ERROR: captureSceneThumbnail failed: ") + error.what());
    return {};
  }
}

std::vector<std::uint8_t> Zorvane3DEngine::captureSceneFromView(int maxWidth, int maxHeight,
                                                                const Ogre::Vector3& position,
                                                                const Ogre::Vector3& target) {
  if (!camNode) return {};
  struct CameraPlacement {
    Ogre::SceneNode* node;
    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    ~CameraPlacement() {
      node->setPosition(position);
      node->setOrientation(orientation);
    }
  } placement{camNode, camNode->getPosition(), camNode->getOrientation()};

  Ogre::Vector3 eye = position;
  Ogre::Vector3 focus = target;
  if (enableZAxisFlip) {
    eye.z = -eye.z;
    focus.z = -focus.z;
  }
  camNode->setPosition(eye);
  camNode->lookAt(focus, Ogre::Node::TS_WORLD, Ogre::Vector3::NEGATIVE_UNIT_Z);
  return captureSceneThumbnail(maxWidth, maxHeight);
}

std::vector<std::uint8_t> Zorvane3DEngine::captureWindowContents(int maxWidth, int maxHeight) {
  if (!renderWindow) return {};
  const std::uint32_t windowWidth = renderWindow->getWidth();
  const std::uint32_t windowHeight = renderWindow->getHeight();
  if (windowWidth == 0 || windowHeight == 0) return {};
  try {
    // The last presented frame. Mesa's software GL reads the front buffer as
    // black; OGRE's automatic choice for a windowed GL window, the back
    // buffer, still holds the frame just presented.
    Ogre::Image image(Ogre::PF_A8R8G8B8, windowWidth, windowHeight);
    renderWindow->copyContentsToMemory(Ogre::Box(0, 0, windowWidth, windowHeight), image.getPixelBox(),
                                       Ogre::RenderTarget::FB_AUTO);

    // Only the longer side is fitted; the copy is never enlarged. A limit of
    // 0 or less still leaves one pixel.
    const float aspect = static_cast<float>(windowWidth) / static_cast<float>(windowHeight);
    std::uint32_t width = windowWidth;
    std::uint32_t height = windowHeight;
    if (aspect > 1.0f) {
      width = std::max(1u, std::min(windowWidth, static_cast<std::uint32_t>(maxWidth)));
      height = roundedSide(static_cast<float>(width) / aspect);
    } else {
      height = std::max(1u, std::min(windowHeight, static_cast<std::uint32_t>(maxHeight)));
      width = roundedSide(static_cast<float>(height) * aspect);
    }
    if (width != windowWidth || height != windowHeight) {
      image.resize(static_cast<Ogre::ushort>(width), static_cast<Ogre::ushort>(height), Ogre::Image::FILTER_LINEAR);
    }
    return encodeJpeg(image);
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("ERROR: captureWindowContents failed: ") + error.what());
    return {};
  }
}

}  // namespace Zorvane3D
