#include "core/key_help.h"

#include <iterator>

namespace vorbix {

const KeyHelpRow KeyHelpTable[] = {
    {KeyArea::Global, "Esc", "exit prompt: Y leaves, N or Esc stays"},
    {KeyArea::Global, "left Ctrl + S / L", "save / load: a name typed or chosen"},
    {KeyArea::Global, "Up, Down, Tab at a name prompt",
     "choose from the Files panel, complete a name"},
    {KeyArea::Global, "Enter / Esc at a name prompt", "take it (a folder opens) / abandon"},
    {KeyArea::Global, "left Ctrl + H", "this page of keys"},
    {KeyArea::Global, "left Ctrl + G / P", "the greetings / picture page"},
    {KeyArea::Global, "left Ctrl + B", "the cost page: the player's cycles per row, the bytes"},
    {KeyArea::Global, "Alt + B on the cost page", "its budget, typed in cycles"},
    {KeyArea::Global, "Esc or left Ctrl + B there", "leave the cost page"},
    {KeyArea::Global, "key left of Z, or grave", "next edit mode"},
    {KeyArea::Global, "backslash / apostrophe", "next / previous instrument"},
    {KeyArea::Global, "F1..F8", "base octave 0..7"},
    {KeyArea::Global, "minus / slash, keypad + / -", "next / previous pattern"},

    {KeyArea::Pattern, "arrows", "move over the fields and rows"},
    {KeyArea::Pattern, "Tab", "next channel"},
    {KeyArea::Pattern, "Page Up / Page Down", "16 rows up / down"},
    {KeyArea::Pattern, "Home / End", "first / last row"},
    {KeyArea::Pattern, "Insert", "insert an empty cell"},
    {KeyArea::Pattern, "Backspace", "take out the cell above"},
    {KeyArea::Pattern, "Delete", "clear the cell"},
    {KeyArea::Pattern, "Z S X D C V G B H N J M", "notes from the base octave"},
    {KeyArea::Pattern, "Q 2 W 3 E R 5 T 6 Y 7 U I 9 O 0 P", "notes an octave higher"},
    {KeyArea::Pattern, "Space", "an empty note"},
    {KeyArea::Pattern, "0..9, A..F", "hex digits into the fields"},

    {KeyArea::Instrument, "Up / Down", "choose a field of the instrument"},
    {KeyArea::Instrument, "Left / Right", "lower / raise its value"},

    {KeyArea::OrderList, "Up / Down", "walk the list; the pattern follows"},
    {KeyArea::OrderList, "Left / Right", "the entry's pattern down / up"},
    {KeyArea::OrderList, "Insert / Delete", "add / remove an entry"},

    {KeyArea::Play, "Enter (any modifiers)", "play the song in runnes (temp.nes)"},
    {KeyArea::Play, "F9", "play from the start"},
    {KeyArea::Play, "Shift + F9", "play from the cursor"},
    {KeyArea::Play, "F10", "loop the pattern"},
    {KeyArea::Play, "F12", "stop playing"},
    {KeyArea::Play, "Scroll Lock", "follow on / off"},
    {KeyArea::Play, "Alt + F9", "mute the channel"},
    {KeyArea::Play, "Alt + F10", "solo the channel"},
    {KeyArea::Play, "Alt + T", "NES / speaker preview"},

    {KeyArea::Edit, "Ctrl + Z", "undo, shown where it was"},
    {KeyArea::Edit, "Ctrl + Y, Ctrl + Shift + Z", "redo"},
    {KeyArea::Edit, "Shift + moving keys", "select a block"},
    {KeyArea::Edit, "Shift + Tab", "select back a channel"},
    {KeyArea::Edit, "Ctrl + A", "select the channel, then the pattern"},
    {KeyArea::Edit, "Ctrl + C / Ctrl + X", "copy / cut the block"},
    {KeyArea::Edit, "Ctrl + V", "paste at the cursor"},
    {KeyArea::Edit, "Ctrl + Shift + V", "paste into empty fields"},
    {KeyArea::Edit, "Alt + Q / Alt + A", "a semitone up / down"},
    {KeyArea::Edit, "Alt + Shift + Q / A", "an octave up / down"},
    {KeyArea::Edit, "Alt + S", "the instrument to the notes"},
};

const int KeyHelpRowCount = static_cast<int>(std::size(KeyHelpTable));

const char* keyAreaTitle(KeyArea area) {
    switch (area) {
        case KeyArea::Global:
            return "Global";
        case KeyArea::Pattern:
            return "Pattern editor (edit mode 0)";
        case KeyArea::Instrument:
            return "Instrument editor (edit mode 1)";
        case KeyArea::OrderList:
            return "Order list editor (edit mode 2)";
        case KeyArea::Play:
            return "Playing";
        case KeyArea::Edit:
            return "Editing";
    }
    return "";
}

}  // namespace vorbix
