#include "platform/platform.h"

namespace vorbix {

Platform* gPlatform = nullptr;

}  // namespace vorbix
