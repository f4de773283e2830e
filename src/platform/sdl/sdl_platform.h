// The SDL2 backend: a window that shows the text page as a VGA does, the
// keyboard by key position, a tick thread for the timer, the speaker as a
// square wave through SDL audio, a DOS-like console over the last frame, and
// the command interpreter. Only this folder includes SDL.
#pragma once

#include <SDL.h>
#include <sys/types.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/sound_stream.h"
#include "platform/sdl/square_wave.h"
#include "platform/sdl/text_renderer.h"
#include "platform/sdl/tick_clock.h"

namespace vorbix {

class SdlPlatform : public Platform {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int DefaultScale = 2;    // the window opens at 1440x800
    static constexpr int KeyBufferSize = 16;  // as many keys as the BIOS buffer holds

    SdlPlatform() = default;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;
    ~SdlPlatform() override;

    // Opens the window titled "Vorbix" and the sound. False, with SDL's reason
    // in `error`, when there is no window; a missing sound device falls back
    // to SDL's silent dummy driver and is no failure.
    bool open(std::string& error);
    // Keeps what the window shows until a key is pressed, the window is
    // closed, or `seconds` have passed. Keys typed before the call are dropped.
    void holdLastPage(double seconds);
    // Ends the tick thread, the sound device and the stream behind it; the
    // speaker then keeps its state in silence. For the end of a session.
    void closeSound();

    // What the window shows: the last page with the console's text over it.
    const TextCell* display() const { return display_.data(); }
    int cursorX() const { return cursorX_; }
    int cursorY() const { return cursorY_; }
    bool cursorHidden() const { return cursorHidden_; }
    // The SDL audio driver in use ("dummy" without a sound device), or ""
    // when there is no sound at all.
    const std::string& audioDriver() const { return audioDriver_; }
    SDL_Window* window() const { return window_; }
    // The 70.086 Hz frame running now, counted from open().
    int64_t currentFrame() const;

    // --- Platform ------------------------------------------------------------
    void setFiftyRowMode() override;
    void showPage(const TextCell* page) override;
    void waitVerticalRetrace() override;
    void setCursor(int x, int y, bool hidden) override;
    uint8_t pollKey() override;
    ModifierState readModifierState() override;
    void installTickTimer(TickHandler handler) override;
    void removeTickTimer() override;
    void setTimerDivisor(uint16_t divisor) override;
    void speakerOn(uint16_t divisor) override;
    void speakerOff() override;
    bool speakerIsOn() override;
    void setSoundSource(SoundSource* source) override;
    uint64_t soundFramesHeard() override { return stream_.framesHeard(); }
    uint64_t soundFramesTaken() override { return stream_.framesTaken(); }
    SoundStreamStats soundStreamStats() const { return stream_.stats(); }
    TypedKey waitTypedKey() override;
    void writeText(const char* text) override;
    uint8_t waitKey() override;
    uint32_t biosTickCount() override;
    int runCommand(const char* commandLine) override;
    void endRunningCommand() override;
    void setClipboardText(const char* text) override;
    std::string clipboardText() override;
    bool clipboardHeldUnread() override;
    void setTitle(const char* title) override;

private:
    static constexpr size_t KeyTextBytes = TypedTextBytes;
    // How long a command asked to end may take before it is killed.
    static constexpr std::chrono::seconds CommandGracePeriod{1};
    // A key taken from the keyboard: its make code, the text it typed in
    // UTF-8 (empty for none), which only the line input reads, and the
    // modifiers held as it was pressed.
    struct KeyEntry {
        uint8_t code;
        char text[KeyTextBytes];
        ModifierState mods;
    };

    void openAudio();
    // The sound device is open only while something sounds (and a second
    // after): a paused SDL device still wakes its thread for every block.
    bool openAudioDevice();
    void closeIdleAudio();
    static void audioCallback(void* self, Uint8* stream, int length);

    // Events: the window's queue drained into the key buffer.
    void handleEvent(const SDL_Event& event);
    bool processEvents();
    // Handles the events SDL holds already, without reading the window system.
    void takeQueuedEvents();
    // Handles one event, waiting for it until `deadline`; true when one came.
    bool handleNextEvent(Clock::time_point deadline);
    // Handles events until one comes or `deadline`; true when any came.
    bool waitEvents(Clock::time_point deadline);
    void pushKey(uint8_t code, const ModifierState& mods = {});
    bool popKey(KeyEntry& entry);
    // popKey, passing over text that came without a key.
    bool popKeyWithCode(KeyEntry& entry);
    void dropKeys();
    void windowClosed();
    void toggleFullScreen();

    // Time: frame n of the 70.086 Hz clock, and the next blink or cursor turn.
    Clock::time_point frameTime(int64_t frame) const;
    Clock::time_point nextPhaseChange() const;

    // The window: repaints the cells whose look changed since the last paint.
    void service();
    void repaint();
    void paintCell(SDL_Surface* surface, int x, int y, const CellLook& look);

    // The console: text written at its position over the shown page.
    void moveConsole(int x, int y);

    SDL_Window* window_ = nullptr;
    int windowedWidth_ = 0, windowedHeight_ = 0;  // its size before full screen
    int windowedX_ = 0, windowedY_ = 0;           // and its place
    bool screenSizedWindow_ = false;  // full screen made by hand, without a window manager
    SDL_AudioDeviceID audioDevice_ = 0;
    bool audioAvailable_ = false;        // a driver was found at open
    Clock::time_point lastSoundAt_{};    // when the speaker or the stream last sounded
    Clock::time_point lastKeyDownAt_{};  // when the last key was pressed, by SDL's clock
    std::string audioDriver_;
    bool sdlStarted_ = false;

    Clock::time_point origin_ = Clock::now();
    int64_t earlyReturnFrame_ = -1;
    int emptyPolls_ = 0;

    std::array<TextCell, ScreenCells> page_{};     // the page last shown
    std::array<TextCell, ScreenCells> display_{};  // the page with console text
    std::array<CellLook, ScreenCells> painted_{};  // what the window holds
    int cursorX_ = 0, cursorY_ = 0;
    bool cursorHidden_ = true;
    int consoleX_ = 0, consoleY_ = 0;
    bool dirty_ = true;
    bool fullRepaint_ = true;
    bool paintedBlink_ = true, paintedCursor_ = true;
    SDL_Surface* surface_ = nullptr;
    Uint32 mappedColour_[16] = {};

    // The key buffer: entries pushed_ - popped_ wait, at [seq % size].
    std::array<KeyEntry, KeyBufferSize> keys_{};
    // The modifiers of the key pollKey gave last; none when it gave none.
    bool lastKeyHeld_ = false;
    ModifierState lastKeyMods_{};
    uint64_t pushed_ = 0, popped_ = 0;
    uint64_t textTarget_ = UINT64_MAX;  // the entry that takes the next text
    bool readingLine_ = false;          // the line input waits for its text
    bool droppingKeys_ = false;         // a command runs: keys are not kept
    pid_t runningChild_ = -1;           // the command runCommand waits for, -1 for none
    bool endRequested_ = false;         // Esc or a close came while it ran

    TickClock ticks_;
    std::unique_ptr<SquareWave> wave_;
    SoundStream stream_;
    bool speakerOn_ = false;
};

}  // namespace vorbix
