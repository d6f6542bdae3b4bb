#include "editor/chrome/ToastNotification.h"

#include "engine/app/ZrvFontManager.h"
#include "utils/core/ZrvGuarded.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace Zorvane3D {

namespace {

constexpr float kFontSize = 32.0f;
constexpr float kPadding = 20.0f;

}  // namespace

ToastNotification::ToastNotification(std::string name) : BaseUI(std::move(name)) {}

void ToastNotification::show(const std::string& text, float seconds) {
  message = text;
  // NaN would never count down and infinity never fade.
  timeLeft = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
  workTicket = 0;
}

std::uint64_t ToastNotification::showWhileWorking(const std::string& text) {
  message = text;
  // Whole until the work ends: it does not count down.
  timeLeft = 1.0f;
  workTicket = ++lastTicket;
  return workTicket;
}

void ToastNotification::endWork(std::uint64_t ticket) {
  if (ticket == 0 || ticket != workTicket) return;
  workTicket = 0;
  timeLeft = 0.0f;
}

void ToastNotification::draw(const Ogre::RenderTargetViewportEvent&) {
  if (!(timeLeft > 0.0f)) return;
  guarded("ToastNotification::draw", [this] { drawToast(); });
}

void ToastNotification::drawToast() {
  if (workTicket == 0) timeLeft = std::max(0.0f, timeLeft - ImGui::GetIO().DeltaTime);
  ImFont* font = ZrvFontManager::getInstance().getFont("Roboto", kFontSize);
  if (!font) font = ImGui::GetFont();
  if (!font) return;
  const float alpha = std::min(timeLeft, 1.0f);
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const char* text = message.c_str();
  const char* textEnd = text + message.size();
  const ImVec2 textSize = font->CalcTextSizeA(kFontSize, FLT_MAX, 0.0f, text, textEnd);
  const ImVec2 at(display.x / 2 - textSize.x / 2, 0.08f * display.y);
  ImDrawList* drawList = ImGui::GetForegroundDrawList();
  drawList->AddRectFilled(ImVec2(at.x - kPadding, at.y - kPadding),
                          ImVec2(at.x + textSize.x + kPadding, at.y + textSize.y + kPadding),
                          IM_COL32(0, 0, 0, static_cast<int>(std::floor(180.0f * alpha))), 8.0f);
  drawList->AddText(font, kFontSize, at, IM_COL32(255, 255, 255, static_cast<int>(std::floor(255.0f * alpha))), text,
                    textEnd);
}

}  // namespace Zorvane3D
