#pragma once

#include <cstddef>
#include <string>
#include <system_error>
#include <vector>

namespace Zorvane3D {

// An asset the game names that an export could not carry: the game plays
// without it there.
struct LeftOutAsset {
  // As the game or its model names it ("halves.png", "plank.png named by
  // crate.obj").
  std::string name;
  // Why, as a clause: "not in the library", "could not be read",
  // "download failed: status 404".
  std::string reason;

  bool operator==(const LeftOutAsset&) const = default;
};

// How many left-out assets the export's result names one by one; the rest
// are counted.
constexpr std::size_t kLeftOutNamed = 5;

// The sentence of an export's result that tells what it left out, or empty
// for none: "Left out of the export, so the game plays without it:
// halves.png (not in the library)."; past kLeftOutNamed the rest are
// counted ("... and 3 more (see zrv_export.log)."). Names and reasons are
// made readable: control bytes shown as "\xNN", bytes that are not UTF-8 as
// "?", each cut to a length a dialog can show. An asset named twice is
// named once, with its first reason.
std::string leftOutSentence(const std::vector<LeftOutAsset>& assets);

// Why copying the file at `sourcePath` of the user's asset library failed
// with `error`: "not in the library" (nothing there, or a link to a file
// that is gone), "could not be read", else "could not be copied: " and the
// error's sentence.
std::string libraryCopyFailure(const std::string& sourcePath, const std::error_code& error);

// Outside text as a dialog or a JSON text can show it: control bytes as
// "\xNN", bytes that are not UTF-8 as "?", at most `maxBytes` bytes of it
// (cut at a character, "…" added).
std::string readableText(const std::string& text, std::size_t maxBytes);

}  // namespace Zorvane3D
