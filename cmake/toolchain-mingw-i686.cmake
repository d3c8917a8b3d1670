# Cross-compiles for Windows (i686) with mingw-w64; the rest is in mingw-common.cmake.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(D3D_MINGW_TRIPLE i686-w64-mingw32)
# SSE2 maths in place of x87: rotated and scaled vertices then round as on x86_64,
# so both DLLs give the same frames. Every x86 CPU since about 2003 has SSE2, and Windows
# since 8 requires it. (With SSE on, mingw's gcc realigns the stack where a
# caller may have left it at 4 bytes.)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
