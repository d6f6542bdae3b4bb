#pragma once

#include "engine/scene/ZrvBase3D.h"

#include <OgreSharedPtr.h>

#include <cstdint>
#include <string>
#include <vector>

struct ImFont;
struct lua_State;

namespace Zorvane3D {

class LuaValue;

// One line of text floating in the scene on a quad that faces the camera.
// The text is drawn on the CPU from ImGui's "Roboto" glyphs into an RGBA
// image (background, outline and faux bold optional) that becomes the
// texture of an unlit, alpha-blended material. The quad is the object's
// ManualObject, hung from the scene root and rebuilt every frame at the
// node's world position; its width is `labelWidth` times the node's x scale,
// its height follows the image's proportions.
//
// Every change of text, colours or boldness draws the image anew under a
// new texture and material name (numbered by textureGeneration) and
// removes the previous pair; width and scale changes only resize the quad.
class ZrvLabel3D : public ZrvBase3D {
 public:
  // Padding around the text in the image, in pixels.
  static constexpr int kPadding = 6;
  // The pixel size the text is drawn at, whatever font size is loaded.
  static constexpr float kTextPixels = 96.0f;
  // Largest side of the label's texture.
  static constexpr int kMaxTextureSide = 2048;

  ZrvLabel3D();
  ~ZrvLabel3D() override;

  void init() override;
  void removeFromScene() override;
  // A label scales uniformly: each of these sets all three axes.
  void setScaleX(float value) override;
  void setScaleY(float value) override;
  void setScaleZ(float value) override;
  void setUniformScale(float value);

  // Texture, material and quad, and the per-frame update; once until
  // removeFromScene.
  void createBillboard();
  // Measures, draws and uploads the image, then the material and the quad.
  void rebuildTexture();
  // Size of the text at kTextPixels and the highest glyph top (at most 0);
  // 1 × 67.2 with top 0 without a font or text.
  void measureText(const ImFont* font, float scale, float& width, float& height, float& minY) const;
  // The image: textureWidth × textureHeight RGBA pixels, rows from the top.
  std::vector<std::uint8_t> compositeTextureBuffer(const ImFont* font, const unsigned char* atlasPixels,
                                                   int atlasWidth, int atlasHeight, float scale, int textureWidth,
                                                   int textureHeight, float baselineY) const;
  // Blends the text's glyphs in `colour`, offset by (dx, dy) pixels.
  void stampGlyphs(std::vector<std::uint8_t>& buffer, int textureWidth, int textureHeight, const ImFont* font,
                   const unsigned char* atlasPixels, int atlasWidth, int atlasHeight, float scale, float penX,
                   float baselineY, std::uint32_t colour, int dx, int dy) const;
  void uploadTexture(std::vector<std::uint8_t>& buffer, int width, int height);
  void updateMaterial();
  // Lays the quad out towards the camera; every frame and after changes.
  void updateBillboardGeometry();

  // Script setters: values of unusable types keep (colours, width) or
  // reset (bold) the value, never raising an error.
  void setText(const LuaValue& value);
  const std::string& getText() const { return text; }
  void setTextColor(const LuaValue& value);
  void setBgColor(const LuaValue& value);
  void setGlowColor(const LuaValue& value);
  void setBold(const LuaValue& value);
  // Only a finite number is taken.
  void setLabelWidth(const LuaValue& value);
  float getLabelWidth() const { return labelWidth; }

  // A 24-bit colour from a script value: a number truncated toward zero, a
  // string read as an unsigned integer in automatic base (0x hex, 0 octal)
  // up to its first foreign character; `current` for anything else, for a
  // string that does not start with a digit and for one beyond 32 bits.
  static std::uint32_t solObjectToColor(const LuaValue& value, std::uint32_t current);

  std::uint32_t getTextColor() const { return textColor; }
  std::uint32_t getBgColor() const { return bgColor; }
  bool getHasBgColor() const { return hasBgColor; }
  std::uint32_t getGlowColor() const { return glowColor; }
  bool getHasGlow() const { return hasGlow; }
  bool getBold() const { return bold; }
  const Ogre::MaterialPtr& getMaterial() const { return material; }
  const std::string& getTextureName() const { return textureName; }
  int getTextureGeneration() const { return textureGeneration; }
  float getAspectRatio() const { return aspectRatio; }
  float getUMax() const { return uMax; }
  float getVMax() const { return vMax; }
  bool isBillboardCreated() const { return billboardCreated; }
  int getFrameListenerId() const { return frameListenerId; }

  static void initLua(lua_State* L);

 protected:
  // The billboard shows and hides with the label.
  void applyShown(bool drawn) override;

 private:
  void rebuildIfCreated();
  // Removes the label's frame listener, texture and material.
  void releaseLabelResources();

  std::string text;
  std::uint32_t textColor = 0xFFFFFF;
  std::uint32_t bgColor = 0;
  bool hasBgColor = false;
  std::uint32_t glowColor = 0;
  bool hasGlow = false;
  bool bold = false;
  float labelWidth = 100.0f;
  Ogre::MaterialPtr material;
  std::string textureName;
  std::int32_t textureGeneration = 0;
  float aspectRatio = 0.25f;
  float uMax = 1.0f;
  float vMax = 1.0f;
  bool billboardCreated = false;
  std::int32_t frameListenerId = -1;
};

}  // namespace Zorvane3D
