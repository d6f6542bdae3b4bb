/*
 * Checks the channel orders and the stereo mix on small hand-written inputs, without sound files
 * or an audio context. One table drives slotsFromFile with position maps and format orders, a
 * second drives the downmix one loud channel at a time, and reorder is run on a list that
 * slotsFromFile made. Messages in the loops carry the count or case name, since many rows share
 * one assertion.
 */
#include "engine/sound/SoundChannels.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

namespace {

TEST(SoundChannels, countsOfNoLayoutAreRefusedByName) {
  // 0 and 9 lie just outside the range, while 3 and 5 are the gaps inside it.
  for (const int count : {0, 3, 5, 9, 64}) {
    EXPECT_FALSE(SoundChannels::isPlayable(count)) << count;
    try {
      // A normal return reaches FAIL, and an exception of another type passes the catch and fails
      // the test as well.
      SoundChannels::slotsFromFile(count, {}, false);
      FAIL() << count << " channels were given an order";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()),
                std::to_string(count) + " channels; sounds play in mono, stereo, quad, 5.1, 6.1 or 7.1");
    }
  }
  for (const int count : {1, 2, 4, 6, 7, 8}) EXPECT_TRUE(SoundChannels::isPlayable(count)) << count;
}

TEST(SoundChannels, eachFileOrderGoesToOpenAlsOrder) {
  // L and FL, R and FR, C and FC are different libsndfile values that the layouts accept for the
  // same slot, so the cases use both sets.
  constexpr int L = SF_CHANNEL_MAP_LEFT, R = SF_CHANNEL_MAP_RIGHT, C = SF_CHANNEL_MAP_CENTER,
                FL = SF_CHANNEL_MAP_FRONT_LEFT, FR = SF_CHANNEL_MAP_FRONT_RIGHT, FC = SF_CHANNEL_MAP_FRONT_CENTER,
                LFE = SF_CHANNEL_MAP_LFE, RL = SF_CHANNEL_MAP_REAR_LEFT, RR = SF_CHANNEL_MAP_REAR_RIGHT,
                RC = SF_CHANNEL_MAP_REAR_CENTER, SL = SF_CHANNEL_MAP_SIDE_LEFT, SR = SF_CHANNEL_MAP_SIDE_RIGHT,
                FLC = SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER, FRC = SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER,
                TOP = SF_CHANNEL_MAP_TOP_CENTER;
  struct Case {
    const char* what;
    int channels;
    std::vector<int> map;
    bool vorbis;
    // Entry i is the file channel that fills slot i. For 5.1 Vorbis, slot 1 (front right) takes
    // channel 2 and slot 3 (LFE) takes channel 5.
    std::vector<int> slots;
  };
  // A map counts only if it fills every slot. In the case with L twice, the first L takes slot 0,
  // the second fits no slot and front right finds no channel; five slots for six channels send the
  // result back to the Vorbis order. An empty map fails the length check and goes there directly.
  const Case cases[] = {
      {"stereo Vorbis", 2, {}, true, {0, 1}},
      {"quad Vorbis", 4, {}, true, {0, 1, 2, 3}},
      {"5.1 Vorbis: FL C FR SL SR LFE", 6, {}, true, {0, 2, 1, 5, 3, 4}},
      {"6.1 Vorbis: FL C FR SL SR RC LFE", 7, {}, true, {0, 2, 1, 6, 5, 3, 4}},
      {"7.1 Vorbis: FL C FR SL SR RL RR LFE", 8, {}, true, {0, 2, 1, 7, 5, 6, 3, 4}},
      {"5.1 WAV without positions", 6, {}, false, {0, 1, 2, 3, 4, 5}},
      {"7.1 WAV without positions", 8, {}, false, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"5.1 named in WAV order", 6, {L, R, C, LFE, RL, RR}, false, {0, 1, 2, 3, 4, 5}},
      {"5.1 with sides, named out of order", 6, {FC, LFE, FL, FR, SL, SR}, false, {2, 3, 0, 1, 4, 5}},
      {"5.1 named in a Vorbis file", 6, {FL, FC, FR, RL, RR, LFE}, true, {0, 2, 1, 5, 3, 4}},
      {"6.1", 7, {L, R, C, LFE, RC, SL, SR}, false, {0, 1, 2, 3, 4, 5, 6}},
      {"7.1 with sides", 8, {L, R, C, LFE, RL, RR, SL, SR}, false, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"7.1 of the plain eight-channel mask", 8, {L, R, C, LFE, RL, RR, FLC, FRC}, false, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"quad named rear first", 4, {RL, RR, L, R}, false, {2, 3, 0, 1}},
      {"positions of another layout keep the format's order", 4, {L, R, C, LFE}, true, {0, 1, 2, 3}},
      {"a position twice keeps the format's order", 6, {L, L, C, LFE, RL, RR}, true, {0, 2, 1, 5, 3, 4}},
      {"an unknown position keeps the format's order", 6, {L, R, TOP, LFE, RL, RR}, false, {0, 1, 2, 3, 4, 5}},
      {"a map of the wrong length is not used", 6, {L, R}, true, {0, 2, 1, 5, 3, 4}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SoundChannels::slotsFromFile(c.channels, c.map, c.vorbis), c.slots) << c.what;
  }
}

TEST(SoundChannels, reorderMovesWholeFrames) {
  // Two 5.1 frames in Vorbis order: FL C FR SL SR LFE.
  std::vector<float> samples = {1, 3, 2, 5, 6, 4, 11, 13, 12, 15, 16, 14};
  // The length is in frames, not samples. Each value's last digit is its slot plus one, and the
  // second frame adds ten, so a sample that strays into the other frame shows up.
  SoundChannels::reorder(samples.data(), 2, SoundChannels::slotsFromFile(6, {}, true));
  EXPECT_EQ(samples, (std::vector<float>{1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16}));
}

TEST(SoundChannels, theDownmixTakesItuGainsScaledSoThatNothingClips) {
  constexpr float k = 0.70710678f;
  struct Case {
    const char* what;
    int channels;
    // One frame with a full-scale signal on one channel.
    int loudChannel;
    float left, right;
  };
  // Each divisor is the sum of one side's gains. For 5.1 that is front 1, centre k and surround k,
  // about 2.414, so a full-scale front left comes out near 0.414.
  const float fiveOne = 1.0f + 2 * k;
  const float sixOne = 1.0f + 2 * k + 0.5f;
  const float sevenOne = 1.0f + 3 * k;
  const float quad = 1.0f + k;
  const Case cases[] = {
      {"quad front left", 4, 0, 1 / quad, 0},
      {"quad rear right", 4, 3, 0, k / quad},
      {"5.1 front left", 6, 0, 1 / fiveOne, 0},
      {"5.1 front right", 6, 1, 0, 1 / fiveOne},
      {"5.1 centre", 6, 2, k / fiveOne, k / fiveOne},
      {"5.1 LFE", 6, 3, 0, 0},
      {"5.1 surround left", 6, 4, k / fiveOne, 0},
      {"5.1 surround right", 6, 5, 0, k / fiveOne},
      {"6.1 rear centre", 7, 4, 0.5f / sixOne, 0.5f / sixOne},
      {"6.1 side left", 7, 5, k / sixOne, 0},
      {"7.1 rear right", 8, 5, 0, k / sevenOne},
      {"7.1 side left", 8, 6, k / sevenOne, 0},
      {"7.1 LFE", 8, 3, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<float> frame(static_cast<std::size_t>(c.channels), 0.0f);
    frame[static_cast<std::size_t>(c.loudChannel)] = 1.0f;
    const std::vector<float> stereo = SoundChannels::downmixToStereo(frame, c.channels);
    // Stops the test here on a wrong size, before the two samples are indexed.
    ASSERT_EQ(stereo.size(), 2u) << c.what;
    EXPECT_NEAR(stereo[0], c.left, 1e-6f) << c.what;
    EXPECT_NEAR(stereo[1], c.right, 1e-6f) << c.what;
  }
  for (const int channels : {4, 6, 7, 8}) {
    // Three frames with every channel at full scale: each side adds up to exactly the sum it is
    // divided by, so all six outputs are 1 within rounding.
    const std::vector<float> loudest(static_cast<std::size_t>(channels) * 3, 1.0f);
    const std::vector<float> stereo = SoundChannels::downmixToStereo(loudest, channels);
    ASSERT_EQ(stereo.size(), 6u) << channels;
    for (const float sample : stereo) EXPECT_NEAR(sample, 1.0f, 1e-6f) << channels << " channels at full scale";
  }
}

}  // namespace

}  // namespace Zorvane3D::Testing
