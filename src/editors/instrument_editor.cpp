#include "editors/editors.h"

namespace vorbix {

void handleInstrumentKey() {}

}  // namespace vorbix
