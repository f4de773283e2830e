#include "editors/editors.h"

namespace vorbix {

void handleOrderListKey() {}

}  // namespace vorbix
