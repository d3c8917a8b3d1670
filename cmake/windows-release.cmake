# The Windows release: one flat folder, as a game developer wants it.
#   d3ddisplay.dll, d3ddisplay-demo.exe   beside each other, run from this folder
#   d3ddisplay-<hostkit>.dll              the hostkit libraries that build for Windows
#   lib/lib*.dll.a                        the import libraries (mingw-w64)
#   include/d3ddisplay/                   IDisplay.h, DisplayTypes.h, Image.h
#   res/                                  the font sheets and the fonts' licences
#   assets/                               the demo's pictures
#   LICENSE, README-windows.txt
# `cmake --build <dir> --target package` packs it as d3ddisplay-<version>-win32.zip
# (i686) or -win64.zip (x86_64).
install(TARGETS d3ddisplay ${D3D_HOSTKIT_TARGETS} RUNTIME DESTINATION . ARCHIVE DESTINATION lib)
install(FILES d3ddisplay/include/d3ddisplay/IDisplay.h d3ddisplay/include/d3ddisplay/DisplayTypes.h
              d3ddisplay/include/d3ddisplay/Image.h DESTINATION include/d3ddisplay)  # hostkit installs its own
install(DIRECTORY res/ DESTINATION res)
if(TARGET d3ddisplay-demo)
  install(TARGETS d3ddisplay-demo RUNTIME DESTINATION .)
  # The game scene's pictures (demo/Scene.cpp's kSceneImageFiles).
  install(FILES demo/assets/backdrop.png demo/assets/ship.png demo/assets/gem.png demo/assets/spark.png
          demo/assets/panel.png demo/assets/floor.png DESTINATION assets)
endif()
# Text files with Windows line ends, for Notepad.
configure_file(cmake/README-windows.txt ${CMAKE_BINARY_DIR}/README-windows.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/README-windows.txt ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(D3D_WINDOWS_ARCH win64)
else()
  set(D3D_WINDOWS_ARCH win32)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME d3ddisplay)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME d3ddisplay-${PROJECT_VERSION}-${D3D_WINDOWS_ARCH})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
