/*
 * Lays out, draws and handles a push button. A label, scale or position change runs updateRect,
 * which measures the text, adds padding and places the box; draw repeats that layout so the box
 * follows the viewport. init connects the mouse: a press sets the pressed flag and, in a running
 * game, calls the script function named by onClick, and a release clears the flag. The hover look
 * is worked out anew in each draw from the ImGui mouse position and does not use that flag.
 */
#include "engine/ui2d/ZrvButton.h"

#include "engine/app/ZrvFontManager.h"
#include "engine/app/ZrvMouseEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/ui2d/Common2DMembers.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zorvane3D {

namespace {

// Padding per side in canvas units, so it counts twice in the width and in the height.
constexpr float kPadX = 12.0f;
constexpr float kPadY = 8.0f;

struct Rgb {
  float r;
  float g;
  float b;
};

struct Look {
  Rgb top;
  Rgb bottom;
  Rgb border;
};

constexpr Look kNormal{{58, 90, 104}, {38, 62, 76}, {24, 40, 52}};
constexpr Look kHovered{{68, 102, 118}, {48, 74, 88}, {28, 48, 60}};
constexpr Look kHeld{{38, 62, 76}, {24, 40, 52}, {16, 30, 40}};

// Red goes into the lowest byte and alpha into the highest; fractions of a colour are cut off.
std::uint32_t pack(Rgb c, std::uint32_t alphaByte) {
  return alphaByte << 24 | static_cast<std::uint32_t>(c.b) << 16 | static_cast<std::uint32_t>(c.g) << 8 |
         static_cast<std::uint32_t>(c.r);
}

// The huge width limit and the wrap width of 0 keep the label from being cut or wrapped.
ImVec2 textSize(ImFont* font, const std::string& text) {
  return font->CalcTextSizeA(font->FontSize, std::numeric_limits<float>::max(), 0.0f, text.data(),
                             text.data() + text.size());
}

}  // namespace

void ZrvButton::setLabel(const std::string& value) {
  label = value;
  updateRect();
}

// Null is a normal result when there is no ImGui context, so callers must check it.
ImFont* ZrvButton::labelFont(float requested) {
  if (ImFont* font = ZrvFontManager::getInstance().getFont("Roboto", requested)) return font;
  return ImGui::GetCurrentContext() ? ImGui::GetIO().FontDefault : nullptr;
}

void ZrvButton::updateRect() {
  // Without a usable viewport the last rectangle stays as it was.
  if (viewport.width <= 0.0f || viewport.height <= 0.0f) return;
  // The absolute value keeps the font size positive for a flipped button, and 6 pixels is the
  // floor.
  const float requested = std::max(12.0f * std::fabs(scaleY) * unitY(), 6.0f);
  ImFont* font = labelFont(requested);
  // With no font or no label the box still gets one line's height. At 640 x 360 and scale 1 that
  // is 6 + 2 * 8 * 0.5 = 14 high and 12 wide.
  ImVec2 text(0.0f, requested);
  if (font && !label.empty()) text = textSize(font, label);
  placeBox(text.x + 2.0f * kPadX * scaleX * unitX(), text.y + 2.0f * kPadY * scaleY * unitY());
}

// The click fires on the press. Any release after a press clears "pressed",
// also one outside the button, so the button never sticks down.
void ZrvButton::init() {
  onMousePressed(
      [this](std::shared_ptr<ZrvMouseEvent>) {
        pressed = true;
        Zorvane3DEngine* live = liveEngine();
        if (live && live->isRunning()) callScriptFunction(onClick);
      },
      false);
  // The button must already be owned by a shared_ptr when init runs, or the weak pointer is empty
  // and releases do nothing. Being weak, it does not keep the button alive.
  registerMouseEvent(
      ZrvEventEnum::MouseReleased,
      [weak = weak_from_this()](std::shared_ptr<ZrvEvent>) {
        if (const std::shared_ptr<ZrvBase2D> self = weak.lock()) static_cast<ZrvButton&>(*self).pressed = false;
      },
      false);
  updateRect();
}

void ZrvButton::draw(const Ogre::RenderTargetViewportEvent& /*event*/) {
  if (!visible || (scaleX == 0.0f && scaleY == 0.0f)) return;
  updateRect();
  const float sy = viewport.height / 720.0f;
  if (rect.width <= 0.0f || rect.height <= 0.0f || sy <= 0.0f) return;
  ImFont* font = labelFont(std::max(12.0f * scaleY * sy, 6.0f));
  // NaN is caught first, because clamp would pass it through and converting it to an integer is
  // undefined.
  const float clamped = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
  const auto alphaByte = static_cast<std::uint32_t>(clamped * 255.0f);

  Zorvane3DEngine* live = liveEngine();
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const bool hovered = live && live->isRunning() && isPointInsideCachedBounds(mouse.x, mouse.y);
  const Look& look = !hovered ? kNormal : (ImGui::IsMouseDown(ImGuiMouseButton_Left) ? kHeld : kHovered);

  ImDrawList* list = ImGui::GetBackgroundDrawList();
  if (!list) return;
  const float rounding = 8.0f * sy;
  const ImVec2 min(rect.left, rect.top);
  const ImVec2 max(rect.left + rect.width, rect.top + rect.height);
  // The shadow's alpha byte is fixed at 96 and does not follow the button's alpha, so it is drawn
  // for full opacity alone.
  if (alpha == 1.0f) {
    list->AddRectFilled(ImVec2(min.x + sy, min.y + sy), ImVec2(max.x + sy, max.y + sy), IM_COL32(0, 0, 0, 96),
                        rounding, ImDrawFlags_RoundCornersAll);
  }
  // Taken after the shadow, so that the loop below recolours the vertices of the fill and not
  // those of the shadow.
  const int first = list->VtxBuffer.Size;
  list->AddRectFilled(min, max, pack(look.top, alphaByte), rounding, ImDrawFlags_RoundCornersAll);
  for (int i = first; i < list->VtxBuffer.Size; ++i) {
    ImDrawVert& vertex = list->VtxBuffer[i];
    // The clamp covers vertices just outside the rectangle, such as those of a smoothed edge.
    // Halfway down, red goes from 58 towards 38 and is 48.
    const float t = std::clamp((vertex.pos.y - rect.top) / rect.height, 0.0f, 1.0f);
    const Rgb mixed{std::trunc(look.top.r + (look.bottom.r - look.top.r) * t),
                    std::trunc(look.top.g + (look.bottom.g - look.top.g) * t),
                    std::trunc(look.top.b + (look.bottom.b - look.top.b) * t)};
    vertex.col = pack(mixed, alphaByte);
  }
  // Added after the recolouring, so the border keeps its flat colour.
  list->AddRect(min, max, pack(look.border, alphaByte), rounding, ImDrawFlags_RoundCornersAll, 1.0f);
  if (font && !label.empty()) {
    const ImVec2 size = textSize(font, label);
    const ImVec2 at(rect.left + (rect.width - size.x) * 0.5f, rect.top + (rect.height - size.y) * 0.5f);
    list->AddText(font, font->FontSize, at, pack({204, 221, 228}, alphaByte), label.data(),
                  label.data() + label.size());
  }
}

void ZrvButton::initLua(lua_State* L) {
  LuaClass<ZrvButton> type(L, "ZrvButton");
  type.factories([] { return std::make_shared<ZrvButton>(); }).bases<ZrvBox2D, ZrvBase2D>();
  type.method("init", &ZrvButton::init)
      .method("addToScene", [](ZrvButton& button) { button.addToScene(nullptr); })
      .method("getNode", &pushNode<ZrvButton>);
  bindCommon2DMembers(type);
  type.property("label", &ZrvButton::getLabel, &ZrvButton::setLabel)
      .property("onClick", &ZrvButton::getOnClick, &ZrvButton::setOnClick)
      .readOnly("pressed", &ZrvButton::isPressed);
}

}  // namespace Zorvane3D
