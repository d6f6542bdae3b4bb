// The 3D label's image: measuring and drawing the text from ImGui's font
// atlas, and the texture and material that show it.
#include "engine/scene/ZrvLabel3D.h"

#include "engine/app/ZrvFontManager.h"
#include "engine/lighting/MaterialManager.h"

#include <OgreImage.h>
#include <OgreMaterial.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace Zorvane3D {

namespace {

// Line height used when there is nothing to measure: 0.7 of the pixel size.
constexpr float kBaseHeight = 0.7f * ZrvLabel3D::kTextPixels;

// Calls `visit` with each code point of UTF-8 `text` as ImGui's 16-bit
// character. Sequences cut off at the end keep the bits read so far; a byte
// that starts no sequence stands for itself.
template <class Visit>
void forEachCharacter(const std::string& text, Visit&& visit) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    std::uint32_t code = lead;
    // The high bits of the lead byte give the sequence's length, and the mask strips them to leave
    // its share of the code point.
    if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code = lead & 0x07;
    }
    // The second condition keeps a sequence cut off by the end of the text from reading past it.
    for (std::size_t k = 1; k < length && at + k < text.size(); ++k) {
      // Each following byte adds six bits. For C3 A9 the lead leaves 3, and 3 * 64 + 0x29 gives
      // 0xE9.
      code = (code << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    }
    // Code points above 0xFFFF lose their upper bits, so U+1F600 is looked up as 0xF600.
    visit(static_cast<ImWchar>(code & 0xFFFF));
    at += length;
  }
}

// The atlas texel, along a side of `size` texels, that step `step` of
// `steps` across the glyph's span [t0, t1) samples.
long atlasTexel(long step, long steps, float t0, float t1, int size) {
  const auto side = static_cast<float>(size);
  // Picks one texel without blending neighbours. On a side of 512 with a span from 0.25 to 0.3125,
  // step 2 of 4 gives 16 + 128 = 144. `steps` must not be zero; the callers' loops do not run in
  // that case.
  return static_cast<long>(static_cast<float>(step) / static_cast<float>(steps) * (t1 - t0) * side + t0 * side);
}

// Gives 16 for 13, 128 for 80 and 2048 for 3000. The cap is a power of two itself, so the result
// is one too, but it can be smaller than `value`.
int powerOfTwoAtLeast(int value) {
  int side = 1;
  while (side < value && side < ZrvLabel3D::kMaxTextureSide) side *= 2;
  return side;
}

}  // namespace

void ZrvLabel3D::rebuildTexture() {
  const ImFont* font = nullptr;
  unsigned char* pixels = nullptr;
  int atlasWidth = 0;
  int atlasHeight = 0;
  float scale = 1.0f;
  // Without an ImGui context or the font, `font` and `pixels` stay null; the steps below then use
  // the fallback size and draw no glyphs.
  if (ImGui::GetCurrentContext()) {
    font = ZrvFontManager::getInstance().getFont("Roboto", kTextPixels);
    if (font) {
      // The pixels belong to the atlas and are only borrowed here, so they must not be freed.
      ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &atlasWidth, &atlasHeight);
      // Glyph metrics are in the loaded size: a font loaded at 48 pixels gets scale 2.
      scale = kTextPixels / font->FontSize;
    }
  }
  float textWidth = 0.0f;
  float textHeight = 0.0f;
  float minY = 0.0f;
  measureText(font, scale, textWidth, textHeight, minY);

  // The padding goes on both sides. Without font or text, glow or bold, the width is 1 + 12 = 13
  // and the height 68 + 12 = 80, which makes a 16 × 128 texture.
  const int usedWidth = static_cast<int>(std::ceil(textWidth)) + 2 * kPadding + (hasGlow ? 1 : 0) + (bold ? 1 : 0);
  const int usedHeight = static_cast<int>(std::ceil(textHeight)) + 2 * kPadding + (hasGlow ? 1 : 0);
  const int textureWidth = powerOfTwoAtLeast(usedWidth);
  const int textureHeight = powerOfTwoAtLeast(usedHeight);
  // Past the cap the image keeps what fits and the quad shows just that:
  // coordinates beyond 1 would repeat the text across the quad.
  const int keptWidth = std::min(usedWidth, textureWidth);
  const int keptHeight = std::min(usedHeight, textureHeight);
  // The quad shows only the used corner of the texture, not the slack up to the power of two: 13
  // of 16 columns give 0.8125, 80 of 128 rows give 0.625. The proportions below come from the same
  // kept area, so the text is not stretched.
  uMax = static_cast<float>(keptWidth) / static_cast<float>(textureWidth);
  vMax = static_cast<float>(keptHeight) / static_cast<float>(textureHeight);
  aspectRatio = static_cast<float>(keptHeight) / static_cast<float>(keptWidth);

  // minY is zero or negative, so subtracting it moves the text down until its highest glyph top
  // sits on the padding. With minY = -4 the origin is row 10 and that top lands on row 6.
  std::vector<std::uint8_t> image = compositeTextureBuffer(font, pixels, atlasWidth, atlasHeight, scale, textureWidth,
                                                           textureHeight, static_cast<float>(kPadding) - minY);
  // The order matters: the upload sets the texture name and number that the material uses, and the
  // quad then needs the new material.
  uploadTexture(image, textureWidth, textureHeight);
  updateMaterial();
  updateBillboardGeometry();
}

void ZrvLabel3D::measureText(const ImFont* font, float scale, float& width, float& height, float& minY) const {
  width = 1.0f;
  height = kBaseHeight;
  minY = 0.0f;
  if (!font || text.empty()) return;
  // Starting from the base height keeps a line of small or low glyphs from shrinking the image,
  // and so from changing the quad's proportions too much.
  float maxY = kBaseHeight;
  float advance = 0.0f;
  forEachCharacter(text, [&](ImWchar character) {
    const ImFontGlyph* glyph = font->FindGlyph(character);
    if (!glyph) return;
    minY = std::min(minY, glyph->Y0 * scale);
    maxY = std::max(maxY, glyph->Y1 * scale);
    // stampGlyphs moves its pen by the same amount, so the measured width matches what is drawn. A
    // change to one must be made in both.
    advance += glyph->AdvanceX * scale;
  });
  width = std::max(advance, 1.0f);
  height = std::max(maxY - minY, 1.0f);
}

std::vector<std::uint8_t> ZrvLabel3D::compositeTextureBuffer(const ImFont* font, const unsigned char* atlasPixels,
                                                             int atlasWidth, int atlasHeight, float scale,
                                                             int textureWidth, int textureHeight,
                                                             float baselineY) const {
  // All zero means fully transparent, which is what remains around the glyphs when no background
  // is set.
  std::vector<std::uint8_t> image(static_cast<std::size_t>(textureWidth) * static_cast<std::size_t>(textureHeight) * 4,
                                  0);
  if (hasBgColor) {
    const std::uint8_t fill[4] = {static_cast<std::uint8_t>(bgColor >> 16), static_cast<std::uint8_t>(bgColor >> 8),
                                  static_cast<std::uint8_t>(bgColor), 255};
    // The fill covers the whole texture, slack included, and is opaque.
    for (std::size_t at = 0; at < image.size(); at += 4) std::copy(fill, fill + 4, image.begin() + at);
  }
  // The background is already in place here, so a label without a usable font still returns it.
  if (!font || !atlasPixels) return image;
  const auto stamp = [&](std::uint32_t colour, int dx, int dy) {
    stampGlyphs(image, textureWidth, textureHeight, font, atlasPixels, atlasWidth, atlasHeight, scale,
                static_cast<float>(kPadding), baselineY, colour, dx, dy);
  };
  // The outline is four copies of the text, each one pixel off. They go first so that the text
  // itself covers their middle.
  if (hasGlow) {
    stamp(glowColor, -1, 0);
    stamp(glowColor, 1, 0);
    stamp(glowColor, 0, -1);
    stamp(glowColor, 0, 1);
  }
  stamp(textColor, 0, 0);
  // Faux bold is a second copy one pixel to the right; rebuildTexture widens the image by one
  // pixel for it.
  if (bold) stamp(textColor, 1, 0);
  return image;
}

void ZrvLabel3D::stampGlyphs(std::vector<std::uint8_t>& buffer, int textureWidth, int textureHeight, const ImFont* font,
                             const unsigned char* atlasPixels, int atlasWidth, int atlasHeight, float scale, float penX,
                             float baselineY, std::uint32_t colour, int dx, int dy) const {
  if (!font || !atlasPixels) return;
  const float channels[3] = {static_cast<float>((colour >> 16) & 0xFF), static_cast<float>((colour >> 8) & 0xFF),
                             static_cast<float>(colour & 0xFF)};
  forEachCharacter(text, [&](ImWchar character) {
    const ImFontGlyph* glyph = font->FindGlyph(character);
    if (!glyph) return;
    // The edges are rounded, not the size, so each glyph covers whole pixels. penX is this call's
    // own copy and moves along with each character, so every stamp starts again at the padding.
    const long x0 = std::lround(glyph->X0 * scale + penX);
    const long y0 = std::lround(glyph->Y0 * scale + baselineY);
    const long x1 = std::lround(glyph->X1 * scale + penX);
    const long rows = std::lround(glyph->Y1 * scale + baselineY) - y0;
    const long columns = x1 - x0;
    for (long i = 0; i < rows; ++i) {
      const long y = dy + y0 + i;
      // Clipping is done per pixel while the source row still follows `i`, so a glyph that crosses
      // the border is cut and not squeezed.
      if (y < 0 || y >= textureHeight) continue;
      const long sourceRow = atlasTexel(i, rows, glyph->V0, glyph->V1, atlasHeight);
      if (sourceRow < 0 || sourceRow >= atlasHeight) continue;
      for (long k = 0; k < columns; ++k) {
        const long x = dx + x0 + k;
        if (x < 0 || x >= textureWidth) continue;
        const long sourceColumn = atlasTexel(k, columns, glyph->U0, glyph->U1, atlasWidth);
        if (sourceColumn < 0 || sourceColumn >= atlasWidth) continue;
        // Only the atlas texel's alpha, its fourth byte, is read as coverage; the colour comes
        // from `colour`.
        const std::uint8_t coverage =
            atlasPixels[(static_cast<std::size_t>(sourceRow) * atlasWidth + sourceColumn) * 4 + 3];
        if (coverage == 0) continue;
        const float t = static_cast<float>(coverage) / 255.0f;
        std::uint8_t* pixel = &buffer[(static_cast<std::size_t>(y) * textureWidth + x) * 4];
        for (int c = 0; c < 3; ++c) {
          // Coverage 51 gives t = 0.2, so a channel at 100 painted with 200 moves to about 120.
          pixel[c] = static_cast<std::uint8_t>(std::min(255.0f, pixel[c] * (1.0f - t) + channels[c] * t));
        }
        // `coverage` already equals t * 255, so this is the same blend towards full opacity: a
        // transparent pixel takes the coverage as its alpha, and an opaque one stays opaque.
        pixel[3] = static_cast<std::uint8_t>(std::min(255.0f, pixel[3] * (1.0f - t) + coverage));
      }
    }
    // Glyphs with no pixels of their own, such as a space, still move the pen.
    penX += glyph->AdvanceX * scale;
  });
}

void ZrvLabel3D::uploadTexture(std::vector<std::uint8_t>& buffer, int width, int height) {
  // Counted up before anything can return, because updateMaterial builds its name from the same
  // number.
  ++textureGeneration;
  const std::string name = "zrvLabel3DTex_" + id + "_" + std::to_string(textureGeneration);
  // Headless programs have no render system and so nothing to draw with.
  Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr();
  if (!textures) return;
  // The buffer's bytes are red, green, blue, alpha in memory order.
  Ogre::Image image;
  // The image refers to the buffer without copying or owning it, so the buffer must live until
  // loadImage is done.
  image.loadDynamicImage(buffer.data(), static_cast<Ogre::uint32>(width), static_cast<Ogre::uint32>(height), 1,
                         Ogre::PF_BYTE_RGBA);
  textures->loadImage(name, Ogre::RGN_DEFAULT, image, Ogre::TEX_TYPE_2D, 0, 1.0f, false, image.getFormat(), false);
  // The old texture goes only after the new one has loaded; if loading throws, textureName still
  // names the old one.
  if (!textureName.empty() && textureName != name) MaterialManager::releaseTextureResource(textureName);
  textureName = name;
}

void ZrvLabel3D::updateMaterial() {
  // Read before `material` is overwritten, as the old material can be released by name only once
  // the new one is in place.
  const std::string oldName = material ? material->getName() : std::string();
  const std::string name = "zrvLabel3DMat_" + id + "_" + std::to_string(textureGeneration);
  Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
  material = materials.getByName(name, Ogre::RGN_AUTODETECT);
  if (!material) material = materials.create(name, Ogre::RGN_DEFAULT);
  // A newly created OGRE material already carries a default technique; removing it leaves the one
  // built below as the only choice.
  material->removeAllTechniques();
  Ogre::Pass* pass = material->createTechnique()->createPass();
  // Without this the quad's transparent parts would enter the depth buffer and hide what is drawn
  // behind them later.
  pass->setDepthWriteEnabled(false);
  pass->setLightingEnabled(false);
  pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
  // Both sides are drawn, so the label stays visible whichever way the quad's corners wind.
  pass->setCullingMode(Ogre::CULL_NONE);
  // The name is empty when no texture manager has ever been there to load an image; the pass then
  // goes without a texture.
  if (!textureName.empty()) {
    Ogre::TextureUnitState* unit = pass->createTextureUnitState(textureName, 0);
    unit->setTextureFiltering(Ogre::TFO_BILINEAR);
  }
  if (!oldName.empty() && oldName != name) MaterialManager::releaseMaterialResource(oldName);
}

}  // namespace Zorvane3D
