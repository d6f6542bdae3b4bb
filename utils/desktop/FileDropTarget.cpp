/*
 * Gathers the names of dropped files in a list that takeDroppedFiles empties. SDL runs the watch
 * on the thread that adds the event, so the mutex guards the list against a simultaneous take.
 */
#include "utils/desktop/FileDropTarget.h"

#include "utils/desktop/FilePathName.h"

#include <SDL.h>

#include <atomic>
#include <mutex>

namespace Zorvane3D {

namespace {

std::atomic<bool> s_installed{false};
std::mutex s_droppedFilesMutex;
std::vector<FileData> s_droppedFiles;

int dropFileEventWatch(void* userdata, SDL_Event* event) {
  if (event == nullptr || event->type != SDL_DROPFILE || event->drop.file == nullptr) {
    return 1;
  }
  FileData record;
  record.path = event->drop.file;
  record.name = FilePathName::lastComponent(record.path);
  {
    std::lock_guard lock(s_droppedFilesMutex);
    s_droppedFiles.push_back(std::move(record));
  }
  // The name was allocated by SDL and is freed here once copied; the null keeps later handlers
  // from freeing it again.
  SDL_free(event->drop.file);
  event->drop.file = nullptr;
  return 1;  // SDL ignores what a watch returns
}

}  // namespace

void FileDropTarget::install() {
  if (s_installed.exchange(true)) {
    return;
  }
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  SDL_AddEventWatch(dropFileEventWatch, nullptr);
}

std::vector<FileData> FileDropTarget::takeDroppedFiles() {
  std::vector<FileData> taken;
  std::lock_guard lock(s_droppedFilesMutex);
  taken.swap(s_droppedFiles);
  return taken;
}

}  // namespace Zorvane3D
