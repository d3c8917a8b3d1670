// demo/win/StbImage.h: reads an image file (PNG among others) into a display Image of a given format with
// stb_image, for hosts that have no libpng: the Windows demo, and the Linux twin that checks its frames.
#pragma once

#include <d3ddisplay/Image.h>

#include <string>

// The file as an Image in `format` (free it with `destroy`), or null with `error` saying why. The image
// functions are passed in: a Windows host may have them from the DLL's import library or from GetProcAddress.
Image* LoadStbImage(const std::string& path, ImageFormat format, Image* (*create)(int32_t, int32_t, ImageFormat),
                    std::string& error);
