// Tests: a 2D game that counts clicks, made as the document a user makes
// holds it: the level's variable `score` first, the label "shown" that
// starts at "Score: 0", the Function "addOne" whose body counts `score`,
// the Button "add" whose click runs it, and a Loop that shows the level's
// `score` on the label (a count that missed it leaves "Score: 0"). Beside
// the label on its row, its twin reads "Score: 5" as the game draws it. Go's
// place of the title screen game (testing/TitleScreenGame.h) holds the
// button; the background is 0x336699. The small cube "box" lies outside
// the level, far below the view (the editor's tests wait for it).
#pragma once

namespace Zorvane3D::Testing {

inline constexpr const char* kScoreGame = R"(<Quillmoor3D name="score">
  <Setup backgroundColor="0x336699"/>
  <Cube name="box" x="0" y="-600" z="0" width="10" height="10" depth="10"/>
  <Level name="Start">
    <Var var="score" value="0"/>
    <Label name="shown" text="Score: 0" x="40" y="600" fontSize="24"/>
    <Label name="shownTwin" text="Score: 5" x="680" y="600" fontSize="24"/>
    <Function name="addOne"><Increment var="score"/></Function>
    <Button name="add" label="Add" x="560" y="420" scaleX="3" scaleY="3" onClick="addOne"/>
    <Loop><Set var="shown.text" value="'Score: ' .. score"/></Loop>
  </Level>
</Quillmoor3D>)";

// The canvas row the label and its twin stand on.
inline constexpr int kScoreRow = 600;

}  // namespace Zorvane3D::Testing
