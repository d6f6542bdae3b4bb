// ZrvSoundBenchmark [runs]: decode time and memory for 60 s of stereo Ogg
// Vorbis, and the manager's update over 200 fading instances beside the
// same OpenAL work done directly (a gain write and a state read each).
// Plays on OpenAL Soft's loopback device; needs no sound card.
#include "engine/sound/AudioSource.h"
#include "engine/sound/SoundFileDecoder.h"
#include "engine/sound/SoundInstance.h"
#include "engine/sound/SoundTestFixture.h"
#include "engine/sound/ZrvSoundManager.h"
#include "testing/HeadlessOgre.h"

#include <sndfile.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using namespace Zorvane3D;
using Clock = std::chrono::steady_clock;

constexpr int kInstances = 200;
// At the 1/60 s step used below, one timing passes about 33.3 s to the manager.
constexpr int kUpdates = 2000;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy, so the caller's order survives the sort. The list must not be empty; an even count
// gives the upper of the two middle values, so 1, 2, 3, 4 gives 3.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The peak of the whole process, which never falls: a difference between two calls shows only
// growth beyond the earlier peak. Linux counts it in kilobytes.
long maxResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// 60 s of a 440 Hz tone with a little noise, so the encoder has work.
std::vector<std::uint8_t> writeOgg(const std::filesystem::path& path) {
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = 44100;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
    std::exit(1);
  }
  // One block is 4410 stereo frames, a tenth of a second at 44100 Hz; the 600 parts make the 60 s.
  std::vector<float> block(2 * 4410);
  unsigned noise = 1;
  for (int part = 0; part < 600; ++part) {
    for (std::size_t i = 0; i < block.size(); i += 2) {
      // Time counts from the start of the file, not of the block, so the tone runs on without a
      // jump: part 1 begins at 0.1 s.
      const double t = (part * 4410.0 + static_cast<double>(i / 2)) / 44100.0;
      // Unsigned arithmetic wraps, and the fixed seed gives the same noise on every run. The top
      // 24 bits scale to 0 up to 1, so the noise stays within 0.025 either side of the tone.
      noise = noise * 1664525u + 1013904223u;
      const float value = 0.4f * static_cast<float>(std::sin(2 * M_PI * 440 * t)) +
                          0.05f * (static_cast<float>(noise >> 8) / 16777216.0f - 0.5f);
      block[i] = value;
      block[i + 1] = -value;
    }
    sf_writef_float(file, block.data(), 4410);
  }
  // Closing finishes the stream and writes out what is still buffered, so it must come before the
  // file is read back.
  sf_close(file);
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void benchmarkDecode(const std::vector<std::uint8_t>& bytes, int runs) {
  std::vector<double> times;
  // The caller has already encoded the file by now, so the encoder's memory is part of this
  // starting peak and not of the growth reported.
  const long residentBefore = maxResidentKb();
  std::size_t samples = 0;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    const DecodedSoundData decoded = SoundFileDecoder::decode(bytes, ZrvSoundManager::kMaxDecodedSamples);
    times.push_back(millisecondsSince(start));
    samples = decoded.samples.size();
  }
  std::printf("decode 60 s stereo Ogg Vorbis (%zu bytes): median %.1f ms of %d runs, %zu samples = %.1f MB of "
              "floats, peak resident set grew by %.1f MB\n",
              bytes.size(), median(times), runs, samples, samples * 4.0 / 1e6,
              (maxResidentKb() - residentBefore) / 1024.0);
}

double timeUpdates(ZrvSoundManager& manager) {
  const auto start = Clock::now();
  for (int i = 0; i < kUpdates; ++i) manager.update(1.0f / 60);
  return millisecondsSince(start) / kUpdates;
}

double timeOpenAlAlone(const std::vector<std::shared_ptr<SoundInstance>>& instances) {
  int active = 0;
  const auto start = Clock::now();
  for (int i = 0; i < kUpdates; ++i) {
    // Alternates between 0.5 and 0.75, so each write changes the gain instead of repeating it.
    const float volume = 0.5f + 0.25f * static_cast<float>(i % 2);
    for (const auto& instance : instances) {
      instance->sound->setVolume(volume);
      active += instance->sound->isActive() ? 1 : 0;
    }
  }
  const double perUpdate = millisecondsSince(start) / kUpdates;
  // The count also gives the state reads a visible use. Zero means that no source played or was
  // paused in any pass, so the time is not that of active sources.
  if (active == 0) std::printf("(no source was active)\n");
  return perUpdate;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number reads as 0 and is raised to 1, which keeps the lists given to median
  // from being empty.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  Testing::HeadlessOgre ogre;
  Testing::SoundFolder sounds;

  // Runs before the manager exists, so the manager's sounds do not raise the peak measured here.
  benchmarkDecode(writeOgg(sounds.path("music.ogg")), runs);

  sounds.addWav("tick.wav", 60.0);
  ZrvSoundManager manager(sounds.loopbackFactory());
  manager.loadSound("tick", "tick.wav");
  std::vector<double> managerTimes;
  std::vector<double> directTimes;
  for (int run = 0; run < runs; ++run) {
    manager.clear();
    manager.loadSound("tick", "tick.wav");
    // Fades long enough to run through every update.
    for (int i = 0; i < kInstances; ++i) manager.playSound("tick", 0.8f, 0, -1, true, true, true, 1000.0f, false, 1);
    // Both timings are per update over all instances, so they compare with the printed count only
    // if every one plays.
    if (manager.getInstances().size() != kInstances) {
      std::fprintf(stderr, "only %zu instances play\n", manager.getInstances().size());
      return 1;
    }
    managerTimes.push_back(timeUpdates(manager));
    directTimes.push_back(timeOpenAlAlone(manager.getInstances()));
  }
  std::printf("update over %d fading instances: median %.4f ms (the same gain writes and state reads alone: "
              "%.4f ms), medians of %d runs of %d updates\n",
              kInstances, median(managerTimes), median(directTimes), runs, kUpdates);
  return 0;
}
