#pragma once

namespace Zorvane3D {

// What the block tree needs of the canvas that draws it: the scale of its
// block measures and whether its tab shows. The Workflow panel implements
// it; without one the scale is 1.
class BlockWorkflowHost {
 public:
  virtual ~BlockWorkflowHost() = default;
  virtual float getCurrentDpiScale() const = 0;
  virtual bool isWorkflowTabActive() const = 0;
};

}  // namespace Zorvane3D
