// The song played inside the editor: the playing keys, the place shown
// against the place the player is at, the sound against runnes', an edit
// heard while the song plays, mute and solo heard as silence on their channel.
#include "playback/playback.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/key_table.h"
#include "core/process_state.h"
#include "edit/editor_state.h"
#include "platform/headless/headless.h"
#include "player_fixture.h"
#include "preview/preview.h"
#include "screen/console.h"
#include "screen/views.h"
#include "song/rom_image.h"
#include "song/song.h"
#include "song/song_codec.h"

namespace playertest {
namespace {

using vorbix::gEditor;
using vorbix::gPlayback;
using vorbix::PlayMode;

constexpr uint8_t KeyF9 = 67, KeyF10 = 68, KeyF12 = 88, KeyScrollLock = 70, KeyT = 20;
constexpr double StreamRate = vorbix::SoundStreamRate;

// The editor's state with `song` loaded, the headless platform keeping what
// it hears, and the playback open on the player built here. Each frame() is
// one main-loop iteration's share: the playback's update, then a retrace.
class Editor {
public:
    explicit Editor(const SongBytes& song) {
        vorbix::resetProgramState();
        vorbix::resetPreviewState();
        vorbix::gPlatform = &platform;
        platform.keepSound(true);
        vorbix::installTickTimer();
        vorbix::setTimerDivisor(vorbix::FiftyHertzDivisor);
        const std::vector<uint8_t> bytes = song.bytes();
        EXPECT_TRUE(vorbix::decodeSong(bytes.data(), bytes.size()));
        ok = vorbix::openPlayback(playerFile().c_str());
        EXPECT_TRUE(ok) << gPlayback.unavailable;
        vorbix::resetPlaybackState();
    }
    ~Editor() {
        vorbix::closePlayback();
        vorbix::removeTickTimer();
        vorbix::gPlatform = nullptr;
    }
    void key(uint8_t code, vorbix::ModifierState mods = {}) {
        gEditor.currentKey = code;
        vorbix::gConsole.modifiers = mods;
        vorbix::runKeyRows(vorbix::KeyStep::Dispatch, vorbix::KeyArea::Play);
        gEditor.currentKey = 0;
        vorbix::gConsole.modifiers = {};
    }
    // The sound of one display frame, then what the editor shows of it.
    void frame() {
        platform.waitVerticalRetrace();
        vorbix::updatePlayback();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            frame();
        }
    }
    // What was heard from sample frame `from` on, as the fixture measures it.
    Sound heard(size_t from = 0) const {
        Sound sound;
        sound.rate = StreamRate;
        const std::vector<int16_t>& s = platform.sound();
        for (size_t i = 2 * from; i + 1 < s.size(); i += 2) {
            sound.samples.push_back((s[i] + s[i + 1]) / 2 / 32768.0);
        }
        return sound;
    }
    size_t heardFrames() const { return platform.sound().size() / 2; }

    vorbix::HeadlessPlatform platform;
    bool ok = false;
};

// Strength of the component at `hz` in [t0, t1), 0 .. about half the level.
double toneAt(const Sound& sound, double hz, double t0, double t1) {
    const size_t a = size_t(t0 * sound.rate),
                 b = std::min(sound.samples.size(), size_t(t1 * sound.rate));
    double re = 0, im = 0;
    for (size_t i = a; i < b; ++i) {
        const double phase = 2 * M_PI * hz * double(i) / sound.rate;
        re += sound.samples[i] * std::cos(phase);
        im += sound.samples[i] * std::sin(phase);
    }
    return b > a ? std::hypot(re, im) / double(b - a) : 0;
}

SongBytes heldPulseSong() {
    SongBytes song;
    song.instruments.push_back(packInstrument({}));
    return song;
}

TEST(Playback, KeysStartLoopStopFollowMuteAndSolo) {
    SongBytes song = heldPulseSong();
    song.orders = {0, 1, 2};
    song.set(2, 0, 0, {33, 1});
    Editor editor(song);
    ASSERT_TRUE(editor.ok);
    const vorbix::ModifierState leftShift{1, 0, 0, 0, 0, 0}, rightShift{0, 1, 0, 0, 0, 0};
    const vorbix::ModifierState leftAlt{0, 0, 0, 0, 1, 0}, rightAlt{0, 0, 0, 0, 0, 1};
    const vorbix::ModifierState leftCtrl{0, 0, 1, 0, 0, 0};

    struct Start {
        const char* what;
        uint8_t key;
        vorbix::ModifierState mods;
        int orderCursor, currentRow, currentPattern;
        PlayMode mode;
        int entry, row;  // where the player starts
    };
    const Start starts[] = {
        {"F9: the song from its start", KeyF9, {}, 2, 17, 0, PlayMode::Song, 0, 0},
        {"left Shift+F9: from the cursor", KeyF9, leftShift, 1, 5, 0, PlayMode::Song, 1, 5},
        {"right Shift+F9 too", KeyF9, rightShift, 2, 63, 0, PlayMode::Song, 2, 63},
        {"Shift+F9 past the end: entry 0", KeyF9, leftShift, 3, 9, 0, PlayMode::Song, 0, 9},
        {"F10: the pattern on screen, looped", KeyF10, {}, 0, 40, 2, PlayMode::Pattern, 0, 40},
    };
    for (const Start& s : starts) {
        vorbix::stopPlayback();
        gEditor.orderCursor = s.orderCursor;
        gEditor.currentRow = s.currentRow;
        gEditor.currentPattern = s.currentPattern;
        gPlayback.follow = false;
        editor.key(s.key, s.mods);
        EXPECT_EQ(gPlayback.mode, s.mode) << s.what;
        editor.frame();
        const vorbix::PlayerPosition at = vorbix::playbackMachine().positionNow();
        EXPECT_EQ(at.entry, s.entry) << s.what;
        EXPECT_EQ(at.row, s.row) << s.what;
        EXPECT_EQ(gEditor.currentRow, s.currentRow) << s.what << ": follow off moves nothing";
        EXPECT_EQ(vorbix::gPlayback.marks.row, s.row) << s.what << ": the playing row is marked";
    }
    // The loop plays pattern 2 over and over.
    editor.frames(40);
    EXPECT_EQ(vorbix::playbackMachine().positionNow().entry, 0);
    EXPECT_EQ(gPlayback.loopPattern, 2);
    EXPECT_EQ(vorbix::gPlayback.marks.pattern, 2);

    editor.key(KeyScrollLock);
    EXPECT_TRUE(gPlayback.follow);
    editor.frame();
    EXPECT_EQ(gEditor.currentRow, vorbix::playbackMachine().positionNow().row) << "follow on";
    EXPECT_EQ(gEditor.currentPattern, 2);
    EXPECT_EQ(vorbix::gPlayback.marks.row, -1)
        << "no mark while the cursor line is the playing row";

    editor.key(KeyF12);
    EXPECT_EQ(gPlayback.mode, PlayMode::Stopped);
    EXPECT_FALSE(editor.platform.soundSourceSet()) << "nothing sounds: the stream stops";
    editor.key(KeyF9, leftCtrl);
    EXPECT_EQ(gPlayback.mode, PlayMode::Stopped) << "Ctrl+F9 is no playing key";

    struct Mask {
        const char* what;
        uint8_t key;
        vorbix::ModifierState mods;
        int channel;
        uint8_t mask;  // after the key
    };
    const Mask masks[] = {
        {"left Alt+F9 mutes", KeyF9, leftAlt, 1, 0x02},
        {"right Alt+F9 mutes another", KeyF9, rightAlt, 3, 0x0A},
        {"Alt+F9 again unmutes", KeyF9, leftAlt, 1, 0x08},
        {"Alt+F10 solos", KeyF10, leftAlt, 2, 0x0B},
        {"Alt+F10 again: all back", KeyF10, rightAlt, 2, 0x00},
    };
    for (const Mask& m : masks) {
        gEditor.currentChannel = m.channel;
        editor.key(m.key, m.mods);
        EXPECT_EQ(gPlayback.muteMask, m.mask) << m.what;
        EXPECT_EQ(vorbix::gPlayback.marks.mutedChannels, m.mask) << m.what << ": the headings";
    }

    EXPECT_FALSE(gPlayback.speakerPreview);
    editor.key(KeyT, leftAlt);
    EXPECT_TRUE(gPlayback.speakerPreview) << "Alt+T: typed notes on the speaker";
    editor.key(KeyT, rightAlt);
    EXPECT_FALSE(gPlayback.speakerPreview);
}

// F9 in the editor against runnes playing the image Enter builds for `song`:
// the same samples, past the player's reset.
void expectF9SoundsAsTheCartridge(const SongBytes& song) {
    Editor editor(song);
    ASSERT_TRUE(editor.ok);

    // The reference: the image Enter builds for the song as the editor holds it.
    const std::string dir = scratchDirectory();
    std::vector<uint8_t> bytes(vorbix::SongFileLargestBytes);
    bytes.resize(vorbix::encodeSong(bytes.data()));
    writeFile(dir + "/song.vbx", bytes);
    vorbix::RomImageReport report;
    ASSERT_TRUE(vorbix::buildRomImage((dir + "/song.vbx").c_str(), (dir + "/song.nes").c_str(),
                                      report, playerFile().c_str()))
        << report.message;
    ASSERT_EQ(runProgram({runnesProgram(), "--wav", dir + "/song.wav", "--seconds", "10.1",
                          dir + "/song.nes"}),
              0);
    const Sound cartridge = readWav(dir + "/song.wav");

    const size_t from = editor.heardFrames();
    editor.key(KeyF9);
    editor.frames(710);
    const Sound inEditor = editor.heard(from);
    ASSERT_GE(inEditor.seconds(), 10.0);
    // The editor starts its machine past the player's reset, which the
    // cartridge spends in silence: the same samples from there on.
    const size_t skipped = vorbix::PlayerLeadInFrames * size_t(StreamRate / FrameRate);
    size_t differing = 0, first = 0;
    const size_t n = size_t(10.0 * StreamRate);
    ASSERT_GE(cartridge.samples.size(), n + skipped);
    for (size_t i = 0; i < n; ++i) {
        if (inEditor.samples[i] != cartridge.samples[i + skipped]) {
            first = differing++ == 0 ? i : first;
        }
    }
    EXPECT_EQ(differing, 0u) << "the first differs at " << first / StreamRate << " s";
    EXPECT_GT(inEditor.level(0, 10), 0.05) << "the song is heard";
}

TEST(Playback, SoundsAsRunnesPlaysTheImageEnterBuilds) {
    SongBytes song;
    song.instruments.push_back(packInstrument({}));
    song.instruments.push_back(
        packInstrument({.dutyCycle = 1, .holdNote = 0, .envFix = 0, .volume = 4, .actTimL = 8}));
    song.orders = {0, 1, 0};
    for (int row = 0; row < 64; row += 4) {
        song.set(0, row, 0, {25 + row / 4, 1});
        song.set(0, row + 2, 1, {40 + row / 8, 2});
        song.set(1, row, 2, {20 + row / 2, 1});
        song.set(1, row + 1, 3, {5 + row / 4, 2});
    }
    song.set(0, 16, 0, {0, 0, 0x1, 0x03});
    song.set(0, 32, 0, {0, 0, 0x1, 0x00});
    song.set(1, 20, 1, {30, 1, 0x7, 0x44});
    song.set(1, 48, 0, {0, 0, 0xF, 0x04});
    expectF9SoundsAsTheCartridge(song);
}

// Every effect digit, a cut and a release, kept in the second form's CELX.
TEST(Playback, EveryEffectSoundsAsRunnesPlaysTheImage) {
    SongBytes song;
    song.instruments.push_back(packInstrument({}));
    song.orders = {0, 1};
    const int effects[][2] = {{4, 0x48},   {5, 0x34},   {6, 0x23},   {8, 0x37},   {9, 0x01},
                              {0xA, 0x02}, {0xE, 0x5B}, {0xE, 0xC2}, {0xE, 0xD1}, {1, 0x02},
                              {2, 0x03},   {3, 0x08},   {7, 0x46},   {0xC, 0x09}};
    for (int row = 0; row < 64; row += 2) {
        for (int c = 0; c < 4; ++c) {
            const int* e = effects[(row / 2 + c) % 14];
            song.set(row % 4 == 0 ? 0 : 1, row, c, {20 + (row + 5 * c) % 40, 1, e[0], e[1]});
        }
    }
    song.set(0, 30, 1, {0, 0, 0, 0, NoteKind::Cut});
    song.set(1, 40, 2, {0, 0, 0, 0, NoteKind::Release});
    song.set(1, 62, 3, {0, 0, 0xB, 0x00});
    expectF9SoundsAsTheCartridge(song);
}

TEST(Playback, ThePlaceShownIsThePlacePlayed) {
    // Every row a note of its own pitch; breaks and speed changes on the way.
    SongBytes song = heldPulseSong();
    song.orders = {0, 1, 0, 2};
    for (int p = 0; p < 3; ++p) {
        for (int row = 0; row < 64; ++row) {
            song.set(p, row, 0, {50 + (row + 7 * p) % 30, 1});
        }
    }
    song.set(0, 5, 1, {0, 0, 0xF, 0x03});
    song.set(0, 20, 1, {0, 0, 0xD, 0x10});  // on to entry 1 at row 16
    song.set(1, 30, 1, {0, 0, 0xF, 0x09});
    song.set(1, 40, 1, {0, 0, 0xD, 0x3A});  // on to entry 2 at row 58
    song.set(0, 60, 1, {0, 0, 0xF, 0x01});
    song.set(2, 10, 1, {0, 0, 0xD, 0x00});  // entry 3 (pattern 2) at row 0
    Editor editor(song);
    ASSERT_TRUE(editor.ok);

    editor.key(KeyF9);
    int entriesSeen = 0, lastEntry = -1, rowsChecked = 0;
    for (int f = 0; f < 900; ++f) {
        const size_t before = editor.heardFrames();
        editor.frame();
        const vorbix::PlayerPosition at = vorbix::playbackMachine().positionNow();
        ASSERT_EQ(gEditor.orderCursor, at.entry) << "frame " << f;
        ASSERT_EQ(gEditor.currentRow, at.row) << "frame " << f;
        ASSERT_EQ(gEditor.currentPattern, song.orders[size_t(at.entry)]) << "frame " << f;
        entriesSeen += at.entry != lastEntry;
        lastEntry = at.entry;
        // The last few milliseconds of this frame's sound are the row shown.
        const Sound sound = editor.heard(before);
        const double wanted =
            pulseFrequency(pulsePeriod(50 + (at.row + 7 * gEditor.currentPattern) % 30));
        const double heard = sound.frequency(sound.seconds() - 0.006, sound.seconds());
        if (heard > 0 && at.frame > 0) {
            ++rowsChecked;
            ASSERT_NEAR(heard / wanted, 1.0, 0.03)
                << "frame " << f << ": entry " << at.entry << " row " << at.row;
        }
    }
    EXPECT_GE(entriesSeen, 5) << "the breaks take the song through its entries";
    EXPECT_GT(rowsChecked, 300);
}

TEST(Playback, AnOrderListEditShowsThePatternPlayedUntilTheNextRow) {
    // Two entries of their own pattern, six frames a row; follow on.
    SongBytes song = heldPulseSong();
    song.orders = {0, 1};
    song.set(0, 0, 0, {40, 1});
    song.set(1, 0, 0, {50, 1});
    Editor editor(song);
    ASSERT_TRUE(editor.ok);
    editor.key(KeyF9);
    editor.frames(8);  // row 1 of entry 0, two frames in
    ASSERT_EQ(gEditor.currentPattern, 0);
    vorbix::gSong.orderList[0] = 1;
    editor.frame();
    EXPECT_EQ(gEditor.currentPattern, 0) << "the row sounding was read from pattern 0";
    editor.frames(6);
    EXPECT_EQ(gEditor.currentPattern, 1) << "the next row comes from the edited entry";
}

// The core keeps about 1.5 MB from every image it loads: typed notes, edits
// while playing and new starts go in as patches of the one image loaded.
TEST(Playback, ALongSessionLoadsOneImage) {
    SongBytes song = heldPulseSong();
    song.set(0, 0, 0, {40, 1});
    Editor editor(song);
    ASSERT_TRUE(editor.ok);
    vorbix::NesMachine& machine = vorbix::playbackMachine();
    const int loadedBefore = machine.imagesLoaded();
    for (int round = 0; round < 3; ++round) {
        editor.key(round == 1 ? KeyF10 : KeyF9);
        for (int edit = 0; edit < 100; ++edit) {
            vorbix::cellAt(0, (edit * 5) % 64, edit % 4) =
                vorbix::Cell{uint8_t(1 + edit % 12), 2, 0, 1, 0, 0, 0};
            editor.frame();
        }
        editor.key(KeyF12);
        for (int note = 0; note < 20; ++note) {
            ASSERT_TRUE(vorbix::previewNoteOnNes(note % 4, vorbix::Cell{9, 2, 0, 1, 0, 0, 0}));
            editor.frames(2);
        }
    }
    EXPECT_EQ(machine.imagesLoaded() - loadedBefore, 1);
    // After all those patches a typed note still sounds as it should.
    const size_t from = editor.heardFrames();
    ASSERT_TRUE(vorbix::previewNoteOnNes(0, vorbix::Cell{9, 2, 0, 1, 0, 0, 0}));
    editor.frames(20);
    const double hz = pulseFrequency(pulsePeriod(33));
    EXPECT_NEAR(editor.heard(from).frequency(0.01, 0.1), hz, hz * 0.01);
}

// The frame heard is the one whose first sample is the next to sound: once
// every sample of the frames before it has been heard, and not before.
TEST(Playback, ThePositionHeardTurnsAtTheFirstSampleOfAFrame) {
    SongBytes song = heldPulseSong();
    song.set(0, 0, 0, {40, 1});
    Editor editor(song);
    ASSERT_TRUE(editor.ok);
    editor.key(KeyF9);
    vorbix::NesMachine& machine = vorbix::playbackMachine();
    int16_t sample[2];
    int turns = 0;
    for (int i = 0; i < 4000 && turns < 3; ++i) {
        const vorbix::PlayerPosition before = machine.positionNow();
        machine.renderSound(sample, 1);  // runs a frame when the last one is used up
        const vorbix::PlayerPosition after = machine.positionNow();
        if (after == before) {
            continue;
        }
        ++turns;
        // The sample just rendered is the new frame's first. With it and the
        // one before it still queued, the last frame sounds; with only it
        // queued, every sample before it has been heard: the new frame.
        EXPECT_EQ(machine.positionHeard(2), before) << "turn " << turns;
        EXPECT_EQ(machine.positionHeard(1), after) << "turn " << turns;
        EXPECT_EQ(machine.positionHeard(0), after) << "turn " << turns;
    }
    EXPECT_EQ(turns, 3);
}

TEST(Playback, AnEditWhilePlayingIsHeardTheNextTimeItsRowPlays) {
    SongBytes song = heldPulseSong();
    song.set(0, 0, 1, {0, 0, 0xF, 0x01});  // one row a frame, nothing sounds
    Editor editor(song);
    ASSERT_TRUE(editor.ok);
    gPlayback.follow = false;
    editor.key(KeyF10);
    const size_t from = editor.heardFrames();
    editor.frames(50);  // past row 32 of the first pass (one row a frame)
    vorbix::Cell& cell = vorbix::cellAt(0, 32, 0);
    cell = vorbix::Cell{10, 3, 0, 1, 0, 0, 0};  // A#3
    const double typedAt = double(editor.heardFrames() - from) / StreamRate;
    editor.frames(120);
    EXPECT_EQ(gPlayback.mode, PlayMode::Pattern) << "the edit did not stop the loop";
    const Sound sound = editor.heard(from);
    EXPECT_LT(sound.level(0, typedAt), 0.01) << "nothing sounds before the edit";
    const std::vector<double> onsets = sound.onsets(typedAt, sound.seconds());
    ASSERT_FALSE(onsets.empty()) << "the typed note is never heard";
    // Row 32 of the next pass: 64 frames of the 60 Hz core after row 32 of the first.
    EXPECT_NEAR(onsets.front(), 96.0 / FrameRate, 2.0 / FrameRate);
    EXPECT_NEAR(sound.frequency(onsets.front() + 0.05, onsets.front() + 0.4),
                pulseFrequency(pulsePeriod(12 * 3 + 10)), 2.0);
}

// Every sequence 252 steps long: 31 KiB of extension, past the room beside
// the player.
void growPastTheCartridge() {
    for (auto& kinds : vorbix::gSong.sequences) {
        for (vorbix::Sequence& sequence : kinds) {
            sequence.length = vorbix::SequenceMaxSteps;
        }
    }
}

TEST(Playback, ASongTooBigForTheCartridgeIsRefusedByHowManyBytesAndAnEditStopsIt) {
    SongBytes song = heldPulseSong();
    Editor editor(song);
    ASSERT_TRUE(editor.ok);
    growPastTheCartridge();
    const size_t over =
        readFile(playerFile()).size() + vorbix::encodeSong().size() - vorbix::PlayerAndSongMaxBytes;
    const std::string refused = vorbix::playSongFrom(0, 0);
    EXPECT_EQ(refused.rfind(std::to_string(over) + " bytes too big for the cartridge", 0), 0u)
        << refused;
    EXPECT_EQ(gPlayback.mode, PlayMode::Stopped);

    // Playing, then an edit takes the song past the room: the playing stops, said so.
    std::memset(vorbix::gSong.sequences, 0, sizeof vorbix::gSong.sequences);
    ASSERT_EQ(vorbix::playSongFrom(0, 0), "");
    editor.frames(5);
    growPastTheCartridge();
    const std::string stopped = vorbix::updatePlayback();
    EXPECT_NE(stopped.find("too big for the cartridge"), std::string::npos) << stopped;
    EXPECT_EQ(gPlayback.mode, PlayMode::Stopped);
}

TEST(Playback, ReplayWavHoldsANoteTypedWhileTheLoopPlays) {
    // Instrument 1 made a held, constant full-volume, 50 % pulse; octave 1;
    // the empty pattern looped with F10, follow off, a C-1 typed on row 32.
    const std::string script =
        "key Extra\n"
        "key Right\nkey Right\nkey Down\nkey Right\nkey Down\nkey Right\nkey Down\n"
        "key Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\n"
        "key Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\n"
        "key Right\n"
        "key Extra\nkey Extra\nkey F2\n"
        "key F10\nkey ScrollLock\nkey PageDown\nkey PageDown\nkey Z\n"
        "wait 400\n";
    const int framesBeforeF10 = 25;
    const std::string dir = scratchDirectory();
    writeFile(dir + "/loop.script", std::vector<uint8_t>(script.begin(), script.end()));
    ASSERT_EQ(runProgram({VORBIX_REPLAY, dir + "/loop.script", "--wav", dir + "/heard.wav",
                          "--screen", dir + "/screen.txt"}),
              0);
    const Sound sound = readWav(dir + "/heard.wav");
    EXPECT_EQ(sound.rate, StreamRate);
    ASSERT_GT(sound.seconds(), 5.0);
    const double started = framesBeforeF10 / 70.0;
    EXPECT_LT(sound.level(0, started + 3.1), 0.01)
        << "the typed note is not previewed over the loop";
    const std::vector<double> onsets = sound.onsets(0, sound.seconds());
    ASSERT_FALSE(onsets.empty()) << "the note typed on row 32 is never heard";
    // Row 32 at speed 6: 192 frames of the core after the start.
    EXPECT_NEAR(onsets.front() - started, 192 / FrameRate, 0.03);
    EXPECT_NEAR(sound.frequency(onsets.front() + 0.05, onsets.front() + 1.0),
                pulseFrequency(pulsePeriod(24)), 1.0);
}

TEST(Playback, EnterAndLoadStopThePlayingFirst) {
    // A held note on row 0, played with F9; then Enter (a runnes on PATH
    // that plays nothing), F9 again and the load command (a file that is
    // not there: its message waits for a key).
    const std::string setup =
        "key Extra\n"
        "key Right\nkey Right\nkey Down\nkey Right\nkey Down\nkey Right\nkey Down\n"
        "key Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\n"
        "key Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\n"
        "key Right\n"
        "key Extra\nkey Extra\nkey F2\nkey Z\nkey Home\n";
    struct Case {
        const char* what;
        const char* keys;
    };
    const Case cases[] = {
        {"Enter", "key Enter\n"},
        {"the load command", "key L lctrl\ntype nothing-here.vbx\nkey Space\n"},
    };
    for (const Case& c : cases) {
        const std::string dir = scratchDirectory();
        const std::string script = setup + "key F9\nwait 70\n" + c.keys + "wait 70\n";
        writeFile(dir + "/stop.script", std::vector<uint8_t>(script.begin(), script.end()));
        ASSERT_EQ(::mkdir((dir + "/bin").c_str(), 0755), 0);
        const std::string fake = "#!/bin/sh\nexit 0\n";
        writeFile(dir + "/bin/runnes", std::vector<uint8_t>(fake.begin(), fake.end()));
        ASSERT_EQ(::chmod((dir + "/bin/runnes").c_str(), 0755), 0);
        const std::string command = "cd '" + dir + "' && PATH='" + dir + "/bin':\"$PATH\" '" +
                                    VORBIX_REPLAY + "' stop.script --wav heard.wav > out.txt 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << c.what << "; see " << dir;
        const Sound sound = readWav(dir + "/heard.wav");
        const double end = sound.seconds();
        EXPECT_GT(sound.level(end - 1.9, end - 1.1), 0.05) << c.what << ": F9 played";
        EXPECT_LT(sound.level(end - 0.9, end), 0.001) << c.what << " stopped the sound";
    }
}

TEST(Playback, MuteAndSoloSilenceTheirChannels) {
    SongBytes song = heldPulseSong();
    // Pitches whose sums and differences (the chip's mixer makes them) fall
    // on none of the three.
    song.set(0, 0, 0, {33, 1});  // A-2, 440 Hz
    song.set(0, 0, 1, {37, 1});  // C#3, 554 Hz
    song.set(0, 0, 2, {28, 1});  // E-2 on the triangle, an octave down: 165 Hz
    Editor editor(song);
    ASSERT_TRUE(editor.ok);
    const double hz[3] = {pulseFrequency(pulsePeriod(33)), pulseFrequency(pulsePeriod(37)),
                          pulseFrequency(pulsePeriod(28)) / 2};
    const vorbix::ModifierState alt{0, 0, 0, 0, 1, 0};

    struct Case {
        const char* what;
        int channel;
        uint8_t key;
        bool sounds[3];
    };
    const Case cases[] = {
        {"all channels", -1, 0, {true, true, true}},
        {"pulse 1 muted", 0, KeyF9, {false, true, true}},
        {"pulse 1 back", 0, KeyF9, {true, true, true}},
        {"the triangle muted", 2, KeyF9, {true, true, false}},
        {"pulse 2 solo", 1, KeyF10, {false, true, false}},
        {"solo again: all back", 1, KeyF10, {true, true, true}},
    };
    editor.key(KeyF9);
    editor.frames(10);
    for (const Case& c : cases) {
        if (c.channel >= 0) {
            gEditor.currentChannel = c.channel;
            editor.key(c.key, alt);
        }
        editor.frames(3);  // the mask takes a frame to reach the sound chip
        const size_t from = editor.heardFrames();
        editor.frames(21);
        const Sound sound = editor.heard(from);
        for (int ch = 0; ch < 3; ++ch) {
            const double share = toneAt(sound, hz[ch], 0, sound.seconds());
            if (c.sounds[ch]) {
                EXPECT_GT(share, 0.01) << c.what << ": channel " << ch << " is silent";
            } else {
                EXPECT_LT(share, 0.001) << c.what << ": channel " << ch << " still sounds";
            }
        }
    }
}

TEST(Playback, ATypedNoteSoundsOnItsChannelAsThePlayerPlaysIt) {
    Editor editor(heldPulseSong());
    ASSERT_TRUE(editor.ok);
    struct Case {
        const char* what;
        int channel;
        double hz;  // what the channel makes of A-2
    };
    const Case cases[] = {
        {"pulse 1", 0, pulseFrequency(pulsePeriod(33))},
        {"the triangle, an octave below", 2, pulseFrequency(pulsePeriod(33)) / 2},
    };
    for (const Case& c : cases) {
        const size_t from = editor.heardFrames();
        ASSERT_TRUE(vorbix::previewNoteOnNes(c.channel, vorbix::Cell{9, 2, 0, 1, 0, 0, 0}))
            << c.what;
        EXPECT_FALSE(editor.platform.speakerIsOn()) << c.what << ": no speaker tone";
        editor.frames(20);
        EXPECT_EQ(gPlayback.mode, PlayMode::Stopped) << c.what << ": as long as a preview tone";
        const Sound sound = editor.heard(from);
        EXPECT_NEAR(sound.frequency(0.01, 0.1), c.hz, c.hz * 0.01) << c.what;
        EXPECT_LT(sound.level(0.15, sound.seconds()), 0.01) << c.what << ": ends";
    }
    gPlayback.speakerPreview = true;
    EXPECT_FALSE(vorbix::previewNoteOnNes(0, vorbix::Cell{9, 2, 0, 1, 0, 0, 0}))
        << "Alt+T: the speaker sounds it";
    gPlayback.speakerPreview = false;
    editor.key(KeyF9);
    EXPECT_TRUE(vorbix::previewNoteOnNes(0, vorbix::Cell{9, 2, 0, 1, 0, 0, 0}));
    EXPECT_EQ(gPlayback.mode, PlayMode::Song) << "nothing is previewed over the song";
}

// A typed note heard through the NES lasts as long as the speaker's tone
// would: on while no more than PreviewToneTicks have passed, off at the next.
TEST(Playback, ATypedNoteLastsAsLongOnTheNesAsOnTheSpeaker) {
    Editor editor(heldPulseSong());
    ASSERT_TRUE(editor.ok);
    const int32_t start = 40;
    vorbix::TickCounter.store(start);
    ASSERT_TRUE(vorbix::previewNoteOnNes(0, vorbix::Cell{9, 2, 0, 1, 0, 0, 0}));
    for (int32_t tick = start; tick <= start + vorbix::PreviewToneTicks; ++tick) {
        vorbix::TickCounter.store(tick);
        vorbix::updatePlayback();
        EXPECT_EQ(gPlayback.mode, PlayMode::Note) << "the NES note ended at tick " << tick - start;
    }
    vorbix::TickCounter.store(start + vorbix::PreviewToneTicks + 1);
    vorbix::updatePlayback();
    EXPECT_EQ(gPlayback.mode, PlayMode::Stopped) << "the NES note outlasts the speaker's";

    vorbix::buildFrequencyTable();
    vorbix::TickCounter.store(start);
    const std::optional<int32_t> toneStart = vorbix::startPreviewTone(2, 9);
    ASSERT_TRUE(toneStart.has_value());
    ASSERT_TRUE(editor.platform.speakerIsOn());
    vorbix::TickCounter.store(start + vorbix::PreviewToneTicks);
    vorbix::silencePreviewIfDue(*toneStart);
    EXPECT_TRUE(editor.platform.speakerIsOn()) << "the speaker's tone ended first";
    vorbix::TickCounter.store(start + vorbix::PreviewToneTicks + 1);
    vorbix::silencePreviewIfDue(*toneStart);
    EXPECT_FALSE(editor.platform.speakerIsOn());
}

TEST(Playback, WithoutTheCoreTypedNotesUseTheSpeakerAndF9SaysWhy) {
    ASSERT_TRUE(vorbix::resetProcessState());
    vorbix::HeadlessPlatform platform;
    vorbix::gPlatform = &platform;
    ::setenv("RUNNES_CORE", "/nonexistent/nestopia_libretro.so", 1);
    EXPECT_FALSE(vorbix::openPlayback(playerFile().c_str()));
    ::unsetenv("RUNNES_CORE");
    EXPECT_NE(gPlayback.unavailable.find("/nonexistent/nestopia_libretro.so"), std::string::npos)
        << gPlayback.unavailable;
    EXPECT_FALSE(vorbix::previewNoteOnNes(0, vorbix::Cell{9, 2, 0, 1, 0, 0, 0}))
        << "the speaker sounds the note";
    platform.queueKey(57);  // the key that ends the message
    EXPECT_NE(vorbix::playSongFrom(0, 0), "") << "the playback says why it cannot play";
    EXPECT_EQ(platform.pending(), 1u) << "the playback showed nothing itself";
    gEditor.currentKey = 67;  // F9, which shows why
    vorbix::runKeyRows(vorbix::KeyStep::Dispatch, vorbix::KeyArea::Play);
    EXPECT_EQ(gPlayback.mode, PlayMode::Stopped);
    EXPECT_NE(platform.screenText().find("Apa! no NES core"), std::string::npos)
        << platform.screenText();
    EXPECT_EQ(platform.consoleOutput().rfind("Cannot play: the NES emulator core", 0), 0u)
        << "the terminal has the whole reason: " << platform.consoleOutput();
    EXPECT_EQ(platform.pending(), 0u) << "the message waited for a key";

    EXPECT_FALSE(vorbix::openPlayback("/nonexistent/playvbx.prg"));
    EXPECT_NE(gPlayback.unavailable.find("playvbx.prg"), std::string::npos);
    vorbix::closePlayback();
    vorbix::gPlatform = nullptr;
}

}  // namespace
}  // namespace playertest
