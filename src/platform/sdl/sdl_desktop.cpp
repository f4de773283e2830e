// What the window shares with the desktop: the clipboard and the title.
#include <SDL.h>
#include <SDL_syswm.h>

#ifdef VORBIX_HAVE_X11
#include <X11/Xlib.h>
#endif

#include "platform/sdl/sdl_platform.h"

namespace vorbix {

void SdlPlatform::setClipboardText(const char* text) {
    // Without a clipboard (no window system to keep it) the copy stays ours.
    if (SDL_SetClipboardText(text) != 0) {
        Platform::setClipboardText(text);
    }
}

std::string SdlPlatform::clipboardText() {
    if (SDL_HasClipboardText() != SDL_TRUE) {
        return Platform::clipboardText();
    }
    char* text = SDL_GetClipboardText();
    std::string copy = text != nullptr ? text : "";
    SDL_free(text);
    return copy;
}

bool SdlPlatform::clipboardHeldUnread() {
    if (SDL_HasClipboardText() == SDL_TRUE) {
        return false;
    }
#ifdef VORBIX_HAVE_X11
    // SDL fetches a selection in one piece only, so a text over about 1 MB
    // reads as none; the selection's owner still tells that one is there.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window_ == nullptr || SDL_GetWindowWMInfo(window_, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    Display* display = info.info.x11.display;
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    return XGetSelectionOwner(display, clipboard) != None;
#else
    return false;
#endif
}

void SdlPlatform::setTitle(const char* title) {
    Platform::setTitle(title);
    if (window_ != nullptr) {
        SDL_SetWindowTitle(window_, title);
    }
}

}  // namespace vorbix
