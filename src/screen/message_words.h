// The words of the message line. Its 23 cells hold every message whole: a
// problem's reason comes in the long form the terminal prints, and the line
// shows its short wording, reason first ("Apa! read-only disk").
#pragma once

#include <cstddef>
#include <string>

namespace vorbix {

// `reason` (the long form) in at most `room` cells of code page 437: the
// short wording of a known reason, else the reason itself when it fits,
// else "see terminal" (the terminal has the whole of it).
std::string screenReason(const std::string& reason, size_t room);

// Every short wording, for the check that each fits the line after "Apa! ".
size_t shortWordingCount();
const char* shortWording(size_t index);

}  // namespace vorbix
