// A translation unit that includes the display's header and nothing else: it must
// compile on its own and leave a host's namespace free of DirectX's names and macros.
#include <d3ddisplay/IDisplay.h>

#if defined(TRUE) || defined(FALSE) || defined(SUCCEEDED)
#error "<d3ddisplay/IDisplay.h> defines DirectX's macros in a host"
#endif
struct DWORD {};  // a redefinition if the header had declared these
struct IDirectDraw4 {};

bool HeaderOnlyCompiles() {
    return sizeof(IDisplay*) != 0 && sizeof(DWORD) == 1 && sizeof(IDirectDraw4) == 1;
}
