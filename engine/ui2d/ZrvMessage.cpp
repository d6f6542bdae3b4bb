/*
 * Draws a block of word-wrapped, centred lines on the 2D canvas and can fade it out after a time.
 * New text or startTimeout() starts a period, and draw() moves it on through updateFade(), so the
 * state changes only when a visible message is drawn. Messages with a timeout share one slot,
 * activeMessage: starting a period cancels the message that held it, while messages without a
 * timeout leave the slot alone. Each draw measures, wraps, caches the bounds and then draws the
 * shadow and text line by line.
 */
#include "engine/ui2d/ZrvMessage.h"

#include "engine/ui2d/Common2DMembers.h"

#include <OgreRoot.h>
#include <OgreTimer.h>
#include <imgui.h>

#include <algorithm>
#include <sstream>

namespace Zorvane3D {

namespace {

// Added after the timeout: with a timeOut of 2000 the message is gone about 2500 ms after it
// started.
constexpr float kFadeMs = 500.0f;

float rootTimerMs() {
  return static_cast<float>(Ogre::Root::getSingleton().getTimer()->getMilliseconds());
}

// One clock for all messages, created on first use and returned by reference so that setClock can
// replace it.
ZrvMessage::Clock& messageClock() {
  static ZrvMessage::Clock current = rootTimerMs;
  return current;
}

// The length of the UTF-8 character that starts at `at`, cut short at the
// end of the text; a stray byte is a character of its own.
std::size_t characterLength(const std::string& text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  if ((lead & 0xE0u) == 0xC0u) length = 2;
  else if ((lead & 0xF0u) == 0xE0u) length = 3;
  else if ((lead & 0xF8u) == 0xF0u) length = 4;
  // Keeps callers from reading past the end: a three-byte lead with one byte after it counts as 2.
  return std::min(length, text.size() - at);
}

float characterWidth(ImFont* font, float size, float stretch, const std::string& text, std::size_t at,
                     std::size_t length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
  // for four.
  unsigned int code = length == 1 ? lead : lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) code = code << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
  const ImFontGlyph* glyph = font->FindGlyph(static_cast<ImWchar>(code & 0xFFFFu));
  if (!glyph || font->FontSize <= 0.0f) return 0.0f;
  // The advance is stored for the font's own size, so 10 at size 20, drawn at 40 with a stretch of
  // 1.5, is 30.
  return glyph->AdvanceX * size / font->FontSize * stretch;
}

}  // namespace

// The message that last started a period, not owned. It may still point to one that has already
// faded out.
ZrvMessage* ZrvMessage::activeMessage = nullptr;

ZrvMessage::ZrvMessage() {
  fontSize = 40.0f;
  shadow = true;
}

ZrvMessage::~ZrvMessage() {
  // Otherwise the next period would call cancelMessage() on a destroyed object.
  if (activeMessage == this) activeMessage = nullptr;
}

// An empty function brings back the Ogre timer.
void ZrvMessage::setClock(Clock value) { messageClock() = value ? std::move(value) : Clock(rootTimerMs); }

void ZrvMessage::setText(const LuaValue& value) { showText(solObjectToStringWithDecimal(value)); }

void ZrvMessage::showText(const std::string& value) {
  // Setting the same text again neither restarts the period nor shows a hidden message;
  // startTimeout() is the way to restart it.
  if (value == text) return;
  text = value;
  if (text.empty()) return;
  visible = true;
  startPeriod();
}

void ZrvMessage::setX(float value) {
  ZrvLabelBase::setX(value);
  // From the first assignment on, even of the value x already had, blockLeft() stops centring the
  // block.
  hasCustomX = true;
}

void ZrvMessage::startTimeout() {
  if (timeOut > 0.0f && !text.empty()) startPeriod();
}

void ZrvMessage::startPeriod() {
  if (timeOut <= 0.0f) return;
  // The previous message is hidden at once, without a fade.
  if (activeMessage && activeMessage != this) activeMessage->cancelMessage();
  activeMessage = this;
  isTiming = true;
  isFading = false;
  // Undoes the zero left by an earlier fade or cancellation.
  fadeAlpha = 1.0f;
  startMs = messageClock()();
}

void ZrvMessage::cancelMessage() {
  isTiming = false;
  isFading = false;
  fadeAlpha = 0.0f;
  visible = false;
}

void ZrvMessage::updateFade() {
  if (!isTiming || timeOut <= 0.0f) return;
  const float now = messageClock()();
  if (isFading) {
    const float elapsed = now - fadeStartMs;
    if (elapsed >= kFadeMs) {
      fadeAlpha = 0.0f;
      isTiming = false;
      visible = false;
    } else {
      fadeAlpha = 1.0f - elapsed / kFadeMs;
    }
  } else if (now - startMs >= timeOut) {
    // The fade counts from the draw that notices the timeout, so a late frame does not shorten it.
    // Started at 0 with a timeOut of 2000 and drawn at 2600, the message has alpha 0.5 at 2850 and
    // is hidden from 3100.
    isFading = true;
    fadeStartMs = now;
  }
}

float ZrvMessage::lineWidth(ImFont* font, float size, float stretch, const std::string& line) {
  float width = 0.0f;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t length = characterLength(line, at);
    width += characterWidth(font, size, stretch, line, at, length);
    // The length is at least 1 here, so the loop always ends.
    at += length;
  }
  return width;
}

std::vector<std::string> ZrvMessage::wrapText(ImFont* font, float size, float stretch, float maxWidth) const {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  // Without a font or a width to wrap to, the text stays one entry, line feeds included.
  if (!font || maxWidth <= 0.0f) return {text};
  const float spaceWidth = lineWidth(font, size, stretch, " ");
  std::istringstream paragraphs(text);
  for (std::string paragraph; std::getline(paragraphs, paragraph);) {
    if (paragraph.empty()) {
      // A blank line in the text keeps its place in the block.
      lines.emplace_back();
      continue;
    }
    std::string line;
    float width = 0.0f;
    std::string word;
    const auto placeWord = [&] {
      const float wordWidth = lineWidth(font, size, stretch, word);
      // Breaks come only between words. With a limit of 100, a line of 60 and a word of 50 start a
      // new line; a word wider than the limit still goes whole onto an empty line.
      if (width + wordWidth > maxWidth && !line.empty()) {
        lines.push_back(line);
        line = word;
        width = wordWidth;
      } else {
        line += word;
        width += wordWidth;
      }
      word.clear();
    };
    for (std::size_t at = 0; at < paragraph.size();) {
      const std::size_t length = characterLength(paragraph, at);
      if (length == 1 && paragraph[at] == ' ') {
        placeWord();
        // A space that would pass the limit is dropped. One that fits stays even at a line's end,
        // and so counts in the width used for centring.
        if (width + spaceWidth <= maxWidth) {
          line += ' ';
          width += spaceWidth;
        }
      } else {
        word.append(paragraph, at, length);
      }
      at += length;
    }
    // The last word has no space after it to place it.
    if (!word.empty()) placeWord();
    if (!line.empty()) lines.push_back(line);
  }
  // Spaces wider than the limit can leave nothing, yet a text that is not empty must yield at
  // least one line.
  if (lines.empty()) lines.emplace_back();
  return lines;
}

ZrvMessage::Metrics ZrvMessage::metrics() const {
  float sx = 0.0f;
  float sy = 0.0f;
  calculateScaleFactors(sx, sy);
  Metrics result;
  const float vertical = scaleY * sy;
  // The font size follows the vertical scale, so the stretch carries the rest of the horizontal
  // one: 1.5 across and 1 down give 1.5. A vertical scale of zero would divide by zero.
  result.stretch = vertical == 0.0f ? 1.0f : scaleX * sx / vertical;
  // The default font size of 40 at scale 1 gives 48, and a line step of 57.6.
  result.size = std::max(1.2f * fontSize * scaleY * sy, 8.0f);
  result.wrapWidth = textWidth * sx * scaleX;
  result.lineStep = 1.2f * result.size;
  return result;
}

float ZrvMessage::blockLeft(float blockWidth) const {
  // A custom x is the left edge of the block, not its centre. Otherwise a block of 300 in a
  // viewport 1280 wide starts at 490.
  if (hasCustomX) return convertXToScreen(x);
  return viewport.left + viewport.width / 2.0f - blockWidth / 2.0f;
}

void ZrvMessage::draw(const Ogre::RenderTargetViewportEvent& /*event*/) {
  if (!visible || text.empty()) return;
  // Runs before the alpha test, so the frame that ends the fade already draws nothing.
  updateFade();
  if (fadeAlpha <= 0.0f) return;
  const Metrics m = metrics();
  ImFont* font = getScaledFont(m.size);
  if (!font) return;
  const std::vector<std::string> lines = wrapText(font, m.size, m.stretch, m.wrapWidth);
  std::vector<float> widths;
  float blockWidth = 0.0f;
  for (const std::string& line : lines) {
    // Kept in step with `lines`, since the drawing loop uses one index for both.
    widths.push_back(lineWidth(font, m.size, m.stretch, line));
    blockWidth = std::max(blockWidth, widths.back());
  }
  const float left = blockLeft(blockWidth);
  const float top = convertYToScreen(y);
  // Covers the lines at full step height; the shadow's offset is not included.
  updateCachedBounds(left, top, blockWidth, static_cast<float>(lines.size()) * m.lineStep);

  float sx = 0.0f;
  float sy = 0.0f;
  calculateScaleFactors(sx, sy);
  // Two canvas units at the larger scale: factors of 1.5 and 1 give 3 pixels both ways.
  const float offset = 2.0f * std::max(sx, sy);
  const std::uint32_t shadowColour = colorToImU32(0x000000, 0.7f * alpha * fadeAlpha);
  const std::uint32_t textColour = colorToImU32(color, alpha * fadeAlpha);
  // This list lies behind all ImGui windows.
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  list->PushClipRect(ImVec2(viewport.left, viewport.top),
                     ImVec2(viewport.left + viewport.width, viewport.top + viewport.height), true);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Nothing to draw, but the index still counts, so the lines below keep their distance.
    if (lines[i].empty()) continue;
    const Point place{left + (blockWidth - widths[i]) / 2.0f, top + static_cast<float>(i) * m.lineStep};
    // Drawn first, so that the text covers it.
    if (shadow) {
      drawStretchedText(list, font, m.size, m.stretch, {place.x + offset, place.y + offset}, shadowColour, lines[i]);
    }
    drawStretchedText(list, font, m.size, m.stretch, place, textColour, lines[i]);
  }
  list->PopClipRect();
}

void ZrvMessage::initLua(lua_State* L) {
  LuaClass<ZrvMessage> type(L, "ZrvMessage");
  type.factories([] { return std::make_shared<ZrvMessage>(); }).bases<ZrvLabelBase, ZrvBase2D>();
  type.method("init", &ZrvMessage::init)
      .method("addToScene", [](ZrvMessage& message) { message.addToScene(); })
      .method("getNode", &pushNode<ZrvMessage>);
  bindCommon2DMembers(type);
  // "x" and "text" reach this class's overrides through the virtual setters.
  bindLabelTextMembers(type);
  // timeOut is compared with the message clock, so it is in milliseconds; zero or less means no
  // timing.
  type.property("timeOut", &ZrvMessage::getTimeOut, &ZrvMessage::setTimeOut)
      .property("textWidth", &ZrvMessage::getTextWidth, &ZrvMessage::setTextWidth);
}

}  // namespace Zorvane3D
