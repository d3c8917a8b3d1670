// demo/PngImage.h: reads a PNG file into a display Image of a given format, as a host loads its sprites.
#pragma once

#include <d3ddisplay/Image.h>

#include <string>

// The file as an Image in `format` (free it with DestroyImage), or null with `error` saying why.
Image* LoadPngImage(const std::string& path, ImageFormat format, std::string& error);
