// Every key of the editor as one table: which key, with which modifier keys
// held, in which edit mode or page, does what. The dispatch reads it, and the
// help page (left Ctrl + H), --help and the README check read the help rows
// drawn from it (key_help.h).
#pragma once

#include <cstdint>

#include "core/key_help.h"
#include "platform/platform.h"

namespace vorbix {

// How a row asks for one of the modifier keys: not held (on either side),
// held (on either side), held on the left, or whatever it is.
enum class Held : uint8_t { No, Yes, Left, Any };

// The modifier keys a row asks for.
struct KeyChord {
    Held ctrl, shift, alt;
};

constexpr KeyChord Alone = {Held::No, Held::No, Held::No};
constexpr KeyChord AnyModifiers = {Held::Any, Held::Any, Held::Any};
constexpr KeyChord LeftCtrl = {Held::Left, Held::Any, Held::Any};  // the others make no difference
constexpr KeyChord CtrlOnly = {Held::Yes, Held::No, Held::No};
constexpr KeyChord CtrlShift = {Held::Yes, Held::Yes, Held::No};
constexpr KeyChord CtrlAnyShift = {Held::Yes, Held::Any, Held::No};
constexpr KeyChord ShiftOnly = {Held::No, Held::Yes, Held::No};
constexpr KeyChord AltOnly = {Held::No, Held::No, Held::Yes};
constexpr KeyChord AltShift = {Held::No, Held::Yes, Held::Yes};
constexpr KeyChord AltAnyShift = {Held::No, Held::Any, Held::Yes};

// Where a row acts: on the main screen (in every edit mode, or in one), on a
// page that takes the keys while it is open, everywhere, or at a prompt
// whose own loop reads its keys.
enum class KeyScope : uint8_t {
    Anywhere,  // the main screen, in every edit mode
    PatternEditor,
    InstrumentEditor,
    OrderListEditor,
    CostPage,      // left Ctrl + B until it is left
    SequencePage,  // left Ctrl + E until it is left
    TextsPage,     // left Ctrl + I until it is left
    Everywhere,    // the main screen and every page: the playing keys
    NamePrompt,    // the load and save prompt
};

// A set of KeyScopes, one bit each.
using KeyScopes = uint32_t;
constexpr KeyScopes keyScope(KeyScope scope) { return KeyScopes{1} << static_cast<int>(scope); }

// When in the main-loop iteration a row acts.
enum class KeyStep : uint8_t {
    Dispatch,  // dispatchKey, in table order
    Command,   // after the key's edit is recorded: load, save, play
    Own,       // in the loop of its page or prompt, which reads these itself
};

// The key field of the pattern editor's typing row: every key but none.
constexpr uint8_t EveryKey = 0xFE;
// The key field of a row that only describes keys the row above reads.
constexpr uint8_t NoKey = 0;

using KeyAction = void (*)();

struct KeyRow {
    uint8_t key;  // ScanCode, EveryKey or NoKey
    KeyChord chord;
    KeyScope scope;
    KeyStep step;
    KeyAction action;  // reads gEditor.currentKey when it serves several keys
    KeyArea area;
    // The row's line of help, as pressed and what it does; null on a row
    // that the help line of the row above covers.
    const char* keys;
    const char* what;
    // A key of this row ends the block selection (as every key alone does).
    bool endsSelection = false;
};

extern const KeyRow KeyTable[];
extern const int KeyTableRowCount;

// True when `mods` holds what `chord` asks for.
bool chordHeld(const KeyChord& chord, const ModifierState& mods);
// The scopes that act now: the main screen's and the edit mode's, or the
// open page's; with Everywhere in both.
KeyScopes activeKeyScopes();
// True when `row` is for the key `key` held with `mods`.
bool rowMatches(const KeyRow& row, uint8_t key, const ModifierState& mods);

// Runs, in table order, every row of `step` and of one of `scopes` whose key
// and chord match gEditor.currentKey and gConsole.modifiers; the scopes are
// those in force when the key came, so a key that opens or leaves a page, or
// changes the edit mode, is not taken again by the rows of the new one.
// Gives the action of the last row that acted, null for none.
KeyAction runKeyRows(KeyStep step, KeyScopes scopes);
// The same with the scopes acting now.
void runKeyRows(KeyStep step);
// The same for the rows of `area` alone (a test of one editor's keys).
void runKeyRows(KeyStep step, KeyArea area);

// True when `key` with `mods` ends the block selection: a key alone, or the
// key of a row marked endsSelection (the design's keys with a modifier).
bool keyEndsSelection(uint8_t key, const ModifierState& mods);

// The Command rows' work: left Ctrl + L, left Ctrl + S and Enter.
void loadCommand();
void saveCommand();
void playCommand();

}  // namespace vorbix
