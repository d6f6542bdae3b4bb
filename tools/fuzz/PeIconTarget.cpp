// A Windows executable as an export template brings it (templates come from
// the service, so they are outside input), given a new icon by
// embedIcon. A refusal must leave the executable byte for byte as it was,
// with no temporary file; an edit must keep its length.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/fuzz/FuzzRegistry.h"
#include "utils/packagers/WindowsIconEmbedder.h"
#include "utils/storage/ImageResampler.h"

namespace Zorvane3D::Fuzz {

namespace {

std::string readWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PeIconTarget final : public FuzzTarget {
 public:
  PeIconTarget() {
    const char* home = std::getenv("HOME");
    folder = std::filesystem::path(home ? home : ".") / "pe-icon";
    std::filesystem::create_directories(folder);
    exe = folder / "game.exe";
    ico = folder / "app.ico";
    // Five small frames (256 down to 16) of a plain picture.
    std::vector<std::uint8_t> rgba(64 * 64 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i)
      rgba[i] = static_cast<std::uint8_t>(i % 4 == 0 || i % 4 == 3 ? 255 : 0);
    std::vector<std::uint8_t> png;
    std::string error;
    if (!ImageResampler::encodePng(rgba, 64, 64, png) || !WindowsIconEmbedder::buildIco(png, ico.string(), error)) {
      throw std::runtime_error("cannot make the icon file: " + error);
    }
  }

  void run(std::string_view input) override {
    std::ofstream(exe, std::ios::binary | std::ios::trunc)
        .write(input.data(), static_cast<std::streamsize>(input.size()));
    std::string error;
    const bool done = WindowsIconEmbedder::embedIcon(exe.string(), ico.string(), error);
    const std::string after = readWhole(exe);
    if (std::filesystem::exists(exe.string() + ".tmp")) throw FuzzFailure("a temporary file was left behind");
    if (done && after.size() != input.size()) throw FuzzFailure("an edited executable changed its length");
    if (!done && error.empty()) throw FuzzFailure("a refusal gave no reason");
    if (!done && after != input) throw FuzzFailure("a refused executable was changed: " + error);
  }

 private:
  std::filesystem::path folder;
  std::filesystem::path exe;
  std::filesystem::path ico;
};

}  // namespace

FuzzTargetInfo peIconTarget() {
  return {"pe-icon",
          {"MZ", std::string("PE\0\0", 4), std::string("\x0b\x01", 2), std::string("\x0b\x02", 2), ".rsrc",
           std::string("\x03\x00\x00\x00", 4), std::string("\x0e\x00\x00\x00", 4), std::string("\x00\x00\x00\x80", 4),
           std::string("\xff\xff\xff\xff", 4), std::string("\x00\x10\x00\x00", 4), std::string("\xff\xff\x00\x00", 4),
           std::string("\x00\x00\x00\x00", 4)},
          [] { return std::make_unique<PeIconTarget>(); }};
}

}  // namespace Zorvane3D::Fuzz
