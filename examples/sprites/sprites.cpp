// sprites: one picture drawn the ways DrawPicture can draw it: as it is, tinted, half
// transparent, turned about its centre, scaled, mirrored (by a negative scale, and as
// a second picture made with MirrorImage) and added onto what lies below (a glow).
// Writes sprites.png.
//   sprites [SPRITE.png]   draws SPRITE.png instead of the built-in arrow
#include <d3ddisplay/IDisplay.h>
#include <d3ddisplay/ImageFile.h>
#include <softdx/host.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A white arrow pointing right on a transparent 32 x 32 image.
Image* MakeArrow() {
    Image* image = CreateImage(32, 32, IMAGE_ARGB8888);
    auto* pixels = reinterpret_cast<uint32_t*>(image->pixels());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            bool shaft = x < 20 && y >= 12 && y < 20;
            bool head = x >= 16 && std::abs(2 * y - 31) < 2 * (32 - x);
            pixels[y * 32 + x] = shaft || head ? 0xFFFFFFFF : 0x00000000;
        }
    return image;
}

// A white disc whose alpha falls from the centre outwards, for additive glows.
Image* MakeGlow() {
    Image* image = CreateImage(32, 32, IMAGE_ARGB8888);
    auto* pixels = reinterpret_cast<uint32_t*>(image->pixels());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            int d2 = (2 * x - 31) * (2 * x - 31) + (2 * y - 31) * (2 * y - 31);  // 4 x distance squared
            int alpha = d2 >= 1024 ? 0 : 255 - d2 * 255 / 1024;
            pixels[y * 32 + x] = uint32_t(alpha) << 24 | 0x00FFFFFF;
        }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    softdx::ResetPlatform();
    HWND window = softdx::CreateHostWindow(0, 0, 480, 120);
    IDisplay* display = CreateDisplayDXD3D();
    HRESULT result = display->OpenWindowed(window, 480);  // mode 480: 480 x 480; drawing beyond row 120 is not shown
    if (result != 0) return std::fprintf(stderr, "sprites: cannot open: %s\n", D3DResultName(result)), 1;

    Image* sprite = argc > 1 ? LoadImagePng(argv[1], IMAGE_ARGB8888) : MakeArrow();
    if (!sprite) return std::fprintf(stderr, "sprites: %s\n", ImageFileError()), 1;
    const int32_t arrow = display->CreatePicture(sprite);
    MirrorImage(sprite, MIRROR_HORIZONTAL);  // the same sprite facing the other way
    const int32_t mirrored = display->CreatePicture(sprite);
    DestroyImage(&sprite);
    Image* glowImage = MakeGlow();
    const int32_t glow = display->CreatePicture(glowImage);
    DestroyImage(&glowImage);
    const float w = float(display->GetPictureWidth(arrow)), h = float(display->GetPictureHeight(arrow));

    display->Clear(0xFF202830);
    if (display->BeginScreen() == 0) {
        display->DrawPicture(20, 20, arrow, 0, 0xFFFFFFFF);             // as it is: flags 0, colour white
        display->DrawPicture(70, 20, arrow, 0, 0xFFFF4000);             // tinted: the texels times the colour
        display->DrawPicture(120, 20, arrow, 0, 0x80FFFFFF);            // half transparent: alpha times 0x80 / 0xFF
        display->SetDrawPivot(w / 2, h / 2);                            // turn about the centre ...
        display->SetDrawAngle(90);                                      // ... a quarter turn clockwise
        display->DrawPicture(186, 36, arrow, DRAW_ROTATE, 0xFFFFFFFF);  // (x, y) is where the pivot lands
        display->SetDrawPivot(0, 0);
        display->SetDrawScale(2, 2);
        display->DrawPicture(220, 20, arrow, DRAW_SCALE, 0xFFFFFFFF);  // twice the size
        display->SetDrawPivot(w / 2, 0);
        display->SetDrawScale(-1, 1);  // mirrored about the pivot, ...
        display->DrawPicture(316, 70, arrow, DRAW_SCALE, 0xFFFFFFFF);
        display->SetDrawPivot(0, 0);
        display->SetDrawScale(1, 1);
        display->DrawPicture(300, 20, mirrored, 0, 0xFFFFFFFF);  // ... like the mirrored copy
        for (int i = 0; i < 3; ++i)                              // glows add up where they overlap
            display->DrawPicture(350 + 16 * i, 20, glow, DRAW_ADDITIVE, 0xFF40A0FF);
        display->DrawPicture(350, 60, arrow, DRAW_OPAQUE, 0xFFFFFFFF);  // opaque: the transparent texels too
        display->EndScreen();
    }

    softdx::Frame frame = softdx::CaptureWindow(window);
    softdx::SavePng(frame, "sprites.png");
    display->Close();
    DestroyDisplayDXD3D(display);
    if (argc > 1) return std::puts("sprites: wrote sprites.png"), 0;

    // The built-in arrow's shaft, pixel (8, 14), wherever each draw put it.
    struct Probe {
        int x, y;
        uint32_t expected;
        const char* what;
    } probes[] = {{28, 34, 0xFFFFFFFF, "plain"},         {78, 34, 0xFFFF4000, "tinted"},
                  {128, 34, 0xFF909498, "half"},         {187, 28, 0xFFFFFFFF, "turned"},
                  {236, 48, 0xFFFFFFFF, "scaled"},       {323, 34, 0xFFFFFFFF, "mirrored"},
                  {323, 84, 0xFFFFFFFF, "scaled by -1"}, {351, 61, 0xFF000000, "opaque"}};
    int wrong = 0;
    for (const Probe& p : probes)
        if (frame.at(p.x, p.y) != p.expected)
            ++wrong, std::fprintf(stderr, "sprites: %s at (%d, %d) is %08X, not %08X\n", p.what, p.x, p.y,
                                  frame.at(p.x, p.y), p.expected);
    std::printf("sprites: wrote sprites.png%s\n", wrong ? " with unexpected pixels" : "");
    return wrong ? 1 : 0;
}
