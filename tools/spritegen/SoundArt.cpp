/*
 * Synthesises short sounds from formulas and packs them into WAV images. Voices holds one function
 * per name, giving the amplitude at a time in seconds for a sound of a given length; the small
 * generators above it (sine, bell, reed and envelopes) are what those functions combine. SoundWav
 * looks the voice up, samples it at the fixed rate, applies the gain and writes header and
 * samples. The voices keep no state between samples, so a sample depends on its time and the
 * length alone.
 */
#include "tools/spritegen/SoundArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

namespace spritegen {

namespace {

constexpr double KPi = 3.14159265358979323846;
constexpr double KGain = 0.5;  // well below full scale: the mixer adds the volume

double Sine(double aFrequency, double aTime) { return std::sin(2 * KPi * aFrequency * aTime); }

// A note: rises over aAttack seconds, then dies away with the time constant aDecay.
double Struck(double aTime, double aAttack, double aDecay) {
    if (aTime < 0) return 0;
    if (aTime < aAttack) return aTime / aAttack;
    // The fall starts from exactly 1 at aAttack, so the two parts join without a step; one aDecay
    // later the level is down to about 0.37.
    return std::exp(-(aTime - aAttack) / aDecay);
}

// A held tone: ramps of aRamp seconds at both ends of aLength.
double Held(double aTime, double aLength, double aRamp) {
    if (aTime < 0 || aTime > aLength) return 0;
    // A tone shorter than two ramps does not reach full level: 0.006 s with ramps of 0.005 s peaks
    // at 0.6.
    return std::min({1.0, aTime / aRamp, (aLength - aTime) / aRamp});
}

double Bell(double aBase, double aTime) {
    static constexpr double KRatios[4] = {1.0, 2.0, 2.76, 5.4}, KLevels[4] = {1.0, 0.5, 0.35, 0.2};
    double v = 0;
    // Higher partials die sooner: the time constant is 0.35 s for the first and 0.35 / 3.1, about
    // 0.11 s, for the fourth. A negative time is silent through Struck.
    for (int k = 0; k < 4; ++k) v += KLevels[k] * Sine(aBase * KRatios[k], aTime) * Struck(aTime, 0.004, 0.35 / (1 + 0.7 * k));
    return v / 1.6;
}

// Rich in harmonics, like a brass or a reed.
double Reed(double aFrequency, double aTime, int aHarmonics) {
    double v = 0;
    for (int k = 1; k <= aHarmonics; ++k) v += Sine(aFrequency * k, aTime) / k;
    return v / 1.8;
}

using TVoice = std::function<double(double aTime, double aLength)>;

const std::map<std::string, TVoice>& Voices() {
    // Built once, at the first call. The functions capture their numbers by value, since the loop
    // variables are gone when they run.
    static const std::map<std::string, TVoice> voices = [] {
        std::map<std::string, TVoice> v;
        const double bells[3] = {880, 1175, 1568};
        for (int n = 1; n <= 3; ++n) {
            const double base = bells[n - 1];
            v["bell-" + std::to_string(n)] = [base](double t, double) { return Bell(base, t); };
        }
        for (int n = 1; n <= 5; ++n) {
            const double f = 600 + 200 * n;
            v["beep-" + std::to_string(n)] = [f](double t, double l) { return Sine(f, t) * Held(t, l, 0.005); };
        }
        v["boing"] = [](double t, double) {
            // A spring: 550 Hz sliding down to 220 Hz, the phase following the
            // frequency, with a wobble.
            const double phase = 220 * (t + 1.5 * (1 - std::exp(-t * 6)) / 6) + 0.4 * Sine(9, t);
            return std::sin(2 * KPi * phase) * Struck(t, 0.005, 0.3);
        };
        v["bugle"] = [](double t, double l) {
            static constexpr double KNotes[3] = {392, 523, 659};
            const double part = l / 3;
            // Rounding could carry t / part up to 3 at the very end; the limit keeps the index
            // inside KNotes.
            const int note = std::min(2, int(t / part));
            const double local = t - note * part;
            return Reed(KNotes[note], local, 5) * Held(local, part * 0.92, 0.02);
        };
        v["cow"] = [](double t, double l) {
            // A low moo gliding from 160 Hz to 115 Hz.
            const double phase = 160 * t - 22.5 * t * t / l;
            double s = 0;
            for (int k = 1; k <= 8; ++k) s += std::sin(2 * KPi * phase * k) / (k * k * 0.5 + 0.5);
            return s / 2.2 * Held(t, l, 0.12);
        };
        v["cuckoo"] = [](double t, double l) {
            const double first = Held(t, l * 0.4, 0.02) * (Sine(659, t) + 0.2 * Sine(1318, t));
            // The second call starts at half the length; before that u is negative and Held gives
            // 0.
            const double u = t - l * 0.5;
            const double second = Held(u, l * 0.45, 0.02) * (Sine(523, u) + 0.2 * Sine(1046, u));
            return (first + second) / 1.2;
        };
        const double chimes[4][2] = {{784, 659}, {880, 698}, {659, 523}, {1047, 784}};
        for (int n = 1; n <= 4; ++n) {
            const double a = chimes[n - 1][0], b = chimes[n - 1][1];
            v["polite-" + std::to_string(n)] = [a, b](double t, double l) {
                return 0.7 * (Bell(a, t) + Bell(b, t - l * 0.4));
            };
        }
        v["silence"] = [](double, double) { return 0.0; };
        for (int n = 1; n <= 7; ++n) {
            const double high = 700 + 80 * n, low = 500 + 60 * n, period = 0.08 + 0.01 * n;
            v["warn-" + std::to_string(n)] = [high, low, period](double t, double l) {
                // One period high, one period low: warn-1 alternates 780 Hz and 560 Hz, 0.09 s
                // apiece.
                const double f = std::fmod(t, 2 * period) < period ? high : low;
                return (Sine(f, t) + 0.3 * Sine(3 * f, t)) / 1.3 * Held(t, l, 0.005);
            };
        }
        const double rising[2][3] = {{880, 1109, 1319}, {660, 880, 1100}};
        for (int n = 1; n <= 2; ++n) {
            const double a = rising[n - 1][0], b = rising[n - 1][1], c = rising[n - 1][2];
            v["attention-" + std::to_string(n)] = [a, b, c](double t, double l) {
                const double part = l / 3;
                const int beep = std::min(2, int(t / part));
                const double f = beep == 0 ? a : beep == 1 ? b : c;
                return Sine(f, t) * Held(t - beep * part, part * 0.7, 0.005);
            };
        }
        v["shutter"] = [](double t, double) {
            // Two clicks of noise: the shutter opening and closing. The noise
            // is a hash of the sample number, the same on every build.
            uint32_t h = uint32_t(std::lround(t * KSoundRate)) * 2654435761u;
            h ^= h >> 15;
            h *= 2246822519u;
            h ^= h >> 13;
            // The top 24 bits of the hash, shifted to lie from -1 up to just below 1.
            const double noise = double(int32_t(h >> 8) - (1 << 23)) / double(1 << 23);
            return noise * (Struck(t, 0.001, 0.012) + 0.8 * Struck(t - 0.07, 0.001, 0.015));
        };
        return v;
    }();
    return voices;
}

void PutLe(std::vector<uint8_t>& aOut, uint32_t aValue, int aBytes) {
    for (int i = 0; i < aBytes; ++i) aOut.push_back(uint8_t(aValue >> (8 * i)));
}

} // namespace

bool IsSoundVoice(const std::string& aVoice) { return Voices().count(aVoice) != 0; }

std::vector<uint8_t> SoundWav(const std::string& aVoice, int32_t aDurationMs) {
    const auto voice = Voices().find(aVoice);
    if (voice == Voices().end()) throw std::runtime_error("no sound " + aVoice);
    if (aDurationMs < 1 || aDurationMs > 10000) throw std::runtime_error("a sound lasts 1 to 10,000 ms");
    const int32_t samples = int32_t(int64_t(aDurationMs) * KSoundRate / 1000);
    // Taken from the whole samples, not from aDurationMs, so that the end ramps fit what is
    // written: 1 ms gives 22 samples, about 0.000998 s.
    const double length = double(samples) / KSoundRate;
    std::vector<uint8_t> wav;
    wav.reserve(44 + size_t(samples) * 2);
    const uint32_t data = uint32_t(samples) * 2;
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    // What follows this field, the samples apart: 4 bytes of form type, 24 of format chunk and 8
    // of data header.
    PutLe(wav, 36 + data, 4);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(wav, 16, 4);
    PutLe(wav, 1, 2);  // PCM
    PutLe(wav, 1, 2);  // mono
    PutLe(wav, KSoundRate, 4);
    PutLe(wav, KSoundRate * 2, 4);
    PutLe(wav, 2, 2);
    PutLe(wav, 16, 2);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    PutLe(wav, data, 4);
    for (int32_t i = 0; i < samples; ++i) {
        // Bells and reeds can sum above 1 before the gain; the clamp keeps the product in range
        // for the 16-bit cast below.
        const double value = std::clamp(voice->second(double(i) / KSoundRate, length) * KGain, -1.0, 1.0);
        PutLe(wav, uint32_t(uint16_t(int16_t(std::lround(value * 32767)))), 2);
    }
    return wav;
}

} // namespace spritegen
