// The main menu's two forms: the desktop menu bar and the mobile hamburger
// menu with its sliding panel, animated submenus and height estimate.
#include "editor/chrome/Menu.h"

#include "editor/dialogs/AddLevelDialog.h"

#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/ZrvImguiUiTracker.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Zorvane3D {

namespace {

// Shared by the mobile panel and the tap catchers. These windows neither move nor scroll by
// themselves; rows that outgrow the panel are scrolled by scrollManager inside it.
constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                         ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse;
// Mobile estimates count each row with the 4 px of spacing below it.
constexpr float kSeparatorHeight = 4.0f;
// The 70 px that drawSingleMenuItem gives a top row plus the 4 px of ItemSpacing pushed in
// renderMenuItems; kRowHeight is 60 + 4 in the same way. Change a row height or the spacing there
// and these must follow, or the estimate no longer fits the rows.
constexpr float kTopRowHeight = 74.0f;
constexpr float kRowHeight = 64.0f;
// Multiplied by the depth, and the indents add up: a depth 2 row is drawn while its parent's 40 px
// still hold, so it starts 40 + 80 = 120 px in.
constexpr float kMobileIndent = 40.0f;
// Equals the panel's window padding, 20 px above and 20 below, at a UI scale of 1.
constexpr float kMenuPadding = 40.0f;

// The checkable bit is set for an unchecked row too, which tells it apart from a row that has no
// check at all.
int checkStatus(bool checked) {
  return ZrvImguiUiTracker::kStatusCheckable | (checked ? ZrvImguiUiTracker::kStatusChecked : 0);
}

// A transparent window holding one invisible button over the given area;
// true when it was clicked.
bool tapCatcher(const char* window, const char* button, const ImVec2& position, const ImVec2& area) {
  ImGui::SetNextWindowPos(position, ImGuiCond_Always);
  ImGui::SetNextWindowSize(area, ImGuiCond_Always);
  // Without padding the button starts at the window's corner and covers the whole area.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
  bool clicked = false;
  if (ImGui::Begin(window, nullptr, kPanelFlags)) clicked = RecordedWidgets::invisibleButton(button, area);
  // ImGui wants End even when Begin returned false, so it and the pops stand outside the
  // condition.
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
  return clicked;
}

}  // namespace

Menu::Menu(std::string name) : BaseUI(std::move(name)) {}

// The cast gives null for an element of another type, so addLevelDialog may be null after this.
void Menu::init() { addLevelDialog = dynamic_cast<AddLevelDialog*>(getElementByName("addLevelDialog")); }

// The form is chosen anew every frame, and renderMenuItems asks isMobileMode again, so the answer
// must not change within one draw. The mobile animations advance in drawMobile alone and stand
// still while the desktop form is drawn.
void Menu::draw(const Ogre::RenderTargetViewportEvent&) {
  if (isMobileMode()) {
    drawMobile();
  } else {
    drawDesktop();
  }
}

void Menu::drawDesktop() {
  ImGui::BeginChild("Menu", ImVec2(0, 20.0f * uiScale()), true, ImGuiWindowFlags_MenuBar);
  if (ImGui::BeginMenuBar()) {
    renderMenuItems();
    ImGui::EndMenuBar();
  }
  // Called before EndChild, while the child is still ImGui's current window.
  calculateSize();
  ImGui::EndChild();
}

void Menu::renderMenuItems() {
  // The method owns this tree, so the rows being drawn stay valid even if an action builds the
  // menu again.
  const std::vector<MenuItem> menus = getMenuMetadata();
  if (!isMobileMode()) {
    for (const MenuItem& item : menus) drawSingleMenuItem(item, true, 0);
    return;
  }
  ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0.0f, 0.5f));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 4.0f));
  for (const MenuItem& item : menus) drawSingleMenuItem(item, false, 0);
  ImGui::PopStyleVar(2);
}

// Draws one node and, through drawMobileHeader or the loop below, its open children. The order of
// the tests matters: separators first, then nodes with children, then the childless placeholder
// that stands for the list of levels, and whatever remains is a plain leaf. Row height and indent
// count in the mobile form only.
void Menu::drawSingleMenuItem(const MenuItem& item, bool menuBarForm, int depth) {
  if (item.isSeparator) {
    ImGui::Separator();
    return;
  }
  const float rowHeight = depth == 0 ? 70.0f : 60.0f;
  const float indent = kMobileIndent * static_cast<float>(depth);
  // The depth is tested because ImGui takes an indent of 0 as its style's default indent, which
  // would shift the top rows.
  if (!menuBarForm && depth >= 1) ImGui::Indent(indent);
  if (!item.children.empty()) {
    if (!menuBarForm) {
      drawMobileHeader(item, depth, rowHeight);
    } else if (RecordedWidgets::beginMenu(item.label.c_str(), true)) {
      for (const MenuItem& child : item.children) drawSingleMenuItem(child, true, depth + 1);
      ImGui::EndMenu();
    }
  } else if (item.label == LEVEL_PLACEHOLDER) {
    drawLevelRows(menuBarForm, rowHeight);
  } else {
    drawLeaf(item, menuBarForm, rowHeight);
  }
  if (!menuBarForm && depth >= 1) ImGui::Unindent(indent);
}

void Menu::drawLeaf(const MenuItem& item, bool menuBarForm, float rowHeight) {
  // The row's callbacks are asked on every draw. An unset one counts as unchecked, enabled or
  // uncoloured.
  const bool isChecked = item.isChecked && item.isChecked();
  const bool disabled = item.isDisabled && item.isDisabled();
  // A disabled row keeps ImGui's dimmed text. The flag is also read once for both the push and the
  // pop below, so the style stack stays balanced whatever the callbacks do.
  const bool coloured = !disabled && item.color;
  if (disabled) ImGui::BeginDisabled(true);
  if (coloured) ImGui::PushStyleColor(ImGuiCol_Text, item.color());
  const bool chosen = menuBarForm ? RecordedWidgets::menuItem(item.label.c_str(), nullptr, isChecked, true)
                                  : RecordedWidgets::selectable(item.label.c_str(), isChecked, 0,
                                                                ImVec2(0.0f, rowHeight));
  if (coloured) ImGui::PopStyleColor();
  if (disabled) ImGui::EndDisabled();
  // ImGui reports no click inside a disabled block, so a disabled row ends here and leaves the
  // mobile panel open.
  if (!chosen) return;
  // Closing comes before the action and does not depend on it: an enabled row without an action
  // still closes the panel.
  if (!menuBarForm) closeMobileMenu();
  if (item.action) item.action();
}

void Menu::drawLevelRows(bool menuBarForm, float rowHeight) {
  if (!onGetLevelNames || !onGetCurrentLevel) return;
  // Both values are copies, so onSetLevel may change the level list while the loop runs. The
  // current level is found by name; of two levels with the same name both are checked.
  const std::vector<std::string> names = onGetLevelNames();
  const std::string current = onGetCurrentLevel();
  ImDrawList* drawList = ImGui::GetWindowDrawList();
  const ImU32 textColour = ImGui::GetColorU32(ImGuiCol_Text);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const char* text = name.c_str();
    const char* textEnd = text + name.size();
    const bool isCurrent = name == current;
    // Names may repeat or hold "##", which ImGui reads as an id: each row
    // has an id of its own and its whole name is drawn by hand.
    ImGui::PushID(static_cast<int>(i));
    // The false argument measures the text after "##" as well, in line with drawing the whole
    // name.
    const ImVec2 textSize = ImGui::CalcTextSize(text, textEnd, false);
    // Taken before the Selectable, which moves the cursor on to the next row.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    bool chosen = false;
    if (menuBarForm) {
      const float checkWidth = std::floor(ImGui::GetFontSize() * 1.2f);
      chosen = ImGui::Selectable("##level", false, ImGuiSelectableFlags_SpanAvailWidth,
                                 ImVec2(textSize.x + ImGui::GetStyle().ItemSpacing.x + checkWidth, 0.0f));
      // Has to follow the Selectable directly, as it records the last item. The AddText calls add
      // no item, so GetItemRectMax below still means the Selectable.
      RecordedWidgets::recordLastItemText(name, checkStatus(isCurrent));
      drawList->AddText(at, textColour, text, textEnd);
      if (isCurrent) {
        const float fontSize = ImGui::GetFontSize();
        // The mark sits in the space reserved at the right edge. With a 13 px font checkWidth is
        // floor(15.6) = 15, so the mark starts 12.4 px before the edge and is about 11.3 px wide.
        ImGui::RenderCheckMark(drawList, ImVec2(ImGui::GetItemRectMax().x - checkWidth + fontSize * 0.2f, at.y),
                               textColour, fontSize * 0.866f);
      }
    } else {
      chosen = ImGui::Selectable("##level", isCurrent, 0, ImVec2(0.0f, rowHeight - 10.0f));
      RecordedWidgets::recordLastItemText(name, checkStatus(isCurrent));
      drawList->AddText(ImVec2(at.x, at.y + (rowHeight - 10.0f - textSize.y) * 0.5f), textColour, text, textEnd);
    }
    // Popped before the continue below, which would otherwise leave the id on the stack.
    ImGui::PopID();
    if (!chosen) continue;
    if (!menuBarForm) closeMobileMenu();
    // Choosing the current level closes the mobile panel but does not load the level again.
    if (!isCurrent && onSetLevel) onSetLevel(name);
  }
}

// Draws a mobile submenu's header, handles a tap on it and draws the children below while any part
// of them shows. The animation state is kept under depth and label, such as "0_File" or "1_Level",
// and is created closed or as its defaults say at the first draw; submenus of equal depth and
// label share it.
void Menu::drawMobileHeader(const MenuItem& item, int depth, float rowHeight) {
  const std::string key = std::to_string(depth) + "_" + item.label;
  SubmenuAnimationState& state = submenuStates[key];
  // True from the tap that opens the submenu until it has fully closed again, so the label reads
  // "File v" while it moves in either direction.
  const bool expanded = state.targetOpen || (state.isOpen && state.elapsed < ANIMATION_DURATION);
  const std::string text = item.label + (expanded ? " v" : " >");
  // InvisibleButton asserts on a zero width, hence at least 1 px.
  const float width = std::max(1.0f, ImGui::GetContentRegionAvail().x);
  const bool clicked = ImGui::InvisibleButton((key + "_btn").c_str(), ImVec2(width, rowHeight));
  RecordedWidgets::recordLastItemText(
      text, ZrvImguiUiTracker::kStatusOpenable | (expanded ? ZrvImguiUiTracker::kStatusOpened : 0));
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  ImDrawList* drawList = ImGui::GetWindowDrawList();
  if (expanded) drawList->AddRectFilled(min, max, 0x6400FFFF);
  drawList->AddText(ImVec2(min.x + 10.0f, min.y + (rowHeight - ImGui::GetTextLineHeight()) * 0.5f),
                    expanded ? 0xFF00FFFF : 0xFFDCDCDC, text.c_str());

  if (clicked) {
    if (depth == 0 && !state.targetOpen) {
      // One top menu at a time: the others close.
      for (auto& [otherKey, other] : submenuStates) {
        // Passes over this menu itself, nested submenus (their keys do not begin with "0_") and
        // menus closed or already closing. A menu caught while still opening has isOpen false, so
        // clearing targetOpen closes it at once, with no animation.
        if (&other == &state || otherKey.rfind("0_", 0) != 0 || !other.targetOpen) continue;
        other.targetOpen = false;
        other.elapsed = 0.0f;
      }
    }
    // Equal flags mean the submenu is at rest. Only targetOpen flips here; updateSubmenuAnimations
    // lets isOpen follow when the time is up.
    if (state.isOpen == state.targetOpen) {
      state.targetOpen = !state.targetOpen;
      state.elapsed = 0.0f;
    } else {
      // A tap during the animation turns it back from where it stands.
      state.isOpen = !state.isOpen;
      state.targetOpen = !state.targetOpen;
      // With a duration of 0.3 s, a tap 0.1 s into the opening gives 0.2 s of closing: progress
      // was 1/3 and is now 1 - 2/3, so the height does not jump.
      state.elapsed = ANIMATION_DURATION - state.elapsed;
    }
    // The estimate counts a submenu in full from the moment it starts to open, so it is stale
    // right after the tap.
    menuHeightValid = false;
  }

  if (state.isOpen || state.targetOpen) {
    float progress = state.elapsed / ANIMATION_DURATION;
    // Elapsed time runs forward in both directions; closing reads it backwards. Halfway through,
    // progress is 0.5 either way and EaseOutQuad shows 0.75 of the children's height.
    if (state.isOpen && !state.targetOpen) progress = 1.0f - progress;
    const float eased = applyEasing(progress, EaseOutQuad);
    float childrenHeight = 0.0f;
    for (const MenuItem& child : item.children) childrenHeight += childHeight(child, depth + 1);
    if (childrenHeight * eased > 1.0f) {
      // Laid out at full height; only the drawing is cut while it moves.
      const ImVec2 start = ImGui::GetCursorScreenPos();
      drawList->PushClipRect(
          start, ImVec2(start.x + ImGui::GetContentRegionAvail().x, start.y + childrenHeight * eased), true);
      // Rows of two submenus may share a label ("Copy").
      ImGui::PushID(key.c_str());
      for (const MenuItem& child : item.children) drawSingleMenuItem(child, false, depth + 1);
      ImGui::PopID();
      drawList->PopClipRect();
    }
  }
  if (depth == 0) {
    ImGui::PushStyleColor(ImGuiCol_Separator, 0xFFC8C8C8);
    ImGui::Separator();
    ImGui::PopStyleColor();
  }
}

// The placeholder is one node in the tree but one row per level on screen: two levels count 2 * 64
// = 128 px, and without the callback it counts nothing.
float Menu::childHeight(const MenuItem& child, int depth) const {
  if (child.children.empty() && child.label == LEVEL_PLACEHOLDER) {
    return onGetLevelNames ? kRowHeight * static_cast<float>(onGetLevelNames().size()) : 0.0f;
  }
  return calculateSubmenuHeight(child, depth);
}

// Adds up a row and, if its submenu is open or moving, all rows below it at full height. The
// lookup uses find, so estimating creates no state, and a submenu not drawn yet counts as closed.
float Menu::calculateSubmenuHeight(const MenuItem& item, int depth) const {
  if (item.isSeparator) return kSeparatorHeight;
  float height = depth == 0 ? kTopRowHeight : kRowHeight;
  if (item.children.empty()) return height;
  const auto state = submenuStates.find(std::to_string(depth) + "_" + item.label);
  if (state == submenuStates.end() || !(state->second.isOpen || state->second.targetOpen)) return height;
  for (const MenuItem& child : item.children) height += childHeight(child, depth + 1);
  return height;
}

// drawMobileMenu asks twice a frame, and the cache spares it building the tree each time. Whatever
// changes the height has to clear menuHeightValid, as a header tap and a finished animation do.
// Six closed top menus give 40 + 6 * 74 = 484 px.
float Menu::calculateTotalMenuHeight() {
  if (menuHeightValid) return cachedMenuHeight;
  float total = kMenuPadding;
  for (const MenuItem& item : getMenuMetadata()) total += calculateSubmenuHeight(item, 0);
  cachedMenuHeight = total;
  menuHeightValid = true;
  return total;
}

// Null until the submenu's header has been drawn once.
const Menu::SubmenuAnimationState* Menu::findSubmenuState(const std::string& key) const {
  const auto state = submenuStates.find(key);
  return state == submenuStates.end() ? nullptr : &state->second;
}

void Menu::updateSubmenuAnimations(float deltaSeconds) {
  bool settled = false;
  for (auto& [key, state] : submenuStates) {
    if (state.isOpen == state.targetOpen) continue;
    state.elapsed += deltaSeconds;
    if (state.elapsed >= ANIMATION_DURATION) {
      state.elapsed = ANIMATION_DURATION;
      state.isOpen = state.targetOpen;
      settled = true;
    }
  }
  // A closing submenu counts in full until it settles, so only now does the estimate shrink.
  if (settled) menuHeightValid = false;
}

// Only sets the goal: a fully open panel keeps mobileMenuOpen and slides out over the next frames.
// One still opening has that flag false and is gone from the next draw.
void Menu::closeMobileMenu() {
  mobileMenuTargetOpen = false;
  mobileMenuElapsed = 0.0f;
}

// Moves the animations on before drawing, so a frame shows its own time. The icon comes after the
// panel, so a tap on it shows in the panel from the next frame.
void Menu::drawMobile() {
  const float deltaSeconds = ImGui::GetIO().DeltaTime;
  if (mobileMenuOpen != mobileMenuTargetOpen) {
    mobileMenuElapsed += deltaSeconds;
    if (mobileMenuElapsed >= ANIMATION_DURATION) {
      mobileMenuElapsed = ANIMATION_DURATION;
      mobileMenuOpen = mobileMenuTargetOpen;
    }
  }
  updateSubmenuAnimations(deltaSeconds);
  // The mobile menu takes no room in the top bar.
  size = ImVec2(0.0f, 0.0f);
  if (mobileMenuOpen || mobileMenuTargetOpen) drawMobileMenu();
  drawHamburgerIcon();
}

void Menu::drawHamburgerIcon() {
  const float s = uiScale();
  const ImVec2 buttonSize(30.0f * s, 30.0f * s);
  ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
  ImGui::SetNextWindowSize(buttonSize, ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_AlwaysAutoResize;
  if (ImGui::Begin("HamburgerOverlay", nullptr, flags)) {
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.0f, 0.0f, 0.0f, 0.9f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.2f, 0.2f, 0.2f, 0.9f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.4f, 0.4f, 0.4f, 0.9f));
    // The label shows no text; the three bars are drawn by hand over the button. At scale 1 they
    // run from x 7.5 to 22.5 at y 11, 15 and 19.
    const bool clicked = ImGui::Button("###hamburger", buttonSize);
    RecordedWidgets::recordLastItem("hamburger", 0);
    ImGui::PopStyleColor(3);
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    const ImVec2 centre((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    for (const float offset : {-4.0f, 0.0f, 4.0f}) {
      drawList->AddLine(ImVec2(centre.x - 7.5f * s, centre.y + offset * s),
                        ImVec2(centre.x + 7.5f * s, centre.y + offset * s), 0xFFFFFFFF, 2.0f * s);
    }
    if (clicked) {
      mobileMenuTargetOpen = !mobileMenuTargetOpen;
      mobileMenuElapsed = 0.0f;
    }
  }
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
}

void Menu::drawMobileMenu() {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const float s = uiScale();
  float progress = mobileMenuElapsed / ANIMATION_DURATION;
  if (!mobileMenuTargetOpen) progress = 1.0f - progress;
  const float eased = applyEasing(progress, EaseOutBack);
  // 40% of a landscape display, 70% of a portrait one: 512 px of 1280x720.
  const float width = display.x > display.y ? 0.4f * display.x : 0.7f * display.x;
  const float top = 30.0f * s;
  // EaseOutBack passes 1 on its way, so the moving panel is for a while taller than at rest: half
  // the time gives about 1.088 * 484 = 526 px.
  const float height = std::min(display.y - top, calculateTotalMenuHeight()) * eased;

  // Under a pixel there is nothing to show, and ImGui would read a zero
  // height as "fit the content".
  if (height >= 1.0f) {
    ImGui::SetNextWindowPos(ImVec2(0.0f, top), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_Always);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(20.0f * s, 20.0f * s));
    // ImGui's default minimum window size would keep the first frames of the slide from being as
    // low as computed.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1.0f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.0f, 0.0f, 0.0f, 0.9f));
    if (ImGui::Begin("MobileMenu", nullptr, kPanelFlags)) {
      ImGui::SetWindowFontScale(1.3f);
      if (calculateTotalMenuHeight() > height - kMenuPadding) {
        scrollManager.beginScroll("MenuScrollContent", ImVec2(0.0f, 0.0f), 0, true, {}, {});
        renderMenuItems();
        scrollManager.endScroll();
      } else {
        renderMenuItems();
      }
      ImGui::SetWindowFontScale(1.0f);
    }
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(4);
  }

  // A panel that barely shows, at the start of opening or the end of closing, takes no closing
  // taps.
  if (eased <= 0.1f) return;
  bool close = false;
  if (display.x > width) {
    close = tapCatcher("MenuCloseOverlayRight", "CloseOverlayRight", ImVec2(width, 0.0f),
                       ImVec2(display.x - width, display.y));
  }
  const float below = display.y - (height + top);
  if (below > 10.0f) {
    // The call stands before the "|| close" so that it runs every time; the other way round, a tap
    // on the right would skip drawing this window.
    close = tapCatcher("MenuCloseOverlayBelow", "CloseOverlayBelow", ImVec2(0.0f, height + top),
                       ImVec2(display.x, below)) ||
            close;
  }
  if (close) closeMobileMenu();
}

float Menu::applyEasing(float t, EaseType type) {
  // Written as a negation so that NaN, for which every comparison is false, gives 0 as negative
  // values do.
  if (!(t >= 0.0f)) return 0.0f;
  t = std::min(t, 1.0f);
  switch (type) {
    case EaseInQuad:
      return t * t;
    case EaseOutQuad:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case EaseInOutQuad:
      return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case EaseOutBack: {
      const float u = t - 1.0f;
      // At t = 0, u is -1 and the terms cancel to 0; at t = 1 the result is 1; at 0.5 it is about
      // 1.088.
      return 1.0f + 2.70158f * u * u * u + 1.70158f * u * u;
    }
    case EaseInOutBack: {
      // The usual back constant 1.70158 times 1.525. Both halves give 0.5 at t = 0.5, where x is 1
      // in the first and -1 in the second.
      const float c = 2.5949095f;
      if (t < 0.5f) {
        const float x = 2.0f * t;
        return x * x * ((c + 1.0f) * x - c) / 2.0f;
      }
      const float x = 2.0f * t - 2.0f;
      return (x * x * ((c + 1.0f) * x + c) + 2.0f) / 2.0f;
    }
    case Linear:
    default:
      return t;
  }
}

}  // namespace Zorvane3D
