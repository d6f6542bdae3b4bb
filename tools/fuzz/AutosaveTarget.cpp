// The autosave as the editor finds it after a crash: a compressed document
// and a small JSON record in the key-value store, both possibly cut short or
// damaged. The input is the record, a newline, then the compressed blob;
// the blob alone also goes through decompressXml.
#include "engine/document/ZrvSourceFiles.h"
#include "tools/fuzz/FuzzRegistry.h"
#include "utils/storage/DataPersist.h"

#include <stdexcept>

namespace Zorvane3D::Fuzz {

namespace {

constexpr const char* kXmlKey = "zrvFuzz/xml";
constexpr const char* kMetaKey = "zrvFuzz/meta";

class AutosaveTarget final : public FuzzTarget {
 public:
  void run(std::string_view input) override {
    const auto newline = input.find('\n');
    const std::string meta(input.substr(0, newline == std::string_view::npos ? input.size() : newline));
    const std::string blob(newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1));

    std::optional<std::string> inflated;
    try {
      inflated = ZrvSourceFiles::decompressXml(blob);
    } catch (const std::runtime_error&) {
      // A damaged blob is refused with an error: that is its promise.
    }
    if (inflated && ZrvSourceFiles::decompressXml(ZrvSourceFiles::compressXml(*inflated)) != *inflated) {
      throw FuzzFailure("a recovered document does not survive compression");
    }

    if (!DataPersist::SavePersistData(kXmlKey, std::vector<std::uint8_t>(blob.begin(), blob.end())) ||
        !DataPersist::SavePersistText(kMetaKey, meta)) {
      throw std::runtime_error("cannot write the key-value store");
    }
    const auto snapshot = ZrvSourceFiles::loadSnapshotFromKeys(kXmlKey, kMetaKey);
    if (snapshot && (!inflated || snapshot->xml != *inflated)) {
      throw FuzzFailure("the snapshot's document differs from the blob's");
    }
  }
};

}  // namespace

FuzzTargetInfo autosaveTarget() {
  return {"autosave",
          {"{\"projectName\":", "\"timestamp\":", "{", "}", "[", "]", "null", "1e999", "-9223372036854775809",
           "18446744073709551616", "1.5", "\"\\u0000\"", "true", ",", std::string("\x78\x01", 2),
           std::string("\x78\x9c", 2), std::string("\x00\x00\x00\x00", 4), std::string("\xff\xff\xff\xff", 4),
           std::string("\x00\x10\x00\x00", 4)},
          [] { return std::make_unique<AutosaveTarget>(); }};
}

}  // namespace Zorvane3D::Fuzz
