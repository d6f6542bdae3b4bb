#pragma once

namespace Zorvane3D {

// What the properties panel needs of the mobile panel, which draws the
// panel's content in its Properties tab: bringing that tab forward when a
// block is selected there. The mobile panel implements it.
class AttributesMobileHost {
 public:
  virtual ~AttributesMobileHost() = default;
  virtual void switchToPropertiesTab() = 0;
};

}  // namespace Zorvane3D
