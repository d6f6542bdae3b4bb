#include "utils/desktop/DefaultClip.h"

#include <SDL.h>

namespace Zorvane3D {

void DefaultClip::getText(std::string& text) const {
  text.clear();
  // SDL hands back "" (never null in practice) when there is no text or no video.
  if (char* clipboard = SDL_GetClipboardText()) {
    text = clipboard;
    SDL_free(clipboard);
  }
}

void DefaultClip::setText(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

}  // namespace Zorvane3D
