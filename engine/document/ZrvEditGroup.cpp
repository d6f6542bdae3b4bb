#include "engine/document/ZrvEditGroup.h"

#include "engine/document/ZrvSourceFiles.h"
#include "utils/core/ZrvGuarded.h"

namespace Zorvane3D {

ZrvEditGroup::ZrvEditGroup(std::shared_ptr<ZrvSourceFiles> store) : store(std::move(store)) {
  if (this->store) {
    this->store->beginEditGroup();
  }
}

ZrvEditGroup::~ZrvEditGroup() {
  if (store) {
    // Closing the outermost group commits the step; a failure there must not
    // leave a destructor, which may be running while an exception unwinds.
    guarded("ZrvSourceFiles::endEditGroup", [this] { store->endEditGroup(); });
  }
}

}  // namespace Zorvane3D
