/*
 * Checks that a reset leaves a one-entry song with instrument 1 current.
 */
#include <gtest/gtest.h>

#include "edit/editor_state.h"
#include "song/song.h"

TEST(SongModel, StartsWithOneEntryAndInstrumentOne) {
    ASSERT_TRUE(vorbix::resetProgramState());
    EXPECT_EQ(vorbix::gSong.songLength, 1);
    EXPECT_EQ(vorbix::gEditor.currentInstrument, 1);
}
