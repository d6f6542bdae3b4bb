// Tests: the game of a title screen, as users make one. "Start" holds a
// light, the title, a function that enters "Second" and the button "Go"
// that calls it; "Second" holds the box, a text input, a label and "Back",
// at Go's place, whose function enters "Start" again. A small cube lies
// outside both levels, far below the view; the background is 0x336699.
//
// Texts that hold the names of the game's objects and variables (the
// button "Start", the box, the variable score), each beside a twin showing
// what it must read, made by the game from Lua strings: drawn alike, they
// read alike. They keep off the middle third, where the tests look for
// Go and Back, and off the bottom, where the programs' bars lie; on
// Second, off the top third, where the title was.
#pragma once

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace Zorvane3D::Testing {

// The elements of the game's root.
inline constexpr const char* kTitleScreenBody = R"(<Setup backgroundColor="0x336699"/>
  <Cube name="ground" x="0" y="-600" z="0" width="10" height="10" depth="10"/>
  <Level name="Start">
    <DirectionalLight name="sun"/>
    <Label name="title" text="TITLE SCREEN" x="500" y="120" fontSize="60"/>
    <Function name="goSecond"><SetLevel name="Second"/></Function>
    <Button name="Go" label="Go" x="560" y="420" scaleX="3" scaleY="3" onClick="goSecond"/>
    <Label name="hint" text="Press Start to play" x="40" y="530" fontSize="24"/>
    <Label name="hintTwin" text="" x="680" y="530" fontSize="24"/>
    <Set var="hintTwin.text" value="'Press ' .. 'Start to play'"/>
    <Var var="score" value="5"/>
    <Label name="shown" text="Score: 0" x="40" y="600" fontSize="24"/>
    <Set var="shown.text" value="'Score: ' .. score"/>
    <Label name="shownTwin" text="Score: 5" x="680" y="600" fontSize="24"/>
    <Button name="Start" label="Start" x="40" y="20" scaleX="2" scaleY="2"/>
    <Button name="startTwin" label="" x="680" y="20" scaleX="2" scaleY="2"/>
    <Set var="startTwin.label" value="'Sta' .. 'rt'"/>
  </Level>
  <Level name="Second">
    <Cube name="box" x="0" y="100" z="0" width="150" height="150" depth="150"/>
    <TextInput name="entry" x="100" y="560"/>
    <Label name="echo" text="echo" x="100" y="640"/>
    <Function name="goStart"><SetLevel name="Start"/></Function>
    <Button name="Back" label="Back" x="560" y="420" scaleX="3" scaleY="3" onClick="goStart"/>
    <Label name="goal" text="Collect the box" x="40" y="600" fontSize="24"/>
    <Label name="goalTwin" text="" x="680" y="600" fontSize="24"/>
    <Set var="goalTwin.text" value="'Collect ' .. 'the box'"/>
  </Level>)";

inline std::string titleScreenGame() {
  return std::string("<Quillmoor3D name=\"two levels\">") + kTitleScreenBody + "</Quillmoor3D>";
}

// A text of the game: its object, in the left half of the canvas, and the
// twin in the right half on the same row (canvas y, 720 units high).
struct ShownText {
  const char* level;
  const char* object;
  const char* twin;
  const char* text;
  int canvasY;
};

inline constexpr ShownText kShownTexts[] = {
    {"Start", "hint", "hintTwin", "Press Start to play", 530},
    {"Start", "shown", "shownTwin", "Score: 5", 600},
    {"Start", "Start", "startTwin", "Start", 20},
    {"Second", "goal", "goalTwin", "Collect the box", 600},
};

// Text's ink: a light pixel, never the background nor a button's face.
inline bool isTextInk(const std::array<int, 3>& colour) {
  return colour[0] > 150 && colour[1] > 150 && colour[2] > 150;
}

// The first and last column holding ink in each half of the rows read,
// left half first; -1 for a half without ink.
inline std::pair<std::array<int, 2>, std::array<int, 2>> inkSpans(
    const std::vector<std::vector<std::array<int, 3>>>& rows) {
  std::array<int, 2> left{-1, -1};
  std::array<int, 2> right{-1, -1};
  for (const auto& row : rows) {
    const int middle = static_cast<int>(row.size()) / 2;
    for (int at = 0; at < static_cast<int>(row.size()); ++at) {
      if (!isTextInk(row[at])) continue;
      std::array<int, 2>& span = at < middle ? left : right;
      if (span[0] < 0 || at < span[0]) span[0] = at;
      span[1] = std::max(span[1], at);
    }
  }
  return {left, right};
}

// Whether the text of a row band reads as its twin's: ink in both halves,
// as wide within two pixels. `why` says what was seen.
inline bool readsAsItsTwin(const std::vector<std::vector<std::array<int, 3>>>& rows, std::string& why) {
  const auto [left, right] = inkSpans(rows);
  const int leftWidth = left[0] < 0 ? -1 : left[1] - left[0];
  const int rightWidth = right[0] < 0 ? -1 : right[1] - right[0];
  why = "text " + std::to_string(leftWidth) + " px wide, its twin " + std::to_string(rightWidth) + " px";
  return leftWidth > 0 && rightWidth > 0 && std::abs(leftWidth - rightWidth) <= 2;
}

}  // namespace Zorvane3D::Testing
