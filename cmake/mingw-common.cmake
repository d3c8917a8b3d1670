# The part of the mingw-w64 cross toolchains that does not depend on the target:
# a toolchain file sets CMAKE_SYSTEM_PROCESSOR and D3D_MINGW_TRIPLE, then includes
# this. It builds against mingw-w64's DirectX 6 headers and import libraries
# (ddraw, dxguid). libgcc and libstdc++ are linked statically so that
# d3ddisplay.dll and its hosts need no compiler runtime DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)

# The win32 thread model first: the posix one pulls in winpthreads, which imports
# GetTickCount64, so the DLL would not load before Vista. The module starts no
# threads and needs nothing of it.
find_program(CMAKE_C_COMPILER NAMES ${D3D_MINGW_TRIPLE}-gcc-win32 ${D3D_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${D3D_MINGW_TRIPLE}-g++-win32 ${D3D_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${D3D_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${D3D_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
# A Release build is what ships: stripped of symbols (the exports stay).
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_SHARED_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_MODULE_LINKER_FLAGS_RELEASE_INIT "-s")
