#pragma once

#include "engine/primitives/ZrvPrimitive3DBase.h"

namespace Zorvane3D {

// An axis-aligned box with each face divided into a grid of quads. A
// negative size mirrors the box along its axis (texture included) and it
// still faces outwards.
class ZrvCubePrimitive : public ZrvPrimitive3DBase {
 public:
  // The arguments are stored as given; segment counts are at least 1. With
  // `faceAtlas` each face shows its own cell of a 3 x 2 grid of the
  // texture, otherwise every face the whole texture.
  explicit ZrvCubePrimitive(float width = 100, float height = 100, float depth = 100, int segmentsW = 1,
                            int segmentsH = 1, int segmentsD = 1, bool faceAtlas = true);

  void setWidth(float value) override;
  float getWidth() const override { return boxWidth; }
  void setHeight(float value) override;
  float getHeight() const override { return boxHeight; }
  void setDepth(float value) override;
  float getDepth() const override { return boxDepth; }
  // 1..100 each.
  void setSegmentsW(int value);
  int getSegmentsW() const { return segmentsW; }
  void setSegmentsH(int value);
  int getSegmentsH() const { return segmentsH; }
  void setSegmentsD(int value);
  int getSegmentsD() const { return segmentsD; }

 private:
  void buildMesh();

  float boxWidth = 100;
  float boxHeight = 100;
  float boxDepth = 100;
  int segmentsW = 1;
  int segmentsH = 1;
  int segmentsD = 1;
  bool faceAtlas = true;
};

}  // namespace Zorvane3D
