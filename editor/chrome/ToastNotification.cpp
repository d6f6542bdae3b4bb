#include "editor/chrome/ToastNotification.h"

#include "engine/app/ZrvFontManager.h"
#include "engine/engineui/RecordedWidgets.h"
#include "utils/core/ZrvGuarded.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace Zorvane3D {

namespace {

constexpr float kFontSize = 32.0f;
constexpr float kPadding = 20.0f;
// The least room between the background and the window's sides.
constexpr float kMargin = 20.0f;

}  // namespace

ToastNotification::ToastNotification(std::string name) : BaseUI(std::move(name)) {}

void ToastNotification::show(const std::string& text, float seconds) {
  // NaN would never count down and infinity never fade.
  if (!(std::isfinite(seconds) && seconds > 0.0f)) {
    waiting.clear();
    start(Toast{text, 0.0f, 0, false});
    return;
  }
  offer(Toast{text, seconds, 0, false});
}

void ToastNotification::showError(const std::string& text, float seconds) {
  if (!(std::isfinite(seconds) && seconds > 0.0f)) return;
  const auto same = [&text](const Toast& toast) { return toast.error && toast.message == text; };
  if ((showingError && isShowing() && message == text) || std::any_of(waiting.begin(), waiting.end(), same)) return;
  offer(Toast{text, seconds, 0, true});
}

std::uint64_t ToastNotification::showWhileWorking(const std::string& text) {
  const std::uint64_t ticket = ++lastTicket;
  offer(Toast{text, 1.0f, ticket, false});
  return ticket;
}

void ToastNotification::endWork(std::uint64_t ticket) {
  if (ticket == 0) return;
  std::erase_if(waiting, [ticket](const Toast& toast) { return toast.workTicket == ticket; });
  if (ticket != workTicket) return;
  // The message stays what was shown last.
  workTicket = 0;
  timeLeft = 0.0f;
  startNextWaiting();
}

void ToastNotification::offer(Toast toast) {
  // An error still showing, or toasts already waiting for one: this one
  // waits its turn.
  if ((showingError && isShowing()) || !waiting.empty()) {
    if (waiting.size() < kMostWaiting) waiting.push_back(std::move(toast));
    return;
  }
  start(toast);
}

void ToastNotification::start(const Toast& toast) {
  message = toast.message;
  // A toast of work is whole until the work ends: it does not count down.
  timeLeft = toast.seconds;
  workTicket = toast.workTicket;
  showingError = toast.error;
}

void ToastNotification::startNextWaiting() {
  if (isShowing() || waiting.empty()) return;
  const Toast next = std::move(waiting.front());
  waiting.pop_front();
  start(next);
}

void ToastNotification::draw(const Ogre::RenderTargetViewportEvent&) {
  startNextWaiting();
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
  // A message wider than the window wraps inside it.
  const float wrapWidth = std::max(1.0f, display.x - 2.0f * (kPadding + kMargin));
  const ImVec2 textSize = font->CalcTextSizeA(kFontSize, FLT_MAX, wrapWidth, text, textEnd);
  const ImVec2 at(display.x / 2 - textSize.x / 2, 0.08f * display.y);
  const ImVec2 min(at.x - kPadding, at.y - kPadding);
  const ImVec2 max(at.x + textSize.x + kPadding, at.y + textSize.y + kPadding);
  ImDrawList* drawList = ImGui::GetForegroundDrawList();
  drawList->AddRectFilled(min, max, IM_COL32(0, 0, 0, static_cast<int>(std::floor(180.0f * alpha))), 8.0f);
  drawList->AddText(font, kFontSize, at, IM_COL32(255, 255, 255, static_cast<int>(std::floor(255.0f * alpha))), text,
                    textEnd, wrapWidth);
  recordWhereDrawn(min, max);
}

void ToastNotification::recordWhereDrawn(const ImVec2& min, const ImVec2& max) {
  // A window of no look and no input over the toast, so that agents and
  // tests find the message and where it lies; clicks pass through it.
  // ImGui keeps windows on whole pixels: the window takes in the toast.
  const ImVec2 corner(std::floor(min.x), std::floor(min.y));
  ImGui::SetNextWindowPos(corner, ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(std::ceil(max.x) - corner.x, std::ceil(max.y) - corner.y), ImGuiCond_Always);
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                      ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                                      ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus;
  // No padding or border: what the window shows is the toast's rectangle.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  if (ImGui::Begin(getName().c_str(), nullptr, kFlags)) RecordedWidgets::drawnRegion("##message", message, min, max);
  ImGui::End();
  ImGui::PopStyleVar(2);
}

}  // namespace Zorvane3D
