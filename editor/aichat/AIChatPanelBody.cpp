// The chat body: header buttons, transcript, busy line, notice with its
// retry countdown, and the input row.
#include "editor/aichat/AIChatPanel.h"

#include "editor/aichat/AISettingsDialog.h"
#include "editor/dialogs/ConfirmDialog.h"
#include "editor/dialogs/DialogFrame.h"
#include "editor/mcp/McpSettingsDialog.h"
#include "engine/engineui/CautionColour.h"
#include "engine/engineui/RecordedWidgets.h"
#include "utils/ai/AIChatService.h"
#include "utils/storage/TimeUtils.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace Zorvane3D {

namespace {

namespace W = RecordedWidgets;

const std::string& welcomeText() {
  static const std::string text =
      "Welcome to Zorvane3D! Create games just by describing them \xE2\x80\x94 no coding needed.";
  return text;
}
// drawBusyLine takes its index modulo 4, and modulo 8 for the words below; changing either array's
// size means changing that number too.
constexpr std::array<const char*, 4> kSpinner = {"|", "/", "-", "\\"};
constexpr std::array<const char*, 8> kWords = {"Thinking",        "Designing",     "Planning",   "Placing objects",
                                               "Wiring blocks",   "Assembling",    "Building",   "Polishing"};
const ImVec4 kAssistantColour(0.6f, 1.0f, 0.6f, 1.0f);
const ImVec4& kAmber = kCautionColour;
const ImVec4 kTimeColour(0.55f, 0.55f, 0.6f, 1.0f);
const ImVec4 kBusyColour(0.8f, 0.5f, 0.5f, 1.0f);

// A button is as wide as its text plus this padding on both sides, which the right-aligned rows
// compute before drawing.
float padX() { return ImGui::GetStyle().FramePadding.x; }
float spacingX() { return ImGui::GetStyle().ItemSpacing.x; }
float textWidth(const char* text) { return ImGui::CalcTextSize(text).x; }

// ImGui 1.86 has no text link: an underlined text that is clicked like a
// button, recorded under its label.
bool textLink(const char* label) {
  // Stops at "##": "Cancel##aiCancel" shows "Cancel", while the whole label serves as the ID.
  const char* end = ImGui::FindRenderedTextEnd(label);
  const ImVec2 size = ImGui::CalcTextSize(label, end);
  // Read before the button, which moves the cursor on; the text is then painted over the button's
  // area.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const bool pressed = W::invisibleButton(label, size);
  // IsItemHovered speaks of the last item, so this has to follow the button directly.
  const ImU32 colour = ImGui::GetColorU32(ImGui::IsItemHovered() ? ImVec4(0.5f, 0.75f, 1.0f, 1.0f)
                                                                  : ImVec4(0.35f, 0.6f, 1.0f, 1.0f));
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddText(at, colour, label, end);
  list->AddLine(ImVec2(at.x, at.y + size.y), ImVec2(at.x + size.x, at.y + size.y), colour);
  return pressed;
}

// Word-wrapped, selectable, read-only text; wrapped anew every frame.
void drawSelectableText(const char* id, const std::string& text) {
  // The multiline input does not wrap by itself, so line breaks are inserted into a copy of the
  // text, measured against the width available now.
  const float avail = ImGui::GetContentRegionAvail().x;
  std::string shown;
  // With practically no width, every word would land on its own line, so the text is left as it
  // is.
  if (avail <= 1.0f) {
    shown = text;
  } else {
    shown.reserve(text.size() + 32);
    float lineWidth = 0.0f;
    const float spaceWidth = textWidth(" ");
    std::size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      if (c == '\n') {
        shown += c;
        lineWidth = 0.0f;
        ++i;
      } else if (c == ' ') {
        // A space does not cause a break; the next word decides whether the line is full.
        shown += c;
        lineWidth += spaceWidth;
        ++i;
      } else {
        // A word runs to the next space or line break, or to the end of the text.
        const std::size_t end = text.find_first_of(" \n", i);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        const float w = ImGui::CalcTextSize(text.data() + i, text.data() + stop).x;
        // With 100 available, a line at 80 and a word of 30 make 110, so the word moves to a new
        // line. On an empty line nothing is broken: a word wider than the area stays whole.
        if (lineWidth > 0.0f && lineWidth + w > avail) {
          // The space before the break would otherwise hang at the end of the line.
          if (!shown.empty() && shown.back() == ' ') shown.pop_back();
          shown += '\n';
          lineWidth = 0.0f;
        }
        shown.append(text, i, stop - i);
        lineWidth += w;
        i = stop;
      }
    }
  }
  // One line more than there are breaks: "a\nb" has one break and needs two lines. The field is
  // made that tall so the transcript scrolls, not each message.
  const int lines = static_cast<int>(std::count(shown.begin(), shown.end(), '\n')) + 1;
  ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0, 0, 0, 0));
  // The size includes the terminating zero. The buffer is a local copy, which works because the
  // field is read-only and is filled again next frame.
  W::inputTextMultiline(id, shown.data(), shown.size() + 1,
                        ImVec2(avail, lines * ImGui::GetTextLineHeight() + 2.0f * ImGui::GetStyle().FramePadding.y),
                        ImGuiInputTextFlags_ReadOnly | ImGuiInputTextFlags_NoUndoRedo);
  ImGui::PopStyleColor();
}

}  // namespace

// Lays the window out from top to bottom: header, transcript, then notice and input. The
// transcript is sized before the parts below it are drawn, so it relies on their height from the
// last frame.
void AIChatPanel::drawChatBody() {
  const bool keyed = AIChatService::getInstance().hasAnyKey();
  const char* settingsLabel = keyed ? "AI Settings" : "Setup API key";
  // Both buttons with the gap between them, needed in advance to align the row to the right edge.
  const float buttonsWidth =
      textWidth(settingsLabel) + 2 * padX() + textWidth("New conversation") + 2 * padX() + spacingX();
  if (keyed) {
    const float selectorWidth = DialogFrame::scaled(150.0f);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x -
                         (spacingX() + selectorWidth + buttonsWidth));
    drawModelSelector(selectorWidth);
    ImGui::SameLine();
  } else {
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x - buttonsWidth);
  }
  if (W::button(settingsLabel) && aiSettingsDialog) aiSettingsDialog->show();
  ImGui::SameLine();
  if (W::button("New conversation")) {
    if (confirmDialog) {
      // The answer comes in a later frame, so the callback checks the alive flag before it uses
      // the panel.
      confirmDialog->show("New conversation",
                          "Start a new conversation?\nThe current chat will be cleared.\nYour game is kept.",
                          [this, token = alive] {
                            if (*token) newConversation();
                          },
                          "Start new");
    } else {
      newConversation();
    }
  }
  ImGui::Spacing();

  // On the first frame the measured height is still 0, so room for the input row and one line of
  // text is the minimum.
  const float below =
      std::max(ImGui::GetFrameHeightWithSpacing() + ImGui::GetTextLineHeightWithSpacing(), belowTranscriptHeight);
  // A negative height tells ImGui to fill the area except for that much at the bottom.
  const ImVec2 area(0.0f, -below);
  if (isMobileMode()) {
    mobileScroll.beginScroll("aiMessages", area, 0, false, nullptr, nullptr);
  } else {
    ImGui::BeginChild("aiMessages", area, true);
  }
  if (messages.empty() && !awaitingReply) drawWelcome(keyed);
  drawMessages();
  if (awaitingReply) {
    drawBusyLine();
  } else {
    // The next wait then counts from zero.
    busySince = 0.0;
  }
  // Has to follow the last message and precede the end of the child: it scrolls the current window
  // to the cursor, which now stands at the transcript's end.
  if (scrollToLatest) {
    ImGui::SetScrollHereY(1.0f);
    scrollToLatest = false;
  }
  if (isMobileMode()) {
    mobileScroll.endScroll();
  } else {
    ImGui::EndChild();
  }

  // Measured from here to below the input row. A notice that appears or goes away changes the
  // transcript's height one frame later.
  const float belowStart = ImGui::GetCursorPosY();
  if (conversationFull) ImGui::TextColored(kAmber, "Conversation is long \xE2\x80\x94 start a new one.");
  if (!notice.empty()) drawNotice();
  drawInputRow(keyed);
  belowTranscriptHeight = ImGui::GetCursorPosY() - belowStart;
}

void AIChatPanel::drawWelcome(bool keyed) {
  ImGui::TextColored(kAssistantColour, "Assistant:");
  drawSelectableText("##aiWelcome", welcomeText());
  if (!keyed) {
    ImGui::Spacing();
    ImGui::TextColored(kAmber, "To get started, set up your free AI API key.");
    if (W::button("Set up API key") && aiSettingsDialog) aiSettingsDialog->show();
  }
  ImGui::Spacing();
  ImGui::TextColored(ImVec4(0.5f, 0.85f, 1.0f, 1.0f),
                     "Tip: for the best results, connect an AI agent through the MCP server.");
  drawSelectableText("##aiMcpTip",
                     "It builds far better games than this chat and supports things the chat can't \xE2\x80\x94 like "
                     "downloading real 3D models, textures and sounds from the web to match your game.");
  // The button stays on offer with or without a key.
  if (W::button("Enable the MCP server\xE2\x80\xA6")) {
    // Through the editor's own guard: an agent's click opens nothing.
    if (editor) {
      editor->showMcpSettings();
    } else if (mcpSettingsDialog) {
      mcpSettingsDialog->show();
    }
  }
  ImGui::Separator();
}

void AIChatPanel::drawMessages() {
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const ChatMsg& message = messages[i];
    if (message.role == "user") {
      ImGui::TextColored(ImVec4(0.55f, 0.8f, 1.0f, 1.0f), "You:");
    } else if (message.role == "assistant") {
      ImGui::TextColored(kAssistantColour, "Assistant:");
    } else {
      // Any role other than the two above is shown as a note, which covers "system".
      ImGui::TextColored(ImVec4(0.7f, 0.7f, 0.7f, 1.0f), "Note:");
    }
    // User and system entries are stored with 0 seconds and get no time.
    if (message.role == "assistant" && message.seconds > 0.0) {
      ImGui::SameLine();
      ImGui::TextColored(kTimeColour, "(%s)", TimeUtils::formatElapsed(message.seconds).c_str());
    }
    ImGui::SameLine();
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x - (textWidth("Copy") + 2 * padX()));
    // ImGui derives IDs from labels, so the index keeps several "Copy" buttons and text fields
    // apart.
    const std::string index = std::to_string(i);
    // Copies the original text, without the line breaks that drawSelectableText adds for display.
    if (W::button(("Copy##" + index).c_str())) ImGui::SetClipboardText(message.text.c_str());
    drawSelectableText(("##msg" + index).c_str(), message.text);
    ImGui::Separator();
  }
}

void AIChatPanel::drawBusyLine() {
  const double now = uiNow();
  // The first frame of a wait sets the start. A repair sets awaitingReply again within the same
  // onResponse call, so the count runs on through it.
  if (busySince == 0.0) busySince = now;
  // Eight steps a second: at 1.3 s the product is 10, and 10 % 4 = 2 picks "-".
  const char* glyph = kSpinner[static_cast<std::size_t>(static_cast<int>(now * 8.0) % 4)];
  // A new word every four seconds: after 9 s, 2.25 becomes 2, "Planning". After 32 s the list
  // starts over.
  const char* word = kWords[static_cast<std::size_t>(static_cast<int>(0.25 * (now - busySince)) % 8)];
  float slot = 0.0f;
  // The closing bracket is placed after the widest glyph, so it does not jump as the spinner
  // turns.
  for (const char* g : kSpinner) slot = std::max(slot, textWidth(g));
  ImGui::TextColored(kBusyColour, "[");
  ImGui::SameLine(0.0f, 0.0f);
  const float x = ImGui::GetCursorPosX();
  ImGui::TextColored(kBusyColour, "%s", glyph);
  ImGui::SameLine(0.0f, 0.0f);
  ImGui::SetCursorPosX(x + slot);
  ImGui::TextColored(kBusyColour, "]");
  ImGui::SameLine();
  ImGui::TextColored(ImVec4(0.8f, 0.8f, 0.4f, 1.0f), "%s...", word);
  ImGui::SameLine();
  ImGui::TextColored(kTimeColour, "(%s)", TimeUtils::formatElapsed(now - busySince).c_str());
  ImGui::SameLine();
  if (textLink("Cancel##aiCancel")) cancelTurn();
}

// Ends the wait without recording the turn, so the next request's history does not mention it.
// Called while the transcript is the current ImGui window, which is what the scroll call acts on.
void AIChatPanel::cancelTurn() {
  AIChatService::getInstance().cancelDirect();
  // Makes startAiJob's callback ignore a reply that was already on its way.
  ++requestGeneration;
  awaitingReply = false;
  pendingUserMessage.clear();
  busySince = 0.0;
  repairAttempts = 0;
  autoRetryArmed = false;
  appendSystem("Cancelled.");
  ImGui::SetScrollHereY(1.0f);
  scrollToLatest = false;
}

void AIChatPanel::drawNotice() {
  const float wrapAt = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
  ImGui::PushTextWrapPos(wrapAt);
  ImGui::TextColored(ImVec4(1.0f, 0.4f, 0.4f, 1.0f), "%s", notice.c_str());
  if (providerFailures.is_array()) {
    for (const nlohmann::json& failure : providerFailures) {
      // The list comes from the service's answer, so entries of another shape are skipped.
      if (!failure.is_object()) continue;
      const auto text = [&failure](const char* key) {
        const auto found = failure.find(key);
        // A missing or non-text value becomes an empty string, since get would throw on a value of
        // another type.
        return found != failure.end() && found->is_string() ? found->get<std::string>() : std::string();
      };
      ImGui::TextColored(kAmber, "*");
      ImGui::SameLine(0.0f, spacingX());
      ImGui::TextColored(ImVec4(1.0f, 0.85f, 0.45f, 1.0f), "%s", text("provider").c_str());
      ImGui::Indent(DialogFrame::scaled(16.0f));
      ImGui::TextColored(ImVec4(0.95f, 0.6f, 0.6f, 1.0f), "%s", text("reason").c_str());
      ImGui::Unindent(DialogFrame::scaled(16.0f));
    }
  }
  ImGui::PopTextWrapPos();
  if (autoRetryArmed) {
    const double now = uiNow();
    // Zero means the countdown has not begun. It starts when the notice is first drawn, not when
    // the failure arrives.
    if (autoRetryAt == 0.0) autoRetryAt = now + kAutoRetryDelaySeconds;
    const double remaining = autoRetryAt - now;
    if (remaining <= 0.0) {
      // Disarmed before the resend, so that a new failure can arm it afresh through onResponse.
      autoRetryArmed = false;
      ++autoRetryCount;
      autoRetryAt = 0.0;
      retryLastSend();
      // openTurn has just cleared the notice, so the rest of this row no longer applies.
      return;
    }
    ImGui::Spacing();
    // Rounded up: 29.4 s left shows 30 and 0.4 s shows 1. Exactly 30.0 would give 31, hence the
    // cap. With nine retries used, the text reads "1 retry left".
    ImGui::TextColored(kAmber, "Retry in %d seconds...  (%d %s left)",
                       std::min(30, static_cast<int>(remaining) + 1), kAutoRetryLimit - autoRetryCount,
                       autoRetryCount == kAutoRetryLimit - 1 ? "retry" : "retries");
    if (W::button("Cancel")) {
      autoRetryArmed = false;
      autoRetryAt = 0.0;
      // A used-up count keeps later failures from arming the countdown again, until a new message
      // or a successful reply sets it to zero.
      autoRetryCount = kAutoRetryLimit;
    }
    ImGui::SameLine();
    if (W::button("Retry now")) {
      // A retry by hand during the countdown uses up one of the ten as well.
      ++autoRetryCount;
      autoRetryArmed = false;
      autoRetryAt = 0.0;
      retryLastSend();
    }
  } else if (!lastSentMessage.empty()) {
    ImGui::Spacing();
    // Shown when no countdown runs; this retry does not count towards the limit.
    if (W::button("Retry")) retryLastSend();
  }
}

void AIChatPanel::drawInputRow(bool keyed) {
  const char* hint = "Ask the AI to build or change your game...";
  bool entered = false;
  if (isMobileMode()) {
    inputText("##aiInput", inputBuffer, sizeof inputBuffer, nullptr, hint, false, 0);
  } else {
    bool caps = false;
    std::vector<std::string> levels;
    bool deepThink = false;
    if (keyed) caps = activeReasoningCaps(levels, deepThink);
    // Adds up what stands to the right of the input, since the input is drawn first and has to
    // leave room for it.
    float reserved = textWidth("Send") + 2 * padX();
    if (caps && !levels.empty()) reserved += DialogFrame::scaled(118.0f) + spacingX();
    if (caps && deepThink) {
      reserved += ImGui::GetFrameHeight() + spacingX() + ImGui::GetStyle().ItemInnerSpacing.x + textWidth("Deep think");
    }
    // A negative width makes the input end that far from the right edge.
    ImGui::SetNextItemWidth(-(reserved + spacingX()));
    // With this flag the call returns true on Enter, not on each keystroke.
    entered = W::inputTextWithHint("##aiInput", hint, inputBuffer, sizeof inputBuffer,
                                   ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine();
    if (caps) {
      drawReasoningControls();
      ImGui::SameLine();
    }
  }
  // Disables the button alone: the user can go on typing the next message while a reply is
  // awaited.
  ImGui::BeginDisabled(awaitingReply);
  const bool pressed = W::button("Send");
  ImGui::EndDisabled();
  // Enter is not covered by the disabled button, so the wait is tested here again.
  if ((entered || pressed) && !awaitingReply) sendCurrentMessage();
}

}  // namespace Zorvane3D
