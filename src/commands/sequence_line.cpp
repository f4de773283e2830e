#include "commands/sequence_line.h"

#include "commands/typed_line.h"
#include "edit/editor_state.h"
#include "edit/sequence_place.h"
#include "screen/files_panel.h"
#include "screen/sequence_view.h"
#include "song/sequence_text.h"

namespace vorbix {

namespace {

// Longer than any line of 252 steps, shorter than a runaway paste.
constexpr size_t TypedLineLimit = 4096;

}  // namespace

void editSequenceLine() {
    SequencePlace& place = gSequencePlace;
    Sequence& sequence = currentSequence(place.kind);
    const SequenceKind kind = static_cast<SequenceKind>(place.kind);
    place.typing = true;
    place.line = formatSequenceText(sequence);
    place.lineCursor = place.line.size();
    std::string& line = place.line;
    size_t& cursor = place.lineCursor;
    // A control character or a line past the limit is not taken, without a word.
    typeLine({line, cursor, TypedLineLimit, showSequencePage,
              [&] {
                  // A new sequence starts absolute; one that has steps keeps its mode.
                  const uint8_t mode =
                      sequence.length == 0 ? uint8_t{ArpeggioAbsolute} : sequence.mode;
                  SequenceTextError error;
                  if (parseSequenceText(line, kind, mode, sequence, error)) {
                      return true;
                  }
                  showMessage("Not taken, " + describeSequenceTextError(error));
                  cursor = error.column < line.size() ? error.column : line.size();
                  return false;
              },
              nullptr});
    place.typing = false;
    place.line.clear();
    place.lineCursor = 0;
    keepStepsInView();
}

}  // namespace vorbix
