#include "editors/editors.h"

namespace vorbix {

const NoteKey NoteKeyTable[NoteKeyCount] = {};
const HexKey HexKeyTable[HexKeyCount] = {};

void handlePatternKey() {}
void storeTypedNote(int, int) {}
int hexDigitForKey(uint8_t, int) { return -1; }

}  // namespace vorbix
