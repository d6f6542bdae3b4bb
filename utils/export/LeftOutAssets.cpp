/*
 * Builds the sentence that tells the user which assets an export skipped, and the reason for a
 * failed library copy. Names and reasons share one clean-up: broken UTF-8 is replaced first, then
 * control bytes are escaped, and the length is limited last.
 */
#include "utils/export/LeftOutAssets.h"

#include "utils/core/ZrvLog.h"
#include "utils/net/Utf8Cut.h"
#include "utils/net/Utf8Validator.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <unordered_set>

namespace Zorvane3D {

namespace {

// A name longer than this would push the rest of the sentence off a dialog.
constexpr std::size_t kNameBytes = 80;
constexpr std::size_t kReasonBytes = 160;

// The bytes of a character starting with `lead`; 0 for no lead byte.
std::size_t characterLength(unsigned char lead) {
  // The gaps are bytes that cannot start a character: 0x80 to 0xBF only continue one, 0xC0 and
  // 0xC1 would be overlong, and 0xF5 upwards lies past U+10FFFF.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

std::string validUtf8(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = characterLength(static_cast<unsigned char>(text[at]));
    // Near the end substr returns fewer bytes than asked, so a truncated character fails the
    // check. A failure skips one byte only: in "\xc3.png" the 0xC3 becomes "?" and the dot is
    // kept.
    if (length > 0 && Utf8Validator::isValid(text.substr(at, length))) {
      valid.append(text.substr(at, length));
      at += length;
    } else {
      valid += '?';
      ++at;
    }
  }
  return valid;
}

}  // namespace

std::string readableText(const std::string& text, std::size_t maxBytes) {
  const std::string shown = ZrvLog::printable(validUtf8(text));
  // The limit counts bytes after escaping, and the three-byte ellipsis comes on top: a limit of 80
  // can return 83.
  if (shown.size() <= maxBytes) return shown;
  return std::string(utf8Prefix(shown, maxBytes)) + "\xe2\x80\xa6";
}

std::string libraryCopyFailure(const std::string& sourcePath, const std::error_code& error) {
  std::error_code ignored;
  // Asked first, since a missing file would fail to open as well.
  if (!std::filesystem::exists(sourcePath, ignored)) return "not in the library";
  if (!std::ifstream(sourcePath, std::ios::binary)) return "could not be read";
  return "could not be copied: " + error.message();
}

std::string leftOutSentence(const std::vector<LeftOutAsset>& assets) {
  std::vector<const LeftOutAsset*> distinct;
  std::unordered_set<std::string_view> names;
  for (const LeftOutAsset& asset : assets) {
    // Views and pointers refer into `assets`, so nothing is copied; names are compared raw, before
    // clean-up.
    if (names.insert(asset.name).second) distinct.push_back(&asset);
  }
  if (distinct.empty()) return {};
  std::string sentence = distinct.size() == 1 ? "Left out of the export, so the game plays without it: "
                                              : "Left out of the export, so the game plays without them: ";
  const std::size_t named = std::min(distinct.size(), kLeftOutNamed);
  for (std::size_t i = 0; i < named; ++i) {
    if (i > 0) sentence += "; ";
    sentence += readableText(distinct[i]->name, kNameBytes) + " (" + readableText(distinct[i]->reason, kReasonBytes) + ")";
  }
  if (distinct.size() > named) {
    sentence += "; and " + std::to_string(distinct.size() - named) + " more (see zrv_export.log)";
  }
  return sentence + ".";
}

}  // namespace Zorvane3D
