/*
 * Holds the one EditorState and puts it, with the Song's order list, length and speed, back to
 * start values; the function is registered as a reset of the Song stage.
 */
#include "edit/editor_state.h"

#include <cstring>

#include "platform/process_reset.h"
#include "song/song.h"

namespace vorbix {

EditorState gEditor = {0, 0, 0, 0, 0, 1, EditMode::Pattern, 0, 0, 0, 0, 0, 1, -1};

bool resetProgramState() {
    std::memset(gSong.orderList, 0, sizeof gSong.orderList);
    gSong.songLength = 1;
    gSong.speed = 6;
    gEditor = EditorState{0, 0, 0, 0, 0, 1, EditMode::Pattern, 0, 0, 0, 0, 0, 1, -1};
    return initSong();
}

namespace {
const bool ProgramStateResetRegistered = registerReset(ResetStage::Song, resetProgramState);
}  // namespace

}  // namespace vorbix
