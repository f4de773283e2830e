#include "core/program.h"

namespace vorbix {

int runProgram() { return 0; }

}  // namespace vorbix
