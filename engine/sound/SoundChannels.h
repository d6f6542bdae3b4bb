#pragma once

#include <cstddef>
#include <vector>

namespace Zorvane3D {

// The channel layouts a sound may have, and the two ways it reaches OpenAL:
// as is, or mixed down to stereo. Sounds hold their channels in OpenAL's
// order: mono; left, right; quad (front left, front right, rear left, rear
// right); 5.1 (front left, front right, centre, LFE, surround left,
// surround right); 6.1 (as 5.1 with a rear centre before the surrounds);
// 7.1 (front left, front right, centre, LFE, rear left, rear right, side
// left, side right).
namespace SoundChannels {

// 1, 2, 4, 6, 7 or 8 channels.
bool isPlayable(int channels);

// The text of the error for any other count.
const char* playableCounts();

// Where each channel of the file goes in OpenAL's order: for every slot of
// that order, the index of the file's channel that fills it. `fileMap`
// holds libsndfile's positions (SF_CHANNEL_MAP_*) when the file names
// them; without them, or when they make no playable layout, the file's
// format decides: `vorbisOrder` for the Vorbis order of Ogg Vorbis and
// Opus (front left, centre, front right, surrounds, LFE), else the WAV
// order, which is OpenAL's. std::runtime_error for other channel counts.
std::vector<int> slotsFromFile(int channels, const std::vector<int>& fileMap, bool vorbisOrder);

// Rearranges whole interleaved frames so that slot i takes the file's
// channel slots[i].
void reorder(float* samples, std::size_t frames, const std::vector<int>& slots);

// Stereo from a sound of a playable count above two, for OpenAL libraries without
// formats for more than two channels: the ITU-R BS.775 coefficients
// (centre and surrounds at -3 dB, a 6.1 rear centre at -6 dB on both
// sides, LFE left out), scaled so that a full-scale signal on every
// channel cannot clip.
std::vector<float> downmixToStereo(const std::vector<float>& samples, int channels);

}  // namespace SoundChannels

}  // namespace Zorvane3D
