# `windows-zips` (in the Linux build): cross-builds the Release DLL and the demo for i686 and x86_64 with
# the mingw-w64 toolchains and packs d3ddisplay-<version>-win32.zip and -win64.zip into the build folder.
# Each architecture builds in its own tree under windows-<arch>/, whose `package` target makes its zip.
set(D3D_WINDOWS_ZIP_COMMANDS)
foreach(arch i686 x86_64)
  set(tree ${CMAKE_BINARY_DIR}/windows-${arch})
  list(APPEND D3D_WINDOWS_ZIP_COMMANDS
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${tree} -G ${CMAKE_GENERATOR} -DCMAKE_BUILD_TYPE=Release
            -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/toolchain-mingw-${arch}.cmake
    COMMAND ${CMAKE_COMMAND} --build ${tree} --target package)
endforeach()
add_custom_target(windows-zips ${D3D_WINDOWS_ZIP_COMMANDS}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/windows-i686/d3ddisplay-${PROJECT_VERSION}-win32.zip
          ${CMAKE_BINARY_DIR}/windows-x86_64/d3ddisplay-${PROJECT_VERSION}-win64.zip ${CMAKE_BINARY_DIR}
  COMMENT "d3ddisplay-${PROJECT_VERSION}-win32.zip and -win64.zip (needs g++-mingw-w64-*-win32 and libstb-dev)"
  VERBATIM USES_TERMINAL)
