# Installation and the CMake / pkg-config packages (filled in below).
