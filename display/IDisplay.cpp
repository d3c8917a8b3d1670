// display/IDisplay.cpp: the one body IDisplay carries. Defining it here also
// anchors the interface's virtual table in the module, which exports it.
#include <d3ddisplay/IDisplay.h>

HRESULT IDisplay::BeginScreen() { return 0; }
