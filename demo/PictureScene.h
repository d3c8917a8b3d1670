// demo/PictureScene.h: the demo's pictures and primitives: sprites from PNG
// files and generated images in all three pixel formats, drawn with every draw
// flag, tints, a clip rectangle, and the one-colour primitives around them.
#pragma once

#include <d3ddisplay/IDisplay.h>

#include <cstdint>
#include <string>
#include <vector>

class PictureScene {
public:
    // Makes the pictures; the PNG files are read from `assets`. False when a
    // file is missing (the scene then draws what it could make).
    bool Create(IDisplay* display, const std::string& assets);
    // Draws frame `frame` of `frames`; call between BeginScreen and EndScreen.
    void Draw(IDisplay* display, int frame, int frames) const;
    void Release(IDisplay* display);

private:
    int32_t ball = 0, arrow = 0, tiles = 0;  // from PNG files
    int32_t banner = 0;                      // 1000 x 120, two tiles
    int32_t glass4444 = 0, badge1555 = 0;    // 16-bit pictures
};
