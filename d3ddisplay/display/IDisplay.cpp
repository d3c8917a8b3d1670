// display/IDisplay.cpp: the bodies IDisplay carries. Defining them here anchors
// the interface's virtual table in the module and makes the DLL export them:
// a host that derives from IDisplay links to these.
#include <d3ddisplay/IDisplay.h>

IDisplay::IDisplay() = default;
IDisplay::IDisplay(const IDisplay&) {}
IDisplay& IDisplay::operator=(const IDisplay&) {
    return *this;
}

HRESULT IDisplay::BeginScreen() {
    return 0;
}
