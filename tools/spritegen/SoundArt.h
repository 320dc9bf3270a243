// The system's own short sounds (key clicks, bells, beeps, warnings, the
// screenshot's shutter), synthesised here: each a WAV image of 16-bit mono
// PCM at 22,050 Hz, as the sound manager reads them from the main pack.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace spritegen {

constexpr int32_t KSoundRate = 22050;

// Whether a voice of that name exists ("bell-1", "beep-3", "boing", "warn-5", ...).
bool IsSoundVoice(const std::string& aVoice);
// The voice's sound lasting aDurationMs (1 to 10,000) as a WAV image.
std::vector<uint8_t> SoundWav(const std::string& aVoice, int32_t aDurationMs);

} // namespace spritegen
