# Installation. On Linux: the module, softdx, the hostkit libraries, the public
# headers, a CMake package giving d3ddisplay::d3ddisplay, d3ddisplay::softdx and
# d3ddisplay::<hostkit library>, and a pkg-config file for each library.
# On Windows: the release folder a game developer unpacks (the DLL, its import
# library, the headers, res\, the demo, LICENSE, README-windows.txt), packed as
# d3ddisplay-<version>-win32.zip or -win64.zip by the `package` target (CPack).
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows-release.cmake)
  return()
endif()

include(CMakePackageConfigHelpers)

install(FILES d3ddisplay/include/d3ddisplay/IDisplay.h d3ddisplay/include/d3ddisplay/DisplayTypes.h
              d3ddisplay/include/d3ddisplay/Image.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/d3ddisplay)

install(FILES softdx/include/softdx/dx6.h softdx/include/softdx/host.h softdx/include/softdx/types.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/softdx)
set(D3D_INSTALLED_TARGETS d3ddisplay softdx ${D3D_HOSTKIT_TARGETS})

install(TARGETS ${D3D_INSTALLED_TARGETS} EXPORT d3ddisplayTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT d3ddisplayTargets NAMESPACE d3ddisplay::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/d3ddisplay)

set(D3D_RES_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/d3ddisplay/res)
configure_package_config_file(cmake/d3ddisplayConfig.cmake.in
  ${CMAKE_BINARY_DIR}/d3ddisplayConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/d3ddisplay
  PATH_VARS D3D_RES_INSTALL_DIR CMAKE_INSTALL_BINDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/d3ddisplayConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/d3ddisplayConfig.cmake ${CMAKE_BINARY_DIR}/d3ddisplayConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/d3ddisplay)

# The .pc files name the prefix the package is installed under (cmake --install
# --prefix, or /usr in the .deb), so every path pkg-config prints is a plain one;
# they are written at install time, when that prefix is known.
set(D3D_PC_PREFIX "@D3D_PC_PREFIX@")  # kept for the install step to fill in
set(D3D_PC_NAMES d3ddisplay)
foreach(target ${D3D_HOSTKIT_TARGETS})
  string(REPLACE "d3ddisplay_" "d3ddisplay-" name ${target})
  list(APPEND D3D_PC_NAMES ${name})
endforeach()
foreach(name ${D3D_PC_NAMES})
  configure_file(cmake/${name}.pc.in ${CMAKE_BINARY_DIR}/pkgconfig/${name}.pc.in @ONLY)
  install(CODE "
    file(READ \"${CMAKE_BINARY_DIR}/pkgconfig/${name}.pc.in\" pc)
    string(REPLACE \"@D3D_PC_PREFIX@\" \"\${CMAKE_INSTALL_PREFIX}\" pc \"\${pc}\")
    set(pcfile \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/${name}.pc\")
    message(STATUS \"Installing: \${pcfile}\")
    file(WRITE \"\${pcfile}\" \"\${pc}\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${pcfile}\")")
endforeach()

# The font sheets a host runs with, with the licences of the fonts they come
# from. The module looks for res/ under the host's working folder first, then
# here, found from the folder the library lies in (d3ddisplay/text/SheetFile.cpp).
install(DIRECTORY res/ DESTINATION ${D3D_RES_INSTALL_DIR})
file(RELATIVE_PATH D3D_SHEETS_FROM_LIBRARY ${CMAKE_INSTALL_FULL_LIBDIR} ${CMAKE_INSTALL_FULL_DATADIR}/d3ddisplay/res)
set_property(SOURCE d3ddisplay/text/SheetFile.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS "D3D_SHEETS_FROM_LIBRARY=\"${D3D_SHEETS_FROM_LIBRARY}\"")

include(${CMAKE_CURRENT_LIST_DIR}/debian-package.cmake)
