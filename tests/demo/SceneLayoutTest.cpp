// tests/demo/SceneLayoutTest.cpp: the game scene at each mode the demo accepts, drawn through a display that
// notes where every frame and every text goes. Each panel must lie whole on the screen, each text inside its
// panel, and no text box may leave a line for the display to break (which it would do inside a word or
// before a closing mark). Also the word wrapping the scene uses, on cases of its own.
#include <d3ddisplay/IDisplay.h>
#include <gtest/gtest.h>
#include <softdx/host.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "demo/Scene.h"
#include "demo/WordWrap.h"

namespace {

struct Box {
    SceneRect rect;
    std::string what;
};

// The display, passing every slot on, keeping what the scene drew where.
class Recorder : public IDisplay {
public:
    explicit Recorder(IDisplay* inner) : inner(inner) {}
    IDisplay* inner;
    std::vector<Box> frames, lines;  // DrawRect outlines; DrawText lines, visible part with clip's top and bottom
    struct TextBox {
        SceneRect rect;  // what shows of the box
        std::string text;
        int32_t size, spacing, used, height;  // height: the box's own
        bool markup;
    };
    std::vector<TextBox> boxes;
    SceneRect clip{};
    bool clipOn = false;

    int32_t IsWindowed() override { return inner->IsWindowed(); }
    int16_t GetScreenWidth() override { return inner->GetScreenWidth(); }
    int16_t GetScreenHeight() override { return inner->GetScreenHeight(); }
    HRESULT OpenFullScreen(HWND w, int32_t m) override { return inner->OpenFullScreen(w, m); }
    HRESULT OpenWindowed(HWND w, int32_t m) override { return inner->OpenWindowed(w, m); }
    HRESULT Reserved5() override { return inner->Reserved5(); }
    HRESULT Close() override { return inner->Close(); }
    HRESULT Reserved7() override { return inner->Reserved7(); }
    HRESULT Clear(uint32_t c) override { return inner->Clear(c); }
    HRESULT BeginScreen() override { return inner->BeginScreen(); }
    HRESULT EndScreen() override { return inner->EndScreen(); }
    int32_t CreatePicture(Image* i) override { return inner->CreatePicture(i); }
    int32_t CreateBlankPicture(int32_t w, int32_t h, ImageFormat f) override {
        return inner->CreateBlankPicture(w, h, f);
    }
    void UpdatePicture(int32_t p, int32_t a, int32_t b, Image* i) override { inner->UpdatePicture(p, a, b, i); }
    void ReleasePicture(int32_t p) override { inner->ReleasePicture(p); }
    int32_t GetPictureWidth(int32_t p) override { return inner->GetPictureWidth(p); }
    int32_t GetPictureHeight(int32_t p) override { return inner->GetPictureHeight(p); }
    void DrawPicture(int32_t x, int32_t y, int32_t p, uint32_t f, uint32_t c) override {
        inner->DrawPicture(x, y, p, f, c);
    }
    void SetDrawPivot(float x, float y) override { inner->SetDrawPivot(x, y); }
    void SetDrawScale(float x, float y) override { inner->SetDrawScale(x, y); }
    void SetDrawAngle(float d) override { inner->SetDrawAngle(d); }
    int32_t Reserved21(uint32_t a, uint32_t b, uint32_t c, uint32_t d) override {
        return inner->Reserved21(a, b, c, d);
    }
    int32_t Reserved22(uint32_t a, uint32_t b, uint32_t c, uint32_t d) override {
        return inner->Reserved22(a, b, c, d);
    }
    bool SetSmoothFilter(bool on) override { return inner->SetSmoothFilter(on); }
    void SetClipRect(int32_t x, int32_t y, int32_t w, int32_t h) override {
        clip = {x, y, w, h};
        inner->SetClipRect(x, y, w, h);
    }
    void GetClipRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h) override { inner->GetClipRect(x, y, w, h); }
    void EnableClip(bool on) override {
        clipOn = on;
        inner->EnableClip(on);
    }
    bool IsClipEnabled() override { return inner->IsClipEnabled(); }
    void Reserved28(uint32_t a) override { inner->Reserved28(a); }
    HRESULT DrawPoint(int32_t x, int32_t y, uint32_t c) override { return inner->DrawPoint(x, y, c); }
    HRESULT DrawLine(int32_t a, int32_t b, int32_t c, int32_t d, uint32_t k) override {
        return inner->DrawLine(a, b, c, d, k);
    }
    HRESULT DrawPolygon(int32_t n, FloatPoint* p, const uint32_t& c) override { return inner->DrawPolygon(n, p, c); }
    HRESULT FillPolygon(int32_t n, FloatPoint* p, uint32_t c) override { return inner->FillPolygon(n, p, c); }
    HRESULT FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c) override {
        return inner->FillRect(x, y, w, h, c);
    }
    HRESULT DrawRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c) override {
        frames.push_back({{x, y, w, h}, "frame"});
        return inner->DrawRect(x, y, w, h, c);
    }
    // Text cut at the top or bottom by the clip rectangle (the scrolling log, the chat sliding in) counts
    // for what shows; its width counts whole, as a cut at the sides would be a fault.
    SceneRect Visible(SceneRect r) const {
        if (!clipOn) return r;
        const int32_t top = std::max(r.y, clip.y), bottom = std::min(r.y + r.height, clip.y + clip.height);
        return {r.x, top, r.width, std::max(0, bottom - top)};
    }
    int32_t DrawText(int32_t x, int32_t y, const char* text, uint32_t c, int32_t size) override {
        int32_t w = 0, h = 0;
        inner->MeasureText(text, size, 0, &w, &h);
        const SceneRect shown = Visible({x, y, w, h});
        if (shown.height > 0) lines.push_back({shown, text});
        return inner->DrawText(x, y, text, c, size);
    }
    int32_t DrawTextBox(int32_t x, int32_t y, int32_t w, int32_t h, const char* text, int32_t size, int32_t spacing,
                        uint32_t c, uint32_t align) override {
        const int32_t used = inner->DrawTextBox(x, y, w, h, text, size, spacing, c, align);
        boxes.push_back({Visible({x, y, w, h}), text, size, spacing, used, h, false});
        return used;
    }
    int32_t DrawMarkedTextBox(int32_t x, int32_t y, int32_t w, int32_t h, const char* text, int32_t size,
                              int32_t spacing, uint32_t align) override {
        const int32_t used = inner->DrawMarkedTextBox(x, y, w, h, text, size, spacing, align);
        boxes.push_back({Visible({x, y, w, h}), text, size, spacing, used, h, true});
        return used;
    }
    uint32_t SetTextColor(int32_t i, uint32_t c) override { return inner->SetTextColor(i, c); }
    int32_t SetFontStyle(int32_t s) override { return inner->SetFontStyle(s); }
    void ParseMarkup(const char* t, char* p) override { inner->ParseMarkup(t, p); }
    int32_t MeasureText(const char* t, int32_t s, int32_t l, int32_t* w, int32_t* h) override {
        return inner->MeasureText(t, s, l, w, h);
    }
    int32_t WrapText(const char* t, int32_t w, int32_t s, int32_t l) override { return inner->WrapText(t, w, s, l); }
    uint32_t GetTextColor(int32_t i) override { return inner->GetTextColor(i); }
    void Reserved44(uint32_t a, uint32_t b, uint32_t c) override { inner->Reserved44(a, b, c); }
    int32_t Reserved45(uint32_t a, uint32_t b, uint32_t c, uint32_t d) override {
        return inner->Reserved45(a, b, c, d);
    }
    int32_t Reserved46(uint32_t a, uint32_t b, uint32_t c) override { return inner->Reserved46(a, b, c); }
};

bool Contains(const SceneRect& outer, const SceneRect& r) {
    return r.x >= outer.x && r.y >= outer.y && r.x + r.width <= outer.x + outer.width &&
           r.y + r.height <= outer.y + outer.height;
}

std::string Show(const SceneRect& r) {
    return std::to_string(r.x) + ", " + std::to_string(r.y) + " " + std::to_string(r.width) + " x " +
           std::to_string(r.height);
}

// ，。！？、；： in GBK: none may start a line.
bool StartsWithClosingMark(const std::string& line) {
    for (const char* mark : {"\xA3\xAC", "\xA1\xA3", "\xA3\xA1", "\xA3\xBF", "\xA1\xA2", "\xA3\xBB", "\xA3\xBA"})
        if (line.rfind(mark, 0) == 0) return true;
    return false;
}

// The lines of a text between its line feeds, markup left out.
std::vector<std::string> PlainLines(IDisplay* display, const std::string& text, bool markup) {
    std::string plain(text.size() + 1, '\0');
    if (markup) display->ParseMarkup(text.c_str(), plain.data());
    else plain = text;
    plain.resize(std::strlen(plain.c_str()));
    std::vector<std::string> lines;
    for (size_t from = 0;;) {
        const size_t to = plain.find('\n', from);
        lines.push_back(plain.substr(from, to - from));
        if (to == std::string::npos) return lines;
        from = to + 1;
    }
}

class SceneLayoutTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(SceneLayoutTest, EveryPanelIsWholeAndEveryTextStaysInItsPanelUnbroken) {
    const int32_t mode = GetParam();
    const int32_t sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}};
    const int32_t width = sizes[mode][0], height = sizes[mode][1];
    softdx::ResetPlatform();
    HWND window = softdx::CreateHostWindow(0, 0, width, height);
    IDisplay* display = CreateDisplayDXD3D();
    ASSERT_EQ(display->OpenWindowed(window, mode), 0);
    Recorder pen(display);

    // Blank pictures of the sizes and formats the scene takes: where things go does not depend on their pixels.
    const int32_t imageSizes[kSceneImageCount][2] = {{1024, 512}, {64, 32}, {32, 32}, {32, 32}, {256, 80}, {32, 32}};
    Image* images[kSceneImageCount];
    for (int i = 0; i < kSceneImageCount; ++i)
        images[i] = CreateImage(imageSizes[i][0], imageSizes[i][1], kSceneImageFiles[i].format);
    GameScene scene;
    std::string error;
    ASSERT_TRUE(scene.Create(&pen, images, error)) << error;
    for (Image*& image : images) DestroyImage(&image);

    const SceneLayout layout = LayoutScene(width, height);
    const SceneRect screen{0, 0, width, height};
    const Box panels[] = {{layout.title, "title"},  {layout.panel, "panel"}, {layout.chat, "chat"},
                          {layout.clipArea, "log"}, {layout.quest, "quest"}, {layout.sizes, "sizes"}};
    for (const Box& panel : panels) EXPECT_TRUE(Contains(screen, panel.rect)) << panel.what << " " << Show(panel.rect);
    auto panelOf = [&](const SceneRect& r) -> const Box* {
        for (const Box& panel : panels)
            if (Contains(panel.rect, r)) return &panel;
        return nullptr;
    };

    // Every eighth of the chat's cycle: each message shows at least once, sliding in and standing still.
    for (int32_t frame = 0; frame <= 400; frame += 25) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        pen.frames.clear(), pen.lines.clear(), pen.boxes.clear();
        ASSERT_EQ(pen.BeginScreen(), 0);
        scene.Draw(&pen, frame, 1.0);
        pen.EndScreen();
        for (const Box& f : pen.frames) EXPECT_TRUE(panelOf(f.rect)) << "a frame at " << Show(f.rect);
        for (const Box& line : pen.lines)
            EXPECT_TRUE(panelOf(line.rect)) << '"' << line.what << "\" at " << Show(line.rect);
        ASSERT_FALSE(pen.boxes.empty());
        for (const Recorder::TextBox& box : pen.boxes) {
            if (box.rect.height == 0) continue;  // all of it above or below the clip rectangle
            SCOPED_TRACE(box.text);
            EXPECT_TRUE(panelOf(box.rect)) << Show(box.rect);
            EXPECT_TRUE(FitsUnbroken(display, box.text.c_str(), box.rect.width, box.size, box.markup));
            EXPECT_LE(box.used - box.spacing, box.height);  // every line drawn
            for (const std::string& line : PlainLines(display, box.text, box.markup))
                EXPECT_FALSE(StartsWithClosingMark(line)) << line;
        }
    }
    scene.Release(&pen);
    display->Close();
    DestroyDisplayDXD3D(display);
}

INSTANTIATE_TEST_SUITE_P(Modes, SceneLayoutTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return "mode" + std::to_string(info.param);
                         });

TEST(WordWrap, BreaksAtSpacesAndBetweenWideCharactersButNeverBeforeAClosingMark) {
    softdx::ResetPlatform();
    HWND window = softdx::CreateHostWindow(0, 0, 640, 480);
    IDisplay* display = CreateDisplayDXD3D();
    ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    struct Case {
        const char* text;
        int32_t width;  // at 12 pixels: 6 a byte
        bool markup;
        const char* wrapped;
    };
    for (const Case& c : {
             Case{"come back to the campfire", 60, false, "come back\nto the\ncampfire"},
             Case{"unbreakablewords", 60, false, "unbreakablewords"},  // left for the display
             // 在山谷。回 : the full stop stays with 谷, the line breaks before 回.
             Case{"\xD4\xDA\xC9\xBD\xB9\xC8\xA1\xA3\xBB\xD8", 36, false, "\xD4\xDA\xC9\xBD\n\xB9\xC8\xA1\xA3\xBB\xD8"},
             // Markup takes no room and stays where it was.
             Case{"~C1red~C0 key ~F1here~F0", 42, true, "~C1red~C0 key\n~F1here~F0"},
             Case{"one\ntwo three", 48, false, "one\ntwo\nthree"},
         }) {
        SCOPED_TRACE(c.text);
        const std::string wrapped = WrapWords(display, c.text, c.width, 12, c.markup);
        EXPECT_EQ(wrapped, c.wrapped);
    }
    display->Close();
    DestroyDisplayDXD3D(display);
}

}  // namespace
