// tests/soak/Soak.cpp: a host that runs for a long time. Frame after frame it
// draws random pictures (made, refilled and released as it goes), primitives and
// marked-up text, replacing and refilling pictures in mid-frame too; every 1,000
// frames the surfaces are lost, every 10,000 the display is closed and opened
// again. It fails when a frame call fails, when the resident memory grows after
// the warm-up (beyond 2 MB over the baseline at any time, or by half a megabyte
// from the first quarter of the run to the last, on average), or when softdx holds
// more objects after a close than before the first open.
//
//   soak [--frames N] [--seed N] [--lose-every N] [--reopen-every N] [--warm-up N]
#include <d3ddisplay/IDisplay.h>
#include <softdx/host.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct Options {
    long frames = 10000;
    unsigned seed = 1;
    long loseEvery = 1000;
    long reopenEvery = 10000;
    long warmUp = 2000;  // frames before the resident memory is taken as the baseline
};

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: soak [--frames N] [--seed N] [--lose-every N] [--reopen-every N] [--warm-up N]\n"
                 "Draws N random frames (default 10000) through the display on softdx, losing the\n"
                 "surfaces every 1000 frames and reopening every 10000, and checks that resident\n"
                 "memory stays flat after the warm-up (2000 frames) and that no object is left over.\n");
}

// Reads "--name value" pairs; returns false (after saying why) on a bad one.
bool ParseOptions(int argc, char** argv, Options& options, bool& help) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help") {
            help = true;
            return true;
        }
        long* target = name == "--frames"         ? &options.frames
                       : name == "--lose-every"   ? &options.loseEvery
                       : name == "--reopen-every" ? &options.reopenEvery
                       : name == "--warm-up"      ? &options.warmUp
                                                  : nullptr;
        if (!target && name != "--seed") {
            std::fprintf(stderr, "soak: unknown option '%s'\n", name.c_str());
            return false;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "soak: option '%s' needs a value\n", name.c_str());
            return false;
        }
        char* end = nullptr;
        const long value = std::strtol(argv[++i], &end, 10);
        if (*argv[i] == '\0' || *end != '\0' || value < (target == &options.warmUp ? 0 : 1)) {
            std::fprintf(stderr, "soak: bad value '%s' for '%s'\n", argv[i], name.c_str());
            return false;
        }
        if (target) *target = value;
        else options.seed = unsigned(value);
    }
    return true;
}

// The resident memory, once the allocator has given back the free pages it keeps
// (the pictures come and go in many sizes; what stays resident without this is
// the allocator's high-water mark, not what the program holds).
double ResidentMegabytes() {
    malloc_trim(0);
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

class Soak {
public:
    static constexpr int kPictures = 12;

    explicit Soak(const Options& options) : options_(options), random_(options.seed) {}

    int Run();

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool Chance(int oneIn) { return Pick(1, oneIn) == 1; }
    uint32_t Color() { return uint32_t(random_()); }

    bool Open();
    bool Close();
    Image* RandomImage(int width, int height, ImageFormat format);
    int NewPicture(size_t place);
    void ChangePictures();
    void DrawPictures();
    void DrawPrimitives();
    void DrawTexts();
    std::string RandomText(bool markup);
    bool Frame(long frame);

    Options options_;
    std::mt19937 random_;
    HWND window_ = nullptr;
    IDisplay* display_ = nullptr;
    std::vector<int> pictures_;
    std::vector<uint16_t> repertoire_;  // the GBK codes texts are made of
    std::vector<std::string> texts_;    // texts drawn again and again
    int failures_ = 0;
};

bool Soak::Open() {
    if (display_->OpenWindowed(window_, 0) != 0) {
        std::fprintf(stderr, "soak: the display does not open\n");
        return false;
    }
    return true;
}

bool Soak::Close() {
    pictures_.clear();  // Close releases them
    return display_->Close() == 0;
}

Image* Soak::RandomImage(int width, int height, ImageFormat format) {
    Image* image = CreateImage(width, height, format);
    if (!image) return nullptr;
    uint32_t state = uint32_t(random_());
    uint8_t* pixels = image->pixels();
    const size_t bytes = size_t(image->pitch) * size_t(image->height);
    for (size_t i = 0; i < bytes; i += 4) {
        state = state * 1664525u + 1013904223u;
        std::memcpy(pixels + i, &state, std::min<size_t>(4, bytes - i));
    }
    return image;
}

// Twelve pictures live at any time. Now and then one goes and another of a
// random size takes its place, from an image or blank, and one is refilled from
// a random image. Each place keeps a range of sizes whose tiles have the same
// surfaces (the first: two 512 x 512 tiles; the others one 256 x 128 tile) and
// one format, so that the memory the pictures hold stays the same and growth
// means a leak; now and then an odd format code makes a picture with no tiles.
int Soak::NewPicture(size_t place) {
    const bool large = place == 0;
    const int width = large ? Pick(769, 1024) : Pick(129, 256), height = large ? Pick(257, 512) : Pick(65, 128);
    const ImageFormat format = Chance(20) ? 7 : ImageFormat(place % 3);
    if (Chance(3)) return display_->CreateBlankPicture(width, height, format);
    Image* image = RandomImage(width, height, format);
    const int handle = display_->CreatePicture(image);
    DestroyImage(&image);
    return handle;
}

void Soak::ChangePictures() {
    if (pictures_.empty())
        for (size_t place = 0; place < kPictures; ++place) pictures_.push_back(NewPicture(place));
    if (Chance(20)) {
        const size_t place = size_t(Pick(0, kPictures - 1));
        display_->ReleasePicture(pictures_[place]);
        pictures_[place] = NewPicture(place);
    }
    if (Chance(25)) {
        const size_t place = size_t(Pick(0, kPictures - 1));
        Image* image = RandomImage(Pick(1, 300), Pick(1, 300), ImageFormat(place % 3));
        display_->UpdatePicture(pictures_[place], 0, 0, image);
        DestroyImage(&image);
    }
}

void Soak::DrawPictures() {
    constexpr uint32_t kFlags[] = {
        0, DRAW_ADDITIVE, DRAW_OPAQUE, DRAW_SCALE, DRAW_ROTATE, DRAW_SCALE | DRAW_ROTATE, DRAW_ADDITIVE | DRAW_ROTATE};
    display_->EnableClip(Chance(4));
    display_->SetClipRect(Pick(-50, 300), Pick(-50, 300), Pick(0, 500), Pick(0, 400));
    display_->SetSmoothFilter(Chance(2));
    for (int i = 0; i < 3; ++i) {
        const int handle = pictures_[size_t(Pick(0, kPictures - 1))];
        display_->SetDrawPivot(float(Pick(-20, 100)), float(Pick(-20, 100)));
        display_->SetDrawScale(float(Pick(-20, 30)) / 10.0f, float(Pick(-20, 30)) / 10.0f);
        display_->SetDrawAngle(float(Pick(-720, 720)));
        display_->DrawPicture(Pick(-200, 700), Pick(-200, 560), handle, kFlags[Pick(0, 6)], Color());
    }
}

void Soak::DrawPrimitives() {
    for (int i = 0; i < 4; ++i) {
        const int x = Pick(-100, 700), y = Pick(-100, 560);
        switch (Pick(0, 5)) {
        case 0: display_->DrawPoint(x, y, Color()); break;
        case 1: display_->DrawLine(x, y, Pick(-100, 700), Pick(-100, 560), Color()); break;
        case 2: display_->FillRect(x, y, Pick(-50, 200), Pick(-50, 200), Color()); break;
        case 3: display_->DrawRect(x, y, Pick(-50, 200), Pick(-50, 200), Color()); break;
        default: {
            FloatPoint points[10];
            const int count = Pick(1, 9);
            for (int p = 0; p < count; ++p)
                points[p] = FloatPoint{float(x + Pick(-80, 80)) + 0.5f, float(y + Pick(-80, 80)) + 0.25f};
            const uint32_t color = Color();
            if (Chance(2)) display_->DrawPolygon(count, points, color);
            else display_->FillPolygon(count, points, color);
        }
        }
    }
}

// GBK text from the repertoire with ASCII between, and with markup colour and
// style switches, escaped tildes and line feeds when asked.
std::string Soak::RandomText(bool markup) {
    std::string text;
    const int length = Pick(1, 40);
    for (int i = 0; i < length; ++i) {
        const int kind = Pick(0, 9);
        if (kind < 5) {
            const uint16_t code = repertoire_[size_t(Pick(0, int(repertoire_.size()) - 1))];
            text += char(code >> 8);
            text += char(code & 0xFF);
        } else if (kind < 8 || !markup) {
            text += char(Pick(0x20, 0x7E) == '~' ? 'x' : Pick(0x20, 0x7E));
        } else {
            constexpr const char* kMarkup[] = {"~C3", "~C0", "~C9", "~F1", "~F0", "~~", "\n"};
            text += kMarkup[Pick(0, 6)];
        }
    }
    return text;
}

void Soak::DrawTexts() {
    constexpr int kSizes[] = {10, 12, 13, 14, 15, 16, 20, 24};
    const std::string fresh = RandomText(true);
    const std::string& text = Chance(3) ? fresh : texts_[size_t(Pick(0, int(texts_.size()) - 1))];
    const int size = kSizes[Pick(0, 7)];
    display_->SetTextColor(Pick(0, 9), Color());
    display_->DrawMarkedTextBox(Pick(-50, 400), Pick(-50, 400), Pick(20, 400), Pick(20, 300), text.c_str(), size,
                                Pick(0, 6), uint32_t(Pick(0, 15)));
    const std::string plain = RandomText(false);
    display_->DrawText(Pick(-50, 500), Pick(-20, 470), plain.c_str(), Color(), kSizes[Pick(0, 7)]);
    if (Chance(4)) display_->SetFontStyle(Pick(0, 1));
}

bool Soak::Frame(long frame) {
    ChangePictures();
    bool ok = display_->Clear(Color() | 0xFF000000u) == 0;
    if (display_->BeginScreen() == 0) {
        DrawPictures();
        // Pictures replaced and refilled mid-frame, while the draws before may still
        // wait on the drawing threads.
        ChangePictures();
        DrawPictures();
        DrawPrimitives();
        DrawTexts();
        ok = display_->EndScreen() == 0 && ok;
    } else {
        ok = false;
    }
    if (!ok && ++failures_ <= 5) std::fprintf(stderr, "soak: frame %ld failed\n", frame);
    return ok;
}

int Soak::Run() {
    softdx::ResetPlatform();
    window_ = softdx::CreateHostWindow(0, 0, 640, 480);
    const int liveAtStart = softdx::LiveObjectCount();
    display_ = CreateDisplayDXD3D();
    if (!display_ || !Open()) return 1;

    // A repertoire larger than the glyph atlases, so that cells are evicted and
    // reused, but small enough that every glyph is met within the warm-up.
    for (int i = 0; i < 2400; ++i) repertoire_.push_back(uint16_t(Pick(0xB0, 0xD7) << 8 | Pick(0xA1, 0xFE)));
    for (int i = 0; i < 8; ++i) texts_.push_back(RandomText(true));

    const auto start = std::chrono::steady_clock::now();
    double baseline = 0, peak = 0;
    std::vector<double> samples;  // resident memory every 500 frames after the warm-up
    bool leftOver = false;
    for (long frame = 1; frame <= options_.frames; ++frame) {
        Frame(frame);
        if (frame % 10000 == 0) std::printf("soak: frame %ld, resident %.1f MB\n", frame, ResidentMegabytes());
        if (frame % options_.loseEvery == 0) softdx::LoseSurfaces();
        if (frame % options_.reopenEvery == 0) {
            const bool closed = Close();
            if (!closed || softdx::LiveObjectCount() != liveAtStart) {
                std::fprintf(stderr, "soak: after the close at frame %ld: result %s, %d objects (%d at the start)\n",
                             frame, closed ? "0" : "a failure", softdx::LiveObjectCount(), liveAtStart);
                leftOver = true;
            }
            if (!Open()) return 1;
        }
        if (frame == options_.warmUp) baseline = ResidentMegabytes();
        if (frame > options_.warmUp && frame % 100 == 0) {
            const double resident = ResidentMegabytes();
            peak = std::max(peak, resident);
            if (frame % 500 == 0) samples.push_back(resident);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool closed = Close();
    DestroyDisplayDXD3D(display_);
    const int liveAtEnd = softdx::LiveObjectCount();

    // The trend: the mean of the first quarter of the samples against the last. A
    // pool or cache that fills levels off, and its quarters agree; a leak does not.
    const size_t quarter = samples.size() / 4;
    double first = 0, last = 0;
    for (size_t i = 0; i < quarter; ++i)
        first += samples[i] / double(quarter), last += samples[samples.size() - 1 - i] / double(quarter);
    std::printf(
        "soak: %ld frames in %.1f s (%.0f a second), %d failed; resident %.1f MB after %ld frames, at most "
        "%.1f MB after, %.2f MB on average in the first quarter and %.2f MB in the last; %d objects at the end "
        "(%d at the start)\n",
        options_.frames, seconds, double(options_.frames) / seconds, failures_, baseline, options_.warmUp, peak, first,
        last, liveAtEnd, liveAtStart);
    // Flat means within 2 MB of the baseline: the module's and softdx's buffers
    // grow to the largest image and text they have met, and stay there. Under
    // AddressSanitizer freed memory is held back on purpose, so it is not judged.
#if defined(__SANITIZE_ADDRESS__)
    const bool judged = false;
#else
    const bool judged = true;
#endif
    const bool grew =
        judged && options_.frames > options_.warmUp && (peak > baseline + 2.0 || (quarter > 0 && last > first + 0.5));
    if (grew) std::fprintf(stderr, "soak: resident memory grew after the warm-up\n");
    if (!closed) std::fprintf(stderr, "soak: the last Close failed\n");
    if (liveAtEnd != liveAtStart) std::fprintf(stderr, "soak: objects left over at the end\n");
    return failures_ || grew || !closed || leftOver || liveAtEnd != liveAtStart ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    bool help = false;
    if (!ParseOptions(argc, argv, options, help)) {
        Usage(stderr);
        return 2;
    }
    if (help) {
        Usage(stdout);
        return 0;
    }
    return Soak(options).Run();
}
