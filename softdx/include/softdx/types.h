// softdx/types.h: the two platform types a host's headers name, the window handle and
// the result code, without the rest of DirectX (no interfaces, no TRUE/FALSE macros).
// <d3ddisplay/IDisplay.h> includes this; softdx/dx6.h includes it too, so both agree.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#error "softdx/types.h is the stand-in for platforms without DirectX; on Windows use <windows.h>"
#endif

typedef int32_t HRESULT;  // 0 success, negative failure; D3DResultName names one

struct HWND__;
typedef HWND__* HWND;  // a window: on softdx, one made by softdx::CreateHostWindow
