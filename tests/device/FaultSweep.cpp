// Every platform call that an open (windowed and full screen), a restore and a
// frame make, refused in turn. The calls come from the trace of a clean run, so a
// call added to any of them is swept without a new row. After each refusal: the
// slot that made the call returns what it must, the display draws on (after a
// Close and a new open where the open failed) exactly the frame the clean run
// drew, and Close gives back every object.
#include "DeviceFixture.h"

#include <functional>
#include <map>

#include "device/DeviceState.h"

namespace {

constexpr HRESULT kRefused = DDERR_OUTOFMEMORY;
constexpr uint32_t kClearColor = 0xFF203040;

enum class Phase { Open, Restore, Frame };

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

// What the slot that made the refused call returns.
HRESULT ExpectedResult(const std::string& slot, const softdx::TraceCall& call) {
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
    return 0;  // EndScreen passes no present's result on; pictures return nothing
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

class FaultSweep : public DeviceTest, public ::testing::WithParamInterface<Sweep> {
protected:
    HRESULT Open() {
        return GetParam().windowed ? display->OpenWindowed(window, 0) : display->OpenFullScreen(window, 0);
    }

    softdx::Frame Capture() { return GetParam().windowed ? softdx::CaptureWindow(window) : softdx::CaptureScreen(); }

    // Runs a slot, noting where its calls begin in the trace.
    HRESULT Slot(const char* name, const std::function<HRESULT()>& call) {
        slotStarts.emplace_back(softdx::Trace().size(), name);
        HRESULT result = call();
        results[name] = result;
        return result;
    }

    // One frame: the picture blended and added, a half-transparent rectangle
    // across both. BeginScreen first, so that a frame after a failed restore
    // clears the new back buffer.
    void DrawFrame() {
        Slot("BeginScreen", [&] { return display->BeginScreen(); });
        Slot("Clear", [&] { return display->Clear(kClearColor); });
        Slot("DrawPicture", [&] { return display->DrawPicture(40, 30, picture, 0, 0xFFFFFFFF), 0; });
        Slot("DrawPicture", [&] { return display->DrawPicture(60, 36, picture, DRAW_ADDITIVE, 0xC0FFFFFF), 0; });
        Slot("FillRect", [&] { return display->FillRect(50, 40, 40, 20, 0x80FF0000); });
        Slot("EndScreen", [&] { return display->EndScreen(); });
    }

    // A machine made ready for the phase: for a restore or a frame, open with the
    // picture and one frame drawn (a restore's also with its surfaces lost).
    void Prepare() {
        softdx::Adapter adapter = softdx::DefaultAdapter();
        adapter.hardwareDevice = GetParam().hardwareDevice;
        Boot({}, &adapter);
        picture = 0;
        if (GetParam().phase == Phase::Open) return;
        ASSERT_EQ(Open(), 0);
        picture = RampPicture(display);
        ASSERT_NE(picture, 0);
        DrawFrame();
        if (GetParam().phase == Phase::Restore) softdx::LoseSurfaces();
    }

    // The phase; everything traced before the returned index belongs to it.
    size_t RunPhase() {
        slotStarts.clear();
        results.clear();
        switch (GetParam().phase) {
        case Phase::Open: Slot("Open", [&] { return Open(); }); break;
        case Phase::Restore: Slot("BeginScreen", [&] { return display->BeginScreen(); }); break;
        case Phase::Frame: DrawFrame(); break;
        }
        return softdx::Trace().size();
    }

    // After the phase: a failed open is closed and opened again, as a host must;
    // a restore's frame is ended; then one whole frame, read back.
    softdx::Frame NextFrame() {
        const Phase phase = GetParam().phase;
        if (phase == Phase::Open && FAILED(results["Open"])) {
            EXPECT_EQ(display->Close(), 0);
            EXPECT_EQ(softdx::LiveObjectCount(), liveAtStart) << "a failed open's objects outlive Close";
            EXPECT_EQ(Open(), 0) << "the open after Close";
        }
        if (phase == Phase::Open) {
            picture = RampPicture(display);
            EXPECT_NE(picture, 0);
        }
        if (phase == Phase::Restore) display->EndScreen();
        slotStarts.clear();
        results.clear();
        DrawFrame();
        for (const auto& [slot, result] : results) EXPECT_EQ(result, 0) << "the next frame's " << slot;
        return Capture();
    }

    std::string SlotOf(size_t traceIndex) const {
        std::string slot;
        for (const auto& [start, name] : slotStarts)
            if (start <= traceIndex) slot = name;
        return slot;
    }

    int32_t picture = 0;
    std::vector<std::pair<size_t, std::string>> slotStarts;
    std::map<std::string, HRESULT> results;
};

TEST_P(FaultSweep, EachRefusedCallIsPassedOnAndLeavesNoLastingDamage) {
    // The clean run: its calls are the plan, its next frame the reference.
    ASSERT_NO_FATAL_FAILURE(Prepare());
    StartTrace();
    const size_t phaseEnd = RunPhase();
    for (const auto& [slot, result] : results) ASSERT_EQ(result, 0) << "the clean run's " << slot;
    const std::vector<softdx::TraceCall> trace(softdx::Trace().begin(), softdx::Trace().begin() + phaseEnd);
    std::vector<PlannedFault> plan;
    std::map<std::string, int> seen;
    for (size_t i = 0; i < trace.size(); ++i) {
        const softdx::TraceCall& call = trace[i];
        const int nth = ++seen[call.method];
        // Reference counts are not refused: a Release that did nothing would be
        // the platform leaking, not the module.
        if (call.method.ends_with("::Release") || call.method.ends_with("::AddRef")) continue;
        plan.push_back({call, nth, SlotOf(i)});
    }
    const softdx::Frame reference = NextFrame();
    ASSERT_GT(plan.size(), 3u);
    ASSERT_EQ(reference.pixels.empty(), false);

    for (const PlannedFault& fault : plan) {
        SCOPED_TRACE(fault.call.method + " #" + std::to_string(fault.nth) + " (in " + fault.slot + ")");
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

        EXPECT_EQ(results[fault.slot], ExpectedResult(fault.slot, fault.call));
        if (GetParam().phase == Phase::Restore && FAILED(results["BeginScreen"]) &&
            fault.call.method != "IDirect3DDevice3::BeginScene") {
            EXPECT_FALSE(Dx.primary || Dx.backBuffer || Dx.direct3D || Dx.device || Dx.viewport)
                << "a failed restore leaves a half-built device";
        }
        const softdx::Frame next = NextFrame();
        int wrong = 0;
        for (size_t i = 0; i < next.pixels.size() && i < reference.pixels.size(); ++i)
            wrong += next.pixels[i] != reference.pixels[i];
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
                      Sweep{"RestoreFullScreenSoftwareDevice", Phase::Restore, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
