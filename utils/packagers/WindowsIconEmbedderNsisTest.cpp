// A real Windows executable, made by makensis, read back by wrestool and
// icotool rather than by our own parser.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "testing/RunProgram.h"
#include "testing/TempDir.h"
#include "utils/packagers/WindowsIconEmbedder.h"
#include "utils/storage/ImageResampler.h"

using namespace Zorvane3D;
namespace fs = std::filesystem;

namespace {

// Calls pixel once per RGBA group of four bytes, in row order, so a function with state can give
// each pixel another colour. EXPECT_TRUE records a failed encode but does not stop the test.
std::vector<std::uint8_t> pictureBytes(int side, const std::function<void(std::uint8_t*)>& pixel) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) pixel(&rgba[i]);
  std::vector<std::uint8_t> png;
  EXPECT_TRUE(ImageResampler::encodePng(rgba, side, side, png));
  return png;
}

std::set<int> listedSizes(const std::string& listing) {
  std::set<int> sizes;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find("--width=");
    // The 8 is the length of "--width=", and stoi stops at the first non-digit, so "--width=48
    // --height=48" gives 48. Lines without the option are passed over, and repeated sizes collapse
    // in the set.
    if (at != std::string::npos) sizes.insert(std::stoi(line.substr(at + 8)));
  }
  return sizes;
}

}  // namespace

// Builds an installer around a noise icon, embeds a plain red one, then checks the file length,
// the checksum, the group listing and the pixels of each icon slot.
TEST(WindowsIconNsis, aRedIconWrittenIntoAnInstallerIsWhatWrestoolReadsBack) {
  const Testing::TempDir folder;
  // The fixed seed gives the same noise, and so the same slot sizes, on each run.
  std::mt19937 random(5);
  std::string error;
  // Random pixels hardly compress, so the installer gets large icon slots. The plain red frames
  // embedded later compress to far less and fit into them.
  ASSERT_TRUE(WindowsIconEmbedder::buildIco(pictureBytes(1024,
                                                         [&](std::uint8_t* p) {
                                                           p[0] = static_cast<std::uint8_t>(random());
                                                           p[1] = static_cast<std::uint8_t>(random());
                                                           p[2] = static_cast<std::uint8_t>(random());
                                                           p[3] = 255;
                                                         }),
                                            (folder / "app.ico").string(), error))
      << error;
  // The temporary stream is closed at the end of this statement, so the script is on disk before
  // makensis starts.
  std::ofstream(folder / "installer.nsi") << "Unicode true\n"
                                             "Name \"Icon test\"\n"
                                             "OutFile \"installer.exe\"\n"
                                             "Icon \"app.ico\"\n"
                                             "RequestExecutionLevel user\n"
                                             "SilentInstall silent\n"
                                             "Section\n"
                                             "SectionEnd\n";
  const Testing::ProgramRun nsis = Testing::runProgram("/usr/bin/makensis", {"-V1", "installer.nsi"}, folder.path());
  ASSERT_EQ(nsis.exitCode, 0) << nsis.out << nsis.err;

  ASSERT_TRUE(WindowsIconEmbedder::buildIco(
      pictureBytes(1024, [](std::uint8_t* p) { p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255; }),
      (folder / "red.ico").string(), error))
      << error;
  const std::uintmax_t length = fs::file_size(folder / "installer.exe");
  ASSERT_TRUE(WindowsIconEmbedder::embedIcon((folder / "installer.exe").string(), (folder / "red.ico").string(), error))
      << error;
  EXPECT_EQ(fs::file_size(folder / "installer.exe"), length);
  // The image checksum matches the edited bytes, as osslsigncode reckons it.
  const Testing::ProgramRun checked =
      Testing::runProgram("/usr/bin/osslsigncode", {"verify", "-in", "installer.exe"}, folder.path());
  // The absence of a complaint would also hold if the tool printed nothing about checksums, so the
  // next line asks for the checksum line itself. The exit code is not checked, because this test
  // never signs the installer.
  EXPECT_EQ(checked.out.find("invalid PE checksum"), std::string::npos) << checked.out;
  EXPECT_NE(checked.out.find("PE checksum   : "), std::string::npos) << checked.out;

  const Testing::ProgramRun group =
      Testing::runProgram("/usr/bin/wrestool", {"-x", "-t14", "-o", "group.ico", "installer.exe"}, folder.path());
  ASSERT_EQ(group.exitCode, 0) << group.err;
  const Testing::ProgramRun listing = Testing::runProgram("/usr/bin/icotool", {"-l", "group.ico"}, folder.path());
  ASSERT_EQ(listing.exitCode, 0) << listing.err;
  // The sizes the rewritten group claims to hold, kept for comparison with the images themselves.
  const std::set<int> placed = listedSizes(listing.out);
  EXPECT_FALSE(placed.empty()) << listing.out;

  fs::create_directory(folder / "slots");
  const Testing::ProgramRun slots =
      Testing::runProgram("/usr/bin/wrestool", {"-x", "--raw", "-t3", "-o", "slots", "installer.exe"}, folder.path());
  ASSERT_EQ(slots.exitCode, 0) << slots.err;
  std::set<int> redSizes;
  int slotCount = 0;
  for (const auto& entry : fs::directory_iterator(folder / "slots")) {
    ++slotCount;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ImageResampler::RgbaImage image;
    ASSERT_TRUE(ImageResampler::decodeRgba(bytes, image)) << entry.path();
    const std::uint8_t* centre =
        &image.pixels[(static_cast<std::size_t>(image.height / 2) * image.width + image.width / 2) * 4];
    // A slot still holding noise would almost surely fail here, so this shows that each slot was
    // rewritten and not just the group. Comparing vectors prints all four channels on a mismatch.
    EXPECT_EQ((std::vector<int>{centre[0], centre[1], centre[2], centre[3]}), (std::vector<int>{255, 0, 0, 255}))
        << entry.path();
    redSizes.insert(image.width);
  }
  // The 1024-pixel picture reaches all six sizes of buildIco, which gives six frames and six
  // slots; embedding neither adds nor removes any.
  EXPECT_EQ(slotCount, 6);
  // Ties the two readings together: the sizes listed in the group are those of the images in the
  // slots.
  EXPECT_EQ(redSizes, placed);
}
