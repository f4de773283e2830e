#include "platform/process_reset.h"

#include <utility>
#include <vector>

namespace vorbix {

namespace {

// Filled while the program's constants are initialised, before main.
std::vector<std::pair<ResetStage, ResetFunction>>& registered() {
    static std::vector<std::pair<ResetStage, ResetFunction>> resets;
    return resets;
}

}  // namespace

bool registerReset(ResetStage stage, ResetFunction reset) {
    registered().emplace_back(stage, reset);
    return true;
}

bool runProcessResets() {
    for (const ResetStage stage : {ResetStage::Modules, ResetStage::Song, ResetStage::FromSong}) {
        for (const auto& [at, reset] : registered()) {
            if (at == stage && !reset()) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace vorbix
