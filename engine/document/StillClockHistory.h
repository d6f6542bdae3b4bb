#pragma once

#include "engine/document/ZrvSourceFiles.h"

#include <memory>
#include <string>

namespace Zorvane3D::Testing {

// Undo history on the store as the editor records it, on a clock that
// stands still, so that only edit groups and flushes end steps; an undone
// step is loaded back into the store. Gone, it leaves the store without
// history and on its own clock.
class StillClockHistory {
 public:
  explicit StillClockHistory(std::shared_ptr<ZrvSourceFiles> recorded) : store(std::move(recorded)) {
    store->setClock([] { return 100.0; });
    ZrvSourceFiles* held = store.get();
    store->setOnSnapshotApplied([held](const std::string& xml) { held->updateSourceFile(xml); });
    store->setHistoryEnabled(true);
    store->resetHistory();
  }
  ~StillClockHistory() {
    store->setHistoryEnabled(false);
    store->clearHistoryState();
    store->setOnSnapshotApplied(nullptr);
    store->setClock(nullptr);
  }
  StillClockHistory(const StillClockHistory&) = delete;
  StillClockHistory& operator=(const StillClockHistory&) = delete;

 private:
  std::shared_ptr<ZrvSourceFiles> store;
};

}  // namespace Zorvane3D::Testing
