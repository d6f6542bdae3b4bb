/*
 * Turns the names a model gives its side files into relative paths that cannot climb out of the
 * model's folder, by text alone. A reference is split into steps first and judged afterwards,
 * because a rooted one is allowed steps that a relative one is not.
 */
#include "utils/storage/SideFilePath.h"

#include <vector>

namespace Zorvane3D {

namespace {

bool hasDriveLetter(const std::string& reference) {
  const char first = reference.empty() ? '\0' : reference.front();
  const bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
  return letter && reference.size() >= 2 && reference[1] == ':';
}

}  // namespace

std::string SideFilePath::folderOf(const std::string& modelFileName) { return modelFileName + ".files"; }

std::optional<std::string> SideFilePath::of(const std::string& reference) {
  const bool drive = hasDriveLetter(reference);
  // With the drive cut off, `C:plank.png` has no leading slash left, so the drive alone must mark
  // it as rooted.
  const std::string rest = drive ? reference.substr(2) : reference;
  const bool rooted = drive || (!rest.empty() && (rest.front() == '/' || rest.front() == '\\'));
  std::vector<std::string> steps;
  bool climbs = false;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find_first_of("/\\", start);
    if (end == std::string::npos) end = rest.size();
    std::string step = rest.substr(start, end - start);
    climbs = climbs || step == "..";
    if (!step.empty() && step != ".") steps.push_back(std::move(step));
    start = end + 1;
  }
  // An empty `rest` leaves no steps, so the first test also guards the calls to `back()`. `maps/`
  // has a step but names a folder.
  if (steps.empty() || steps.back() == ".." || rest.back() == '/' || rest.back() == '\\') return std::nullopt;
  // Another machine's folders mean nothing here, ".." steps included; its
  // file is beside the model, where the model came with it.
  if (rooted) return steps.back();
  // Refused even where the path would end up inside again, as in `maps/../wood.png`.
  if (climbs) return std::nullopt;
  std::string path;
  for (const std::string& step : steps) path += (path.empty() ? "" : "/") + step;
  return path;
}

std::string SideFilePath::fileName(const std::string& path) {
  const auto cut = path.find_last_of('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace Zorvane3D
