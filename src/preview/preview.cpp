#include "preview/preview.h"

#include <cmath>

#include "platform/platform.h"
#include "platform/process_reset.h"
#include "song/pitch.h"

namespace vorbix {

float FrequencyTable[FrequencyOctaves][FrequencyNotes];
std::atomic<int32_t> TickCounter{0};

namespace {

int32_t tickTimerInstalled = 0;
// The last divisor given to setTimerDivisor, and the handler's running sum of
// it; the sum marks the ticks at which the standard 18.2 Hz clock would tick.
std::atomic<uint32_t> lastDivisor{0};
uint32_t divisorSum = 0;

}  // namespace

void buildFrequencyTable() {
    for (int o = 0; o < FrequencyOctaves; ++o) {
        for (int j = 0; j < FrequencyNotes; ++j) {
            FrequencyTable[o][j] = static_cast<float>(noteFrequency(o, j));
        }
    }
}

void tickHandler() {
    TickCounter.fetch_add(1, std::memory_order_relaxed);
    divisorSum += lastDivisor.load(std::memory_order_relaxed);
    if (divisorSum > 65535) {
        divisorSum -= 65535;
    }
}

bool installTickTimer() {
    if (tickTimerInstalled != 0) {
        return false;
    }
    gPlatform->installTickTimer(tickHandler);
    tickTimerInstalled = 1;
    return true;
}

bool removeTickTimer() {
    gPlatform->removeTickTimer();
    tickTimerInstalled = 0;
    return true;
}

void setTimerDivisor(int32_t divisor) {
    const uint16_t d = static_cast<uint16_t>(static_cast<uint32_t>(divisor) % 65536u);
    lastDivisor.store(d, std::memory_order_relaxed);
    gPlatform->setTimerDivisor(d);
}

void toneOn(int hz) {
    if (hz < 19) {
        return;
    }
    uint32_t divisor = SpeakerInputClock / static_cast<uint32_t>(hz);
    // Above the timer's own clock the quotient is 0, which the timer would
    // take as its lowest pitch; the highest it can make is the nearer one.
    if (divisor == 0) {
        divisor = 1;
    }
    // A tone already sounding only changes its divisor, so its pitch moves at once.
    gPlatform->speakerOn(static_cast<uint16_t>(divisor));
}

void toneOff() { gPlatform->speakerOff(); }

std::optional<int32_t> startPreviewTone(int octave, int note) {
    if (octave < 0 || octave >= FrequencyOctaves || note < 1 || note >= FrequencyNotes) {
        return std::nullopt;
    }
    const int hz = static_cast<int>(FrequencyTable[octave][note]);
    toneOn(hz);
    return TickCounter.load(std::memory_order_relaxed);
}

void silencePreviewIfDue(int32_t startTick) {
    const int32_t now = TickCounter.load(std::memory_order_relaxed);
    const int32_t elapsed =
        static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(startTick));
    if (elapsed > PreviewToneTicks) {
        toneOff();
    }
}

void resetPreviewState() {
    tickTimerInstalled = 0;
    TickCounter.store(0);
    lastDivisor.store(0);
    divisorSum = 0;
}

namespace {
const bool PreviewResetRegistered = registerReset(ResetStage::Modules, [] {
    resetPreviewState();
    return true;
});
}  // namespace

}  // namespace vorbix
