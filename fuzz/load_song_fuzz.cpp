// libFuzzer target for loadSong: any bytes given as a song file must either
// be taken with every Song field inside its range, or refused with the Song
// exactly as it was.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "edit/editor_state.h"
#include "song/song.h"
#include "song/song_codec.h"
#include "song/song_io.h"

namespace {

using namespace vorbix;

// Aborting is what makes libFuzzer count the input as a crash and keep it, so a broken rule must
// end here and not in a return value.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "loadSong fuzz: %s\n", what);
    std::abort();
}

void checkSongInRange() {
    if (gSong.songLength < 1 || gSong.songLength > MaxSongLength) fail("songLength out of range");
    if (gSong.speed != 6) fail("speed changed");
    // The whole list is checked, also the entries past songLength.
    for (uint8_t entry : gSong.orderList) {
        if (entry >= PatternCount) fail("order entry out of range");
    }
    // Entries past the end must be zero, so nothing of the previous Song lingers there.
    for (int i = gSong.songLength; i < OrderListSize; ++i) {
        if (gSong.orderList[i] != 0) fail("spare order entry not cleared");
    }
    for (const Instrument& instrument : gSong.instruments) {
        // Reads the instrument as bytes, which holds only while its first InstrumentFieldCount
        // members are one byte each and in the order of InstrumentFieldTable.
        const auto* fields = reinterpret_cast<const uint8_t*>(&instrument);
        for (int f = 0; f < InstrumentFieldCount; ++f) {
            if (fields[f] > InstrumentFieldTable[f].maximum) fail("instrument field out of range");
        }
    }
    for (int p = 0; p < PatternCount; ++p) {
        for (int row = 0; row < PatternRowCount; ++row) {
            for (int ch = 0; ch < ChannelCount; ++ch) {
                const Cell& c = cellAt(p, row, ch);
                // A note that is neither empty nor pitched must carry octave 0; an empty cell is
                // exempt from this rule.
                if (!isPitchedNote(c) && c.note != 0 && c.octave != 0) fail("octave on a cut");
                if (c.note > NoteRelease || c.octave > 7 || c.instrumentHigh > 1 ||
                    c.instrumentLow > 15 || c.effect > 15 || c.paramHigh > 15 || c.paramLow > 15) {
                    fail("cell field out of range");
                }
            }
        }
    }
    for (int n = 0; n < InstrumentCount; ++n) {
        for (int kind = 0; kind < SequenceKindCount; ++kind) {
            const Sequence& s = gSong.sequences[n][kind];
            if (s.length > SequenceMaxSteps) fail("sequence too long");
            // With no steps, the loop, release and mode are left unchecked.
            if (s.length == 0) {
                continue;
            }
            // A loop or release point is a step index or SequenceNoPoint: with 3 steps, 0 to 2
            // pass and 3 fails.
            if (s.loop != SequenceNoPoint && s.loop >= s.length) fail("loop past the steps");
            if (s.release != SequenceNoPoint && s.release >= s.length) fail("release past steps");
            // Only the arpeggio kind may have a mode above 0, up to ArpeggioRelative.
            if (s.mode > (kind == SequenceArpeggio ? ArpeggioRelative : 0)) fail("sequence mode");
            for (int i = 0; i < s.length; ++i) {
                if (!sequenceStepFits(kind, s.mode, s.steps[i])) fail("sequence step out of range");
            }
        }
    }
    for (const std::string* text : {&gSong.title, &gSong.author, &gSong.copyright}) {
        if (text->size() > SongTextMaxBytes) fail("text too long");
        // Unsigned, so bytes from 0x80 up, as in UTF-8 text, pass and don't turn negative and fail
        // the test against 0x20.
        for (unsigned char c : *text) {
            if (c < 0x20 || c == 0x7F) fail("control character in a text");
        }
    }
}

int songFd = -1;
std::string songPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // One in-memory file, rewritten for every input and opened by name.
    songFd = ::memfd_create("fuzz.vbx", 0);
    if (songFd < 0) fail("memfd_create");
    // loadSong takes a path, and on Linux this one opens the memory file through its descriptor,
    // which therefore has to stay open between inputs.
    songPath = "/proc/self/fd/" + std::to_string(songFd);
    if (!resetProgramState()) fail("no memory for the Song");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Truncating first keeps the tail of a longer earlier input from following a shorter one. A
    // short write counts as a failure too.
    if (::ftruncate(songFd, 0) != 0 ||
        ::pwrite(songFd, data, size, 0) != static_cast<ssize_t>(size)) {
        fail("cannot write the input file");
    }
    resetProgramState();
    // Something to lose in every part of the Song a load may keep or clear.
    gSong.instruments[30].volume = 9;
    cellAt(31, 63, 3) = Cell{12, 7, 1, 15, 15, 15, 15};
    gSong.sequences[30][SequenceDuty] = Sequence{3, 0, 1, 0, {1, 2, 3}};
    gSong.copyright = "lost on load";
    gSong.songLength = 2;
    // If a file of length 1 is accepted and this 5 survives, checkSongInRange reports a spare
    // entry that was not cleared.
    gSong.orderList[1] = 5;
    // Taken after the values above are planted and before the load, so a refusal is compared with
    // exactly this state.
    const std::vector<uint8_t> before = songSnapshot();

    std::string reason;
    std::vector<std::string> skipped;
    if (!loadSong(songPath.c_str(), reason, skipped)) {
        if (songSnapshot() != before) fail("a refused file changed the Song");
        return 0;
    }
    checkSongInRange();
    // What was taken must save and load back to the same file.
    static uint8_t encoded[SongFileLargestBytes];
    static uint8_t again[SongFileLargestBytes];
    const size_t length = encodeSong(encoded);
    // Decoding comes between the two encodes so that the second one writes the Song as read back.
    if (!decodeSong(encoded, length)) fail("a saved Song is refused");
    // Lengths are compared first, so memcmp runs only when both buffers hold the same number of
    // written bytes.
    if (encodeSong(again) != length || std::memcmp(encoded, again, length) != 0) {
        fail("save, load and save again changed the bytes");
    }
    return 0;
}
