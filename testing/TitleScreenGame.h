// Tests: the game of a title screen, as users make one. "Start" holds a
// light, the title, a function that enters "Second" and the button "Go"
// that calls it; "Second" holds the box, a text input, a label and "Back",
// at Go's place, whose function enters "Start" again. A small cube lies
// outside both levels, far below the view; the background is 0x336699.
#pragma once

#include <string>

namespace Zorvane3D::Testing {

// The elements of the game's root.
inline constexpr const char* kTitleScreenBody = R"(<Setup backgroundColor="0x336699"/>
  <Cube name="ground" x="0" y="-600" z="0" width="10" height="10" depth="10"/>
  <Level name="Start">
    <DirectionalLight name="sun"/>
    <Label name="title" text="TITLE SCREEN" x="500" y="120" fontSize="60"/>
    <Function name="goSecond"><SetLevel name="Second"/></Function>
    <Button name="Go" label="Go" x="560" y="420" scaleX="3" scaleY="3" onClick="goSecond"/>
  </Level>
  <Level name="Second">
    <Cube name="box" x="0" y="100" z="0" width="150" height="150" depth="150"/>
    <TextInput name="entry" x="100" y="560"/>
    <Label name="echo" text="echo" x="100" y="640"/>
    <Function name="goStart"><SetLevel name="Start"/></Function>
    <Button name="Back" label="Back" x="560" y="420" scaleX="3" scaleY="3" onClick="goStart"/>
  </Level>)";

inline std::string titleScreenGame() {
  return std::string("<Quillmoor3D name=\"two levels\">") + kTitleScreenBody + "</Quillmoor3D>";
}

}  // namespace Zorvane3D::Testing
