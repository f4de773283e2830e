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

// Where a row acts: in every edit mode, in one, or on a page or prompt with
// keys of its own (whose loop runs its rows with runKeyRows).
enum class KeyScope : uint8_t {
    Anywhere,
    PatternEditor,
    InstrumentEditor,
    OrderListEditor,
    NamePrompt,  // the load and save prompt
};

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
// True when the rows of `scope` act now (the edit mode in force).
bool scopeActive(KeyScope scope);
// True when `row` is for the key `key` held with `mods`.
bool rowMatches(const KeyRow& row, uint8_t key, const ModifierState& mods);

// Runs, in table order, every row of `step` whose key and chord match
// gEditor.currentKey and gConsole.modifiers and whose scope acts now (each
// test made when its turn comes, so a key that changes the edit mode passes
// on to the editor of the new mode).
void runKeyRows(KeyStep step);
// The same for the rows of `area` alone (a test of one editor's keys).
void runKeyRows(KeyStep step, KeyArea area);

// True when `key` with `mods` ends the block selection: a key alone, or the
// key of a row marked endsSelection (the design's keys with a modifier).
bool keyEndsSelection(uint8_t key, const ModifierState& mods);

}  // namespace vorbix
