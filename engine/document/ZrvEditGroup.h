#pragma once

#include <memory>

namespace Zorvane3D {

class ZrvSourceFiles;

// Makes every document edit made while it lives one undo step: opens an edit
// group on the store when made and closes it when destroyed, on every way
// out of the scope, an exception included. A null store does nothing.
class ZrvEditGroup {
 public:
  explicit ZrvEditGroup(std::shared_ptr<ZrvSourceFiles> store);
  ~ZrvEditGroup();
  ZrvEditGroup(const ZrvEditGroup&) = delete;
  ZrvEditGroup& operator=(const ZrvEditGroup&) = delete;

 private:
  std::shared_ptr<ZrvSourceFiles> store;
};

}  // namespace Zorvane3D
