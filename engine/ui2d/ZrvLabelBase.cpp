/*
 * Holds what text labels share: text and colour setters, the scale from canvas to screen, and the
 * measuring, placing and drawing of a line. The helpers take the font size as the vertical scale
 * and a separate stretch for the width, so a caller must pass the same pair to each of them.
 */
#include "engine/ui2d/ZrvLabelBase.h"

#include "engine/app/ZrvFontManager.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/ColorUtils.h"
#include "engine/script/binding/LuaBinding.h"

#include <imgui.h>

#include <algorithm>
#include <limits>

namespace Zorvane3D {

// Uses the bounds stored by a draw, so a changed text or position counts only after the next one.
bool ZrvLabelBase::isPointInside(float px, float py) {
  return visible && !text.empty() && isPointInsideCachedBounds(px, py);
}

void ZrvLabelBase::setText(const LuaValue& value) { setTextString(solObjectToStringWithDecimal(value)); }

void ZrvLabelBase::setTextString(const std::string& value) {
  text = value;
  std::replace(text.begin(), text.end(), '\r', '\n');
}

void ZrvLabelBase::setFontSize(const LuaValue& value) { fontSize = solObjectToFloat(value, fontSize); }

std::string ZrvLabelBase::getColor() const { return ColorUtils::uint32ToColorString(color); }

void ZrvLabelBase::setColor(const std::string& value) { color = parseColorText(value); }

void ZrvLabelBase::addToScene() {
  if (Zorvane3DEngine* live = liveEngine()) live->add2DObject(this, nullptr);
}

// The canvas is 1280 x 720, or 720 x 1280 in mobile portrait mode. A 1920 x 1080 landscape view
// gives 1.5 on both axes.
void ZrvLabelBase::calculateScaleFactors(float& sx, float& sy) const {
  const bool portrait = isMobilePortraitMode();
  sx = viewport.width / (portrait ? 720.0f : 1280.0f);
  sy = viewport.height / (portrait ? 1280.0f : 720.0f);
}

ImFont* ZrvLabelBase::getScaledFont(float size) {
  if (ImFont* font = ZrvFontManager::getInstance().getFont("Roboto", size)) return font;
  // ImGui::GetFont needs a current context; without one the result is null, which the measuring
  // and drawing helpers accept.
  return ImGui::GetCurrentContext() ? ImGui::GetFont() : nullptr;
}

ZrvLabelBase::Size ZrvLabelBase::calculateTextSize(ImFont* font, float size, float stretch, const std::string& value) {
  if (!font) return {};
  const ImVec2 measured = font->CalcTextSizeA(size, std::numeric_limits<float>::max(), 0.0f, value.data(),
                                              value.data() + value.size());
  return {measured.x * stretch, measured.y};
}

ZrvLabelBase::Point ZrvLabelBase::calculateTextPosition(float px, float py, Size size, float stretch, bool center,
                                                        float pivotXValue, float pivotYValue) {
  // Centring ignores the pivot: a 100 x 24 block at (640, 360) starts at (590, 348).
  if (center) return {px - size.width / 2.0f, py - size.height / 2.0f};
  return {px - pivotXValue * stretch, py - pivotYValue};
}

// Places each glyph as its own quad, because ImGui's text drawing scales both axes alike. Only
// horizontal glyph offsets and the advance take the stretch.
void ZrvLabelBase::drawStretchedText(ImDrawList* list, ImFont* font, float size, float stretch, Point position,
                                     std::uint32_t packedColour, const std::string& value) {
  if (!list || !font || value.empty() || font->FontSize <= 0.0f) return;
  const float scale = size / font->FontSize;
  const float across = scale * stretch;
  float pen = position.x;
  const auto* bytes = reinterpret_cast<const unsigned char*>(value.data());
  const std::size_t length = value.size();
  std::size_t i = 0;
  while (i < length) {
    const unsigned char lead = bytes[i];
    std::uint32_t code = 0;
    std::size_t count = 1;
    if (lead < 0x80) {
      code = lead;
    } else if ((lead & 0xE0) == 0xC0 || (lead & 0xF0) == 0xE0 || (lead & 0xF8) == 0xF0) {
      count = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
      code = lead & (count == 2 ? 0x1Fu : count == 3 ? 0x0Fu : 0x07u);
      // The lead byte's payload is joined with six bits from each following byte: 0xC3 0xA9 gives
      // 3 << 6 | 0x29 = 0xE9. The second condition keeps a sequence cut off at the end from
      // reading past the string.
      for (std::size_t k = 1; k < count && i + k < length; ++k) code = code << 6 | (bytes[i + k] & 0x3Fu);
    } else {
      // A byte that cannot start a sequence is sign-extended to 16 bits, so 0x80 becomes 0xFF80,
      // and is consumed alone.
      code = static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<signed char>(lead)));
    }
    i += count;
    const ImFontGlyph* glyph = font->FindGlyph(static_cast<ImWchar>(code & 0xFFFFu));
    if (!glyph) continue;
    // Six indices and four vertices make one quad. They are reserved only once a glyph is found,
    // since reserved space must be filled.
    list->PrimReserve(6, 4);
    list->PrimRectUV(ImVec2(pen + glyph->X0 * across, position.y + glyph->Y0 * scale),
                     ImVec2(pen + glyph->X1 * across, position.y + glyph->Y1 * scale), ImVec2(glyph->U0, glyph->V0),
                     ImVec2(glyph->U1, glyph->V1), packedColour);
    pen += glyph->AdvanceX * across;
  }
}

}  // namespace Zorvane3D
