// The editor in its window, on the SDL backend.
#include <unistd.h>

#include <cstdio>
#include <string>

#ifdef VORBIX_HAVE_SDL
#include "core/program.h"
#include "platform/platform.h"
#include "platform/sdl/ansi_page.h"
#include "platform/sdl/sdl_platform.h"

namespace {

// The closing page stays this long in the window unless a key is pressed.
constexpr double ClosingPageSeconds = 3.0;

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The desktop bus library SDL loads keeps a buffer to the end; not ours to
// free, so sanitizer builds leave it out of the leak report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

int main() {
    vorbix::SdlPlatform platform;
    std::string error;
    if (!platform.open(error)) {
        std::fprintf(stderr, "vorbix: cannot open a window: %s\n", error.c_str());
        return 1;
    }
    vorbix::gPlatform = &platform;
    const int status = vorbix::runProgram();
    if (status == 0) {
        // The window goes when the program ends; the terminal keeps the page.
        if (isatty(STDOUT_FILENO)) {
            const std::string page = vorbix::ansiPage(platform.display());
            std::fwrite(page.data(), 1, page.size(), stdout);
            std::fflush(stdout);
        }
        platform.holdLastPage(ClosingPageSeconds);
    }
    vorbix::gPlatform = nullptr;
    return status;
}

#else

int main() {
    // Without a window there is no keyboard to edit with; the replay tool
    // runs the same program from a key script instead.
    std::fprintf(stderr, "vorbix: built without the SDL window backend\n");
    return 1;
}

#endif
