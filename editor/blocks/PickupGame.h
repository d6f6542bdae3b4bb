// Tests: pickups as games make them. What touches the box scores, rings,
// shows the score and takes the pickup away, in a loop that only the
// running game runs.
#pragma once

#include <string>

namespace Zorvane3D::Testing {

// The level's elements.
constexpr const char* kPickupLevel = R"(<Material name="gold" color="0xE0C020"/>
    <DirectionalLight name="sun" rotationX="60" rotationY="20" effectAllMaterials="1"/>
    <Label name="scoreLabel" x="40" y="40" text="Score: 0" fontSize="32"/>
    <Var var="score" value="0"/>
    <Cube name="box" x="-250" y="50" width="60" height="60" depth="60" collision="1"/>
    <Sphere name="gem" x="0" y="50" radius="40" collision="1" texture="gold">
      <Loop>
        <IfCollision name="box">
          <PlaySound name="ding.wav"/>
          <Increment var="score" value="1"/>
          <Set var="scoreLabel.text" value="'Score: ' .. score"/>
          <Remove/>
        </IfCollision>
      </Loop>
    </Sphere>)";

inline std::string pickupGame() {
  return std::string(R"(<?xml version="1.0" encoding="utf-8"?>
<Quillmoor3D name="Pickups">
  <Level name="Start">
    )") + kPickupLevel + R"(
  </Level>
</Quillmoor3D>)";
}

}  // namespace Zorvane3D::Testing
