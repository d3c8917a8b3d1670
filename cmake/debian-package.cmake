# The Debian package: `cmake --build build --target package` makes
# build/d3ddisplay_<version>_<arch>.deb (CPack's DEB generator) from what `cmake --install`
# puts under /usr: the libraries, the font sheets, fontsheet and fontsheet-view, the headers,
# the CMake package and the pkg-config files. Its dependencies are the shared libraries
# its programs and libraries link, as dpkg-shlibdeps finds them (libc, libstdc++, libpng,
# SDL2, FreeType, ...), so `apt-get install ./d3ddisplay_*.deb` pulls them in.
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME d3ddisplay)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "d3ddisplay developers <d3ddisplay@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DirectX 6 display back-end for 2D hosts, on softdx")
set(CPACK_PACKAGE_DESCRIPTION "d3ddisplay draws pictures, one-colour primitives and GBK text for 2D \
hosts such as games. On Linux it runs on softdx, a software DirectDraw 4 / Direct3D 3. The package \
holds the libraries, the font sheets, the fontsheet tools, the headers and the CMake and \
pkg-config files a host builds against.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)  # the build's debug information stays in the build tree
# The package's own libraries, which its tools and hostkit libraries link, are found here
# rather than in another package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS usr/${CMAKE_INSTALL_LIBDIR})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
