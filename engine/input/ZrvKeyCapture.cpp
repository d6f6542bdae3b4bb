/*
 * Stores each pressed key's owner in a map, so that repeats and the release reuse the first
 * verdict; every answer passes through judge, which records it as the latest.
 */
#include "engine/input/ZrvKeyCapture.h"

#include "engine/input/ImGuiCapture.h"

namespace Zorvane3D {

bool ZrvKeyCapture::press(int key, bool repeat) {
  const auto held = owners.find(key);
  if (repeat && held != owners.end()) return judge(held->second);
  const bool panels = ImGuiCapture::keyTaken(key);
  owners[key] = panels;
  return judge(panels);
}

bool ZrvKeyCapture::release(int key) {
  const auto held = owners.find(key);
  if (held == owners.end()) return judge(ImGuiCapture::keyTaken(key));
  // Copied before the erase, which invalidates the iterator.
  const bool panels = held->second;
  owners.erase(held);
  return judge(panels);
}

}  // namespace Zorvane3D
