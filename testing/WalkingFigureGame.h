// Tests: a game of one walking figure that the editor's and the player's
// tests both play. The figure is TexturedModels::facingFigure as the
// user's local model "figure.gltf" (a box 100 units wide at scale 50: red
// front on its file's +Z, green back, blue sides), a character turned 45
// degrees that walks on a wide floor from the start, with the follow
// camera on it. Walking away from the camera it shows its green back in
// the middle of the view, and no red.
#pragma once

namespace Zorvane3D::Testing {

inline constexpr const char* kWalkingFigureFile = "figure.gltf";

inline constexpr const char* kWalkingFigureGame = R"(<?xml version="1.0" encoding="utf-8"?>
<Quillmoor3D name="Walking figure">
  <Setup backgroundColor="#336699"/>
  <Level name="Start">
    <Cube name="floor" x="0" y="-50" z="0" width="200000" height="100" depth="200000" collision="1" static="1"/>
    <Charictar name="hero" fileName="local:figure.gltf" x="0" y="100" z="0" rotationY="45" scaleX="50" scaleY="50" scaleZ="50" charictar="1" collision="1"/>
    <CameraController controllerType="follow" lookAtObject="hero" distance="300"/>
    <Set var="hero.Walk" value="0.02"/>
  </Level>
</Quillmoor3D>)";

}  // namespace Zorvane3D::Testing
