// demo/PngImage.h: reads a PNG file into a 32-bit display Image, as a host
// loads its sprites.
#pragma once

#include <d3ddisplay/Image.h>

#include <string>

// The file as an ARGB8888 Image (free it with DestroyImage), or null.
Image* LoadPngImage(const std::string& path);
