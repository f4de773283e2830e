#include "screen/views.h"

#include "screen/console.h"

namespace vorbix {

void composeFrame() {}

}  // namespace vorbix
