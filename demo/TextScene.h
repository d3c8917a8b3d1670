// demo/TextScene.h: the demo's text screen: GBK Chinese mixed with ASCII in one
// line and in wrapped, aligned boxes whose markup switches colour and font style,
// both styles (1-bit and anti-aliased sheets) and sizes from 12 to 24, and a
// clipped line that scrolls.
#pragma once

#include <d3ddisplay/IDisplay.h>

class TextScene {
public:
    // Sets the text colours the markup refers to.
    void Create(IDisplay* display) const;
    // Draws frame `frame` of `frames`; call between BeginScreen and EndScreen.
    void Draw(IDisplay* display, int frame, int frames) const;
};
