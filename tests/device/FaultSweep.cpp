// Every platform call that an open (windowed and full screen), a restore, a
// frame, picture and texture creation and glyph uploads make, refused in turn.
// The calls come from the trace of a clean run, so a call added to any of them is
// swept without a new row. After each refusal: the slot that made the call
// returns what it must (a picture that could not be made whole is handle 0 with
// nothing left behind), every texture lock is followed by an unlock, the display
// draws on (after a Close and a new open where the open failed) exactly the frame
// the clean run drew, and Close gives back every object.
#include "DeviceFixture.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <string_view>

#include "device/DeviceState.h"
#include "image/HandleTable.h"
#include "render/Picture.h"

namespace {

constexpr HRESULT kRefused = DDERR_OUTOFMEMORY;
constexpr uint32_t kClearColor = 0xFF203040;

enum class Phase { Open, Restore, Frame, Pictures, Glyphs };

struct Sweep {
    const char* name;
    Phase phase;
    bool windowed;
    bool hardwareDevice = true;  // false: the adapter makes only the software device
};

// One refused call: the nth call of a method since the phase began, and the
// slot that made it.
struct PlannedFault {
    softdx::TraceCall call;
    int nth;
    std::string slot;
};

bool IsTexture(const softdx::TraceCall& call) {
    return call.object == "texture" ||
           (call.method == "IDirectDraw4::CreateSurface" && (DWORD(call.arg("ddsCaps.dwCaps")) & DDSCAPS_TEXTURE));
}

// Tries that have a fallback: the hardware device (then the software one) and
// the windowed back buffer in video memory (then in system memory).
bool HasFallback(const softdx::TraceCall& call) {
    return (call.method == "IDirect3D3::CreateDevice" && call.arg("hal") == 1) ||
           (call.method == "IDirectDraw4::CreateSurface" &&
            (DWORD(call.arg("ddsCaps.dwCaps")) & DDSCAPS_VIDEOMEMORY) != 0);
}

bool IsWindowFunction(const std::string& method) {
    return method == "GetClientRect" || method == "ClientToScreen";
}

// What the platform answers when it refuses: window functions return FALSE.
HRESULT Refusal(const softdx::TraceCall& call) {
    return IsWindowFunction(call.method) ? FALSE : kRefused;
}

// Slots that create a picture: their result is a handle, not an HRESULT.
bool IsCreating(const std::string& slot) {
    return slot.starts_with("Create");
}

// What the slot that made the refused call returns; `clean` is what it returned
// in the clean run.
HRESULT ExpectedResult(const std::string& slot, const softdx::TraceCall& call, HRESULT clean) {
    if (slot == "Open") {
        if (IsTexture(call) || HasFallback(call)) return 0;  // the fonts change no result
        if (call.method == "IDirect3DDevice3::EnumTextureFormats" || IsWindowFunction(call.method)) return E_FAIL;
        return kRefused;
    }
    // A lost-surface question answered otherwise is no loss; every other refusal
    // in the restore or of the scene is E_FAIL.
    if (slot == "BeginScreen") return call.method == "IDirectDrawSurface4::IsLost" || HasFallback(call) ? 0 : E_FAIL;
    if (slot == "Clear") return call.method == "IDirect3DViewport3::Clear2" ? kRefused : 0;
    if (slot == "FillRect") return call.method == "IDirect3DDevice3::DrawPrimitive" ? kRefused : 0;
    if (IsCreating(slot)) return 0;        // no handle: a picture is made whole or not at all
    if (slot == "DrawText") return clean;  // the pen's advance; a glyph that did not come is still laid out
    return 0;                              // EndScreen passes no present's result on; pictures return nothing
}

// Pixels that vary with x and y in each format's own layout, opaque, so a tile in
// the wrong place, of the wrong picture or left unfilled shows.
Image* PatternImage(int32_t width, int32_t height, ImageFormat format, uint32_t seed) {
    Image* image = CreateImage(width, height, format);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image->pixels() + y * image->pitch;
        for (int x = 0; x < width; ++x) {
            const uint32_t v = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u) ^ (seed * 0x9E3779B9u);
            if (format == IMAGE_ARGB8888) {
                reinterpret_cast<uint32_t*>(row)[x] = 0xFF000000u | (v >> 8);
            } else {
                const uint16_t alpha = format == IMAGE_ARGB1555 ? 0x8000 : 0xF000;
                reinterpret_cast<uint16_t*>(row)[x] = uint16_t(alpha | ((v >> 16) & ~alpha));
            }
        }
    }
    return image;
}

// A picture whose alpha runs from 0 to 0xF8 across it: blended wrong, or drawn
// opaque, it shows.
int32_t RampPicture(IDisplay* display) {
    Image* image = CreateImage(32, 16, IMAGE_ARGB8888);
    for (int y = 0; y < 16; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image->pixels() + y * image->pitch);
        for (int x = 0; x < 32; ++x) row[x] = (uint32_t(x * 8) << 24) | 0x00E0A010u | uint32_t(y * 16);
    }
    const int32_t picture = display->CreatePicture(image);
    DestroyImage(&image);
    return picture;
}

// The pictures of the picture phase: one per image format (the 32-bit one of two
// tiles), a blank one, and one made before the phase that the phase updates (two
// tiles).
// Each has its own place in the frame; the updated one's tiles meet at x = 10 + 512.
struct PhasePicture {
    const char* slot;
    ImageFormat format;
    int32_t width, height, x, y;
};
constexpr PhasePicture kMade[] = {
    {"CreatePicture1555", IMAGE_ARGB1555, 24, 16, 10, 10},
    {"CreatePicture4444", IMAGE_ARGB4444, 24, 16, 40, 10},
    {"CreatePicture8888", IMAGE_ARGB8888, 600, 20, 10, 100},
    {"CreateBlankPicture", IMAGE_ARGB8888, 40, 16, 100, 10},
};
constexpr PhasePicture kUpdated{"UpdatePicture", IMAGE_ARGB8888, 600, 16, 10, 140};
// The pixels one tile of a picture wider than a texture draws: two fewer than
// the texture holds, which keeps a pixel of each neighbour.
constexpr int32_t kTileStep = int32_t(kMaxTextureSide) - 2;

// New glyphs in both cached sizes: GBK characters and letters.
constexpr const char kTextFirst[] = "\xD6\xD0\xCE\xC4";
constexpr const char kTextSmall[] =
    "\xD6\xD0\xCE\xC4"
    "AB";
constexpr const char kTextLast[] = "AB";

int TableCount(size_t slots, const std::function<bool(size_t)>& used) {
    int count = 0;
    for (size_t i = 1; i < slots; ++i) count += used(i);
    return count;
}

// Objects the module holds: the platform's, textures and pictures.
struct Holdings {
    int live = 0, textures = 0, pictures = 0;
    bool operator==(const Holdings&) const = default;
};

Holdings Held() {
    return {softdx::LiveObjectCount(),
            TableCount(TextureTable.SlotCount(), [](size_t i) { return TextureTable.SlotAt(i).object != nullptr; }),
            TableCount(RenderRecord.pictures.SlotCount(),
                       [](size_t i) { return RenderRecord.pictures.SlotAt(i).object != nullptr; })};
}

// A rectangle of the frame that may show the frame of a run without the phase
// instead of the clean run's next frame.
struct Allowance {
    int32_t x, y, width, height;
};

class FaultSweep : public DeviceTest, public ::testing::WithParamInterface<Sweep> {
protected:
    HRESULT Open() {
        return GetParam().windowed ? display->OpenWindowed(window, 0) : display->OpenFullScreen(window, 0);
    }

    softdx::Frame Capture() { return GetParam().windowed ? softdx::CaptureWindow(window) : softdx::CaptureScreen(); }

    // Runs a slot, noting where its calls begin in the trace and what the module
    // held before and after it.
    HRESULT Slot(const char* name, const std::function<HRESULT()>& call) {
        slotStarts.emplace_back(softdx::Trace().size(), name);
        const Holdings before = Held();
        HRESULT result = call();
        results[name] = result;
        keptByFailure[name] = IsCreating(name) && result == 0 && Held() != before;
        return result;
    }

    // One frame: the picture blended and added, a half-transparent rectangle
    // across both, and what the phase made. BeginScreen first, so that a frame
    // after a failed restore clears the new back buffer. Text goes before and
    // after the rest, so that a frame's first glyphs meet the states and the
    // binding its last ones left.
    void DrawFrame(bool withPhase = true) {
        const bool text = withPhase && GetParam().phase == Phase::Glyphs;
        Slot("BeginScreen", [&] { return display->BeginScreen(); });
        Slot("Clear", [&] { return display->Clear(kClearColor); });
        if (text) Slot("DrawText", [&] { return display->DrawText(20, 200, kTextFirst, 0xFFFFFFFF, 16); });
        Slot("DrawPicture", [&] { return display->DrawPicture(40, 30, picture, 0, 0xFFFFFFFF), 0; });
        Slot("DrawPicture", [&] { return display->DrawPicture(60, 36, picture, DRAW_ADDITIVE, 0xC0FFFFFF), 0; });
        Slot("FillRect", [&] { return display->FillRect(50, 40, 40, 20, 0x80FF0000); });
        if (text) {
            Slot("DrawText", [&] { return display->DrawText(20, 230, kTextSmall, 0xFFFFE080, 12); });
            Slot("DrawText", [&] { return display->DrawText(80, 200, kTextLast, 0xFFFFFFFF, 16); });
        }
        if (withPhase && GetParam().phase == Phase::Pictures) {
            for (size_t i = 0; i < std::size(kMade); ++i)
                display->DrawPicture(kMade[i].x, kMade[i].y, made[i], 0, 0xFFFFFFFF);
            display->DrawPicture(kUpdated.x, kUpdated.y, updated, 0, 0xFFFFFFFF);
        }
        Slot("EndScreen", [&] { return display->EndScreen(); });
    }

    // A machine made ready for the phase: for all but an open, open with the
    // picture and one frame drawn (a restore's also with its surfaces lost; the
    // picture phase's with the picture it will update).
    void Prepare() {
        softdx::Adapter adapter = softdx::DefaultAdapter();
        adapter.hardwareDevice = GetParam().hardwareDevice;
        Boot({}, &adapter);
        picture = updated = 0;
        std::fill(std::begin(made), std::end(made), 0);
        if (GetParam().phase == Phase::Open) return;
        ASSERT_EQ(Open(), 0);
        picture = RampPicture(display);
        ASSERT_NE(picture, 0);
        if (GetParam().phase == Phase::Pictures) {
            Image* image = PatternImage(kUpdated.width, kUpdated.height, kUpdated.format, 1);
            updated = display->CreatePicture(image);
            DestroyImage(&image);
            ASSERT_NE(updated, 0);
        }
        DrawFrame(false);
        if (GetParam().phase == Phase::Restore) softdx::LoseSurfaces();
    }

    // The phase; everything traced before the returned index belongs to it.
    size_t RunPhase() {
        slotStarts.clear();
        results.clear();
        switch (GetParam().phase) {
        case Phase::Open: Slot("Open", [&] { return Open(); }); break;
        case Phase::Restore: Slot("BeginScreen", [&] { return display->BeginScreen(); }); break;
        case Phase::Frame:
        case Phase::Glyphs: DrawFrame(); break;
        case Phase::Pictures:
            for (size_t i = 0; i < std::size(kMade); ++i) {
                const PhasePicture& p = kMade[i];
                if (std::string_view(p.slot) == "CreateBlankPicture") {
                    made[i] = Slot(p.slot, [&] { return display->CreateBlankPicture(p.width, p.height, p.format); });
                    continue;
                }
                Image* image = PatternImage(p.width, p.height, p.format, uint32_t(i) + 2);
                made[i] = Slot(p.slot, [&] { return display->CreatePicture(image); });
                DestroyImage(&image);
            }
            Image* image = PatternImage(kUpdated.width, kUpdated.height, kUpdated.format, 9);
            Slot(kUpdated.slot, [&] { return display->UpdatePicture(updated, 0, 0, image), 0; });
            DestroyImage(&image);
            break;
        }
        return softdx::Trace().size();
    }

    // The calls of the phase that are refused: all of them, but for glyphs only
    // the text's (the frame around it has its own phase).
    bool Swept(const std::string& slot) const { return GetParam().phase != Phase::Glyphs || slot == "DrawText"; }

    // After the phase: a failed open is closed and opened again, as a host must;
    // a restore's frame is ended; a blank picture gets its pixels; then one whole
    // frame, read back. After an open and in the picture phase it draws a picture
    // made now.
    softdx::Frame NextFrame() {
        const Phase phase = GetParam().phase;
        if (phase == Phase::Open && FAILED(results["Open"])) {
            EXPECT_EQ(display->Close(), 0);
            EXPECT_EQ(softdx::LiveObjectCount(), liveAtStart) << "a failed open's objects outlive Close";
            EXPECT_EQ(Open(), 0) << "the open after Close";
        }
        if (phase == Phase::Open || phase == Phase::Pictures) {
            picture = RampPicture(display);
            EXPECT_NE(picture, 0);
        }
        if (phase == Phase::Pictures) {
            const size_t blank = std::size(kMade) - 1;
            Image* image = PatternImage(kMade[blank].width, kMade[blank].height, kMade[blank].format, 7);
            display->UpdatePicture(made[blank], 0, 0, image);
            DestroyImage(&image);
        }
        if (phase == Phase::Restore) display->EndScreen();
        slotStarts.clear();
        results.clear();
        DrawFrame();
        for (const auto& [slot, result] : results) {
            if (slot != "DrawText") {
                EXPECT_EQ(result, 0) << "the next frame's " << slot;
            }
        }
        return Capture();
    }

    // Where the next frame may show the frame without the phase: a picture the
    // phase could not make is absent; a tile whose update was refused keeps the
    // pixels it had.
    std::vector<Allowance> Allowances(const std::string& faultSlot) const {
        std::vector<Allowance> allowed;
        if (GetParam().phase != Phase::Pictures) return allowed;
        for (size_t i = 0; i < std::size(kMade); ++i)
            if (made[i] == 0) allowed.push_back({kMade[i].x, kMade[i].y, kMade[i].width, kMade[i].height});
        if (faultSlot == kUpdated.slot)
            for (int32_t left = 0; left < kUpdated.width; left += kTileStep)
                allowed.push_back(
                    {kUpdated.x + left, kUpdated.y, std::min(kTileStep, kUpdated.width - left), kUpdated.height});
        return allowed;
    }

    std::string SlotOf(size_t traceIndex) const {
        std::string slot;
        for (const auto& [start, name] : slotStarts)
            if (start <= traceIndex) slot = name;
        return slot;
    }

    int32_t picture = 0;
    int32_t made[std::size(kMade)] = {};
    int32_t updated = 0;
    std::vector<std::pair<size_t, std::string>> slotStarts;
    std::map<std::string, HRESULT> results;
    std::map<std::string, bool> keptByFailure;
};

// Pixels of `next` that match neither the reference nor, inside an allowance,
// the same tile of `without` (the frame of a run without the phase); a tile
// allowed to differ must match `without` whole, not pixel by pixel.
int WrongPixels(const softdx::Frame& next, const softdx::Frame& reference, const softdx::Frame& without,
                const std::vector<Allowance>& allowed) {
    if (next.pixels.size() != reference.pixels.size())
        return int(std::max(next.pixels.size(), reference.pixels.size()));
    std::vector<bool> excused(next.pixels.size(), false);
    for (const Allowance& a : allowed) {
        bool same = true;
        for (int y = a.y; y < a.y + a.height; ++y)
            for (int x = a.x; x < a.x + a.width; ++x) same = same && next.at(x, y) == without.at(x, y);
        if (!same) continue;
        for (int y = a.y; y < a.y + a.height; ++y)
            for (int x = a.x; x < a.x + a.width; ++x) excused[size_t(y) * next.width + x] = true;
    }
    int wrong = 0;
    for (size_t i = 0; i < next.pixels.size(); ++i) wrong += next.pixels[i] != reference.pixels[i] && !excused[i];
    return wrong;
}

// Each texture Lock that succeeded is followed by an Unlock before the next
// texture Lock. The module locks one texture at a time, so the order suffices.
bool LocksArePaired(const std::vector<softdx::TraceCall>& trace) {
    bool locked = false;
    for (const softdx::TraceCall& call : trace) {
        if (call.object != "texture") continue;
        if (call.method == "IDirectDrawSurface4::Lock") {
            if (locked) return false;
            locked = SUCCEEDED(call.result);
        } else if (call.method == "IDirectDrawSurface4::Unlock") {
            locked = false;
        }
    }
    return !locked;
}

TEST_P(FaultSweep, EachRefusedCallIsPassedOnAndLeavesNoLastingDamage) {
    // The clean run: its calls are the plan, its next frame the reference, and a
    // run without the phase shows what an absent picture leaves.
    ASSERT_NO_FATAL_FAILURE(Prepare());
    const bool glyphs = GetParam().phase == Phase::Glyphs;
    // Glyphs: the frame before the text was drawn, and the clean text frame.
    const softdx::Frame withoutText = glyphs ? Capture() : softdx::Frame{};
    StartTrace();
    const size_t phaseEnd = RunPhase();
    const softdx::Frame textFrame = glyphs ? Capture() : softdx::Frame{};
    const std::map<std::string, HRESULT> clean = results;
    for (const auto& [slot, result] : clean) {
        if (IsCreating(slot)) {
            ASSERT_NE(result, 0) << "the clean run's " << slot;
        } else if (slot != "DrawText") {
            ASSERT_EQ(result, 0) << "the clean run's " << slot;
        }
    }
    const std::vector<softdx::TraceCall> trace(softdx::Trace().begin(), softdx::Trace().begin() + phaseEnd);
    std::vector<PlannedFault> plan;
    std::map<std::string, int> seen;
    for (size_t i = 0; i < trace.size(); ++i) {
        const softdx::TraceCall& call = trace[i];
        const int nth = ++seen[call.method];
        // Reference counts are not refused: a Release that did nothing would be
        // the platform leaking, not the module.
        if (call.method.ends_with("::Release") || call.method.ends_with("::AddRef")) continue;
        if (Swept(SlotOf(i))) plan.push_back({call, nth, SlotOf(i)});
    }
    const softdx::Frame reference = NextFrame();
    ASSERT_GT(plan.size(), 3u);
    ASSERT_EQ(reference.pixels.empty(), false);
    softdx::Frame without;
    if (GetParam().phase == Phase::Pictures) {
        ASSERT_NO_FATAL_FAILURE(Prepare());
        without = NextFrame();
    }

    for (const PlannedFault& fault : plan) {
        SCOPED_TRACE(fault.call.text() + ", #" + std::to_string(fault.nth) + " (in " + fault.slot + ")");
        ASSERT_NO_FATAL_FAILURE(Prepare());
        StartTrace();
        softdx::FailCall(fault.call.method, Refusal(fault.call), fault.nth);
        RunPhase();
        // The planned call was the one refused.
        int nth = 0;
        bool refused = false;
        for (const softdx::TraceCall& call : softdx::Trace())
            if (call.method == fault.call.method && ++nth == fault.nth) refused = call.result == Refusal(fault.call);
        EXPECT_TRUE(refused) << "the plan no longer matches the calls made";

        EXPECT_EQ(results[fault.slot], ExpectedResult(fault.slot, fault.call, clean.at(fault.slot)));
        for (const auto& [slot, kept] : keptByFailure) EXPECT_FALSE(kept) << slot << " failed and kept objects";
        if (GetParam().phase == Phase::Restore && FAILED(results["BeginScreen"]) &&
            fault.call.method != "IDirect3DDevice3::BeginScene") {
            EXPECT_FALSE(DeviceRecord.dx.primary || DeviceRecord.dx.backBuffer || DeviceRecord.dx.direct3D ||
                         DeviceRecord.dx.device || DeviceRecord.dx.viewport)
                << "a failed restore leaves a half-built device";
        }
        if (glyphs && fault.call.object == "texture") {
            // The frame of a refused upload may lack glyphs, never show wrong ones.
            const softdx::Frame faulted = Capture();
            int wrong = 0;
            for (size_t i = 0; i < faulted.pixels.size(); ++i)
                wrong += faulted.pixels[i] != textFrame.pixels[i] && faulted.pixels[i] != withoutText.pixels[i];
            EXPECT_EQ(wrong, 0) << "pixels of the refusal's frame are neither the text's nor the background's";
            if (wrong) SaveFrame(faulted, "during-" + fault.call.method + "-" + std::to_string(fault.nth));
        }
        const std::vector<Allowance> allowed = Allowances(fault.slot);
        const softdx::Frame next = NextFrame();
        EXPECT_TRUE(LocksArePaired(softdx::Trace())) << "a texture lock without its unlock";
        const int wrong = WrongPixels(next, reference, without, allowed);
        EXPECT_EQ(wrong, 0) << "pixels of the next frame differ from the clean run's";
        if (wrong) SaveFrame(next, fault.call.method + "-" + std::to_string(fault.nth));
        EXPECT_EQ(display->Close(), 0);
        DestroyDisplayDXD3D(display);
        display = nullptr;
        EXPECT_EQ(softdx::LiveObjectCount(), liveAtStart);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, FaultSweep,
    ::testing::Values(Sweep{"OpenWindowed", Phase::Open, true}, Sweep{"OpenFullScreen", Phase::Open, false},
                      Sweep{"RestoreWindowed", Phase::Restore, true}, Sweep{"RestoreFullScreen", Phase::Restore, false},
                      Sweep{"FrameWindowed", Phase::Frame, true}, Sweep{"FrameFullScreen", Phase::Frame, false},
                      Sweep{"OpenWindowedSoftwareDevice", Phase::Open, true, false},
                      Sweep{"RestoreFullScreenSoftwareDevice", Phase::Restore, false, false},
                      Sweep{"PicturesWindowed", Phase::Pictures, true}, Sweep{"GlyphsWindowed", Phase::Glyphs, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
