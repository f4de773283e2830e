// vbxtool cost: what a song costs the NES, printed for a musician or a
// game's build to read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads and checks a song file as vbxtool's exports do; false with `error`.
using SongFileLoader = bool (*)(const std::string& path, std::vector<uint8_t>& song,
                                std::string& error);

// vbxtool cost SONG.vbx [--budget N]: the worst frame of every row per order
// entry, the average, "worst: N cycles (entry E, row R)", the bytes and the
// RAM. Exit status 0, 1 when a frame is over the budget (or the song cannot
// be measured), 2 for a usage error.
int runCostCommand(int argc, char** argv, SongFileLoader load);
