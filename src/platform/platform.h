// The one interface through which the program reaches the machine: the text
// display, the keyboard, the timer, the speaker, the console and the command
// interpreter. One implementation per backend (headless, SDL2), chosen at
// start-up and installed in `gPlatform`. Nothing here knows about songs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorbix {

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 50;
constexpr int ScreenCells = ScreenColumns * ScreenRows;

// One cell of the colour text page: a code page 437 character and its
// attribute (foreground bits 0..3, background bits 4..6, blink bit 7).
struct TextCell {
    uint8_t character;
    uint8_t attribute;
};
static_assert(sizeof(TextCell) == 2, "a TextCell is two bytes, character first");

// The six modifier keys as they are held at the moment of the read; each 0 or 1.
struct ModifierState {
    int32_t leftShift;
    int32_t rightShift;
    int32_t leftCtrl;
    int32_t rightCtrl;
    int32_t leftAlt;
    int32_t rightAlt;
};

// What pollKey and waitKey give when the user closed the window: no set-1
// make code is this high, so it is never a key.
constexpr uint8_t WindowClosedCode = 0xFF;

// Sample frames a second of the sound stream.
constexpr int SoundStreamRate = 48000;

// Where the sound stream comes from: whatever makes sound beside the speaker
// (the emulated NES). The platform pulls it in blocks, from its own sound
// thread (never from two threads at once) or, headless, on its clock.
class SoundSource {
public:
    virtual ~SoundSource() = default;
    // The next `frames` sample frames at SoundStreamRate, 16-bit, left and
    // right interleaved, into `out` (2 x frames values). Silence when there
    // is nothing to play.
    virtual void renderSound(int16_t* out, size_t frames) = 0;
};

// The most bytes of UTF-8 text one key types (a character, or what an input
// method gives at once), with room for its terminating zero.
constexpr size_t TypedTextBytes = 16;

// A key as the line input takes it: its code, and the UTF-8 text it typed
// ("" for none).
struct TypedKey {
    uint8_t code;
    char text[TypedTextBytes];
};

// Called once per timer tick, from the timer's own thread or context.
using TickHandler = void (*)();

// Input clock of the timer chip, in Hz: the tick rate is this / divisor.
constexpr uint32_t TimerInputClock = 1193182;
// The same clock as the speaker's pitch formula rounds it: a speaker tone is
// this / divisor Hz.
constexpr uint32_t SpeakerInputClock = 1193180;

class Platform {
public:
    virtual ~Platform() = default;

    // --- Display -------------------------------------------------------------
    // Puts the display into 80x50 colour text (reloads the 8x8 font).
    virtual void setFiftyRowMode() = 0;
    // Shows the 4000 cells of `page` (row-major, 80 a row) as the visible page.
    virtual void showPage(const TextCell* page) = 0;
    // Returns at the end of the next display refresh (70.086 Hz in 80x50 text).
    virtual void waitVerticalRetrace() = 0;
    // Hardware cursor: a full-cell block at (x, y), or hidden; the console's
    // text position moves there too.
    virtual void setCursor(int x, int y, bool hidden) = 0;

    // --- Keyboard ------------------------------------------------------------
    // Takes the oldest waiting key as its PC set-1 make code, or
    // WindowClosedCode when the user closed the window; 0 at once when none
    // waits. Never blocks.
    virtual uint8_t pollKey() = 0;
    // The modifier keys held right now.
    virtual ModifierState readModifierState() = 0;

    // --- Timer -----------------------------------------------------------------
    // Starts calling `handler` at the timer rate until removeTickTimer.
    virtual void installTickTimer(TickHandler handler) = 0;
    // Stops the calls; the handler is not called after this returns.
    virtual void removeTickTimer() = 0;
    // Timer rate = TimerInputClock / divisor Hz (divisor 0 counts as 65536).
    virtual void setTimerDivisor(uint16_t divisor) = 0;

    // --- Speaker -----------------------------------------------------------------
    // Square wave at SpeakerInputClock / divisor Hz from now on (divisor >= 1).
    virtual void speakerOn(uint16_t divisor) = 0;
    // Silence.
    virtual void speakerOff() = 0;
    // True while the speaker gate is open (a tone sounds).
    virtual bool speakerIsOn() = 0;

    // --- Sound stream -----------------------------------------------------------
    // Plays `source` from now on; null stops the stream and the device pauses.
    // The same source set again goes on without a break. The source must
    // outlive its use (until a null or another source is set).
    // A backend without a stream takes no sound and hears none.
    virtual void setSoundSource(SoundSource* source) { (void)source; }
    // Sample frames of the stream heard so far (handed to the sound device
    // and played by it), counted over the whole run.
    virtual uint64_t soundFramesHeard() { return 0; }
    // Sample frames taken from sources so far, counted over the whole run:
    // soundFramesTaken() - soundFramesHeard() is the sound still queued.
    virtual uint64_t soundFramesTaken() { return 0; }

    // --- Console -----------------------------------------------------------------
    // Blocks until a key is pressed or the window is closed, as waitKey, and
    // gives it with the character it typed. Nothing is echoed: the program's
    // line input draws the line itself.
    virtual TypedKey waitTypedKey() = 0;
    // Writes text to the terminal (standard output). The page is not touched:
    // the program shows its messages on the screen itself.
    virtual void writeText(const char* text) = 0;
    // Blocks until a key is pressed or the window is closed; the key is not
    // echoed. Returns its code, as pollKey does.
    virtual uint8_t waitKey() = 0;

    // --- System ------------------------------------------------------------------
    // The BIOS time-of-day count, used only as a random seed.
    virtual uint32_t biosTickCount() = 0;
    // Runs `commandLine` through /bin/sh and waits for it; its exit status.
    // The window lets the user end it meanwhile with Esc or the close button
    // (its process group gets SIGTERM, then SIGKILL after a second); neither
    // is passed on as a key.
    virtual int runCommand(const char* commandLine) = 0;
    // Asks the command runCommand is waiting for, and all it started, to
    // end (the program is about to end); nothing when none runs.
    virtual void endRunningCommand() {}

    // --- Desktop -----------------------------------------------------------------
    // The text other programs paste, and the text last copied anywhere ("" for
    // none or no text). A backend without a desktop keeps its own.
    virtual void setClipboardText(const char* text) { clipboard_ = text; }
    virtual std::string clipboardText() { return clipboard_; }
    // True when another program holds the clipboard but clipboardText could
    // not fetch a text from it (a text too large for the window system's
    // transfer, or no text at all): a paste then has nothing it may use.
    virtual bool clipboardHeldUnread() { return clipboardHeldUnread_; }
    // What clipboardHeldUnread says on a backend without a desktop.
    void setClipboardHeldUnread(bool held) { clipboardHeldUnread_ = held; }
    // The window's title; a backend without a window keeps it for reading.
    virtual void setTitle(const char* title) { title_ = title; }
    const std::string& title() const { return title_; }

    // --- Waiting -----------------------------------------------------------------
    // Work the program wants done while it waits in one of the backend's
    // waits (a key polled for in a loop, a key, a typed line, a command's
    // end): called there a few times a second at least. Null for none.
    void setWaitWork(void (*work)()) { waitWork_ = work; }

protected:
    void doWaitWork() {
        if (waitWork_ != nullptr) {
            waitWork_();
        }
    }

private:
    void (*waitWork_)() = nullptr;
    std::string clipboard_;
    bool clipboardHeldUnread_ = false;
    std::string title_;
};

// The backend in use; set once at start-up, before anything else runs.
extern Platform* gPlatform;

}  // namespace vorbix
