// What softdx answers a program that calls it directly, where the real platform's
// answer is known: surfaces in the caller's memory, Clear2 with nothing to clear,
// Lock rectangles, the caps of primary surfaces, what a failed call leaves in its
// out-parameters and which check comes first, stage 0's alpha after unbinding in
// legacy blending, and a surface's QueryInterface for interfaces it lacks.
#include "Platform.h"

#include <vector>

namespace {

// What a failed call must leave where the caller's out pointer points.
template <class T>
T* Untouched() {
    // The pointer is compared and never dereferenced. Because it is not null, a test can tell a
    // call that left the out pointer alone from one that wrote NULL into it.
    return reinterpret_cast<T*>(uintptr_t(0x5EED0));
}

// ---- surfaces in the caller's memory ---------------------------------------------
struct UserMemoryCase {
    const char* name;
    DWORD caps, caps2;
    DWORD flags;  // beside DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT
    // In bytes. It goes into desc.lPitch even when flags leaves out DDSD_PITCH, so NoPitch shows
    // that a pitch without its flag does not count.
    LONG pitch;
    // When false, lpSurface is null while DDSD_LPSURFACE stays set in the flags.
    bool memory;  // lpSurface points at the caller's memory
    // The answer expected of CreateSurface. A failure code ends the test after the checks on what
    // the refused call left behind.
    HRESULT result;
};

constexpr DWORD kSystemPlain = DDSCAPS_SYSTEMMEMORY | DDSCAPS_OFFSCREENPLAIN;
// The caller's memory needs both flags: the case that sets DDSD_LPSURFACE alone expects
// DDERR_INVALIDPARAMS.
constexpr DWORD kUserMemory = DDSD_LPSURFACE | DDSD_PITCH;

// A row of 64 four-byte pixels takes 256 bytes. 252 is a multiple of four but too short, and 258
// is long enough but not a multiple of four, so each of those two cases breaks a single rule.
const UserMemoryCase kUserMemoryCases[] = {
    {"SystemMemoryTightPitch", kSystemPlain, 0, kUserMemory, 256, true, DD_OK},
    {"SystemMemoryWidePitch", kSystemPlain, 0, kUserMemory, 512, true, DD_OK},
    {"PlacementLeftToThePlatform", DDSCAPS_OFFSCREENPLAIN, 0, kUserMemory, 256, true, DD_OK},
    {"SystemMemoryRenderTarget", kSystemPlain | DDSCAPS_3DDEVICE, 0, kUserMemory, 320, true, DD_OK},
    {"VideoMemory", DDSCAPS_VIDEOMEMORY | DDSCAPS_OFFSCREENPLAIN, 0, kUserMemory, 256, true, DDERR_INVALIDCAPS},
    {"NoMemory", kSystemPlain, 0, kUserMemory, 256, false, DDERR_INVALIDPARAMS},
    {"NoPitch", kSystemPlain, 0, DDSD_LPSURFACE, 256, true, DDERR_INVALIDPARAMS},
    {"PitchBelowARow", kSystemPlain, 0, kUserMemory, 252, true, DDERR_INVALIDPARAMS},
    {"PitchNotAMultipleOfFour", kSystemPlain, 0, kUserMemory, 258, true, DDERR_INVALIDPARAMS},
    {"NegativePitch", kSystemPlain, 0, kUserMemory, -256, true, DDERR_INVALIDPARAMS},
    {"ManagedTexture", DDSCAPS_TEXTURE, DDSCAPS2_TEXTUREMANAGE, kUserMemory, 256, true, DDERR_INVALIDCAPS},
};

// Runs the one test body below once for each row of kUserMemoryCases, with a fresh fixture each
// time.
class UserMemoryTest : public PlatformTest, public ::testing::WithParamInterface<UserMemoryCase> {};

// A 64 x 64 X8R8G8B8 surface over the caller's memory: Lock hands back that memory
// and that pitch, what the caller writes there is what the surface shows, and a
// Blt into the surface writes the caller's memory and nothing between its rows.
TEST_P(UserMemoryTest, SurfaceLivesInTheCallersMemory) {
    const UserMemoryCase& c = GetParam();
    OpenWindowed();
    // Room for 64 rows at the widest accepted pitch, 512 bytes, counted in 32-bit words: 8192. The
    // narrower cases use the front part of the same buffer.
    const size_t words = 64 * 512 / 4;
    // The fill is neither black nor a colour painted later, so a surface that cleared the memory,
    // or a Blt that wrote between the rows, would show. The vector has to outlive the surface,
    // which keeps its pixels here.
    std::vector<uint32_t> memory(words, 0x00C0FFEE);
    DDSURFACEDESC2 desc = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | c.flags, c.caps, 64, 64);
    desc.ddsCaps.dwCaps2 = c.caps2;
    desc.lPitch = c.pitch;
    desc.lpSurface = c.memory ? memory.data() : nullptr;
    IDirectDrawSurface4* s = Untouched<IDirectDrawSurface4>();
    ASSERT_EQ(dd4->CreateSurface(&desc, &s, nullptr), c.result);
    if (FAILED(c.result)) {
        EXPECT_EQ(s, Untouched<IDirectDrawSurface4>()) << "a refused surface leaves the out pointer as it was";
        // The one object left is the DirectDraw object, so a refused surface must not linger half
        // made.
        EXPECT_EQ(softdx::LiveObjectCount(), 1);
        return;
    }
    // The pitch in 32-bit words, so pixel (x, y) is memory[y * row + x]. The division is exact, as
    // the accepted pitches are multiples of four: 320 bytes give 80 words.
    const size_t row = size_t(c.pitch) / 4;

    DDSCAPS2 caps{};
    ASSERT_EQ(s->GetCaps(&caps), DD_OK);
    // This also covers the case that names no placement: handing over memory is enough for the
    // surface to report system memory and not video memory.
    EXPECT_EQ(caps.dwCaps & (DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY), DDSCAPS_SYSTEMMEMORY);
    DDSURFACEDESC2 locked = Desc(0, 0);
    ASSERT_EQ(s->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(locked.lpSurface, memory.data());
    EXPECT_EQ(locked.lPitch, c.pitch);
    ASSERT_EQ(s->Unlock(nullptr), DD_OK);
    DDSURFACEDESC2 described = Desc(0, 0);
    ASSERT_EQ(s->GetSurfaceDesc(&described), DD_OK);
    EXPECT_EQ(described.lPitch, c.pitch);

    // Written with no Lock held, straight into the vector. At a pitch of 320 the index is 10 * 80
    // + 3 = 803, which is pixel (3, 10). The top byte is unused in this format, and the capture
    // reports it as 0xFF.
    memory[10 * row + 3] = 0x00FF8040;
    EXPECT_EQ(softdx::CaptureSurface(s).at(3, 10), 0xFFFF8040u) << "the caller's writes are the surface's pixels";
    EXPECT_EQ(softdx::CaptureSurface(s).at(63, 63), 0xFFC0FFEEu) << "the caller's memory is not cleared";

    IDirectDrawSurface4* red = Offscreen(64, 64, kSystemPlain);
    Paint(red, [](int, int) { return 0xFFFF0000u; });
    ASSERT_EQ(s->Blt(nullptr, red, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // The top byte carries no colour in this format, so it is masked off and a Blt may leave
    // anything there.
    EXPECT_EQ(memory[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(memory[63 * row + 63] & 0xFFFFFF, 0xFF0000u);
    // Only a wide pitch has words between the rows. At 512 bytes, memory[127] is the last padding
    // word of row 0; at 256 bytes, memory[63] is itself a pixel, and the Blt has turned it red.
    if (row > 64) {
        EXPECT_EQ(memory[row - 1], 0x00C0FFEEu) << "past the row's last pixel is the caller's own";
    }

    if (c.caps & DDSCAPS_3DDEVICE) {  // the software device renders into it
        IDirect3DDevice3* device = Device(s, IID_IDirect3DMMXDevice);
        IDirect3DViewport3* viewport = Viewport(device, 64, 64);
        // Each coordinate has braces of its own because D3DRECT declares it as a union. The far
        // edges are exclusive: columns and rows 0 to 3 turn green, while pixel (4, 3) keeps the
        // red of the Blt.
        D3DRECT corner{{0}, {0}, {4}, {4}};
        ASSERT_EQ(viewport->Clear2(1, &corner, D3DCLEAR_TARGET, 0xFF00FF00, 0.0f, 0), D3D_OK);
        EXPECT_EQ(softdx::CaptureSurface(s).at(3, 3), 0xFF00FF00u);
        EXPECT_EQ(memory[3 * row + 3] & 0xFFFFFF, 0x00FF00u);
        EXPECT_EQ(memory[3 * row + 4] & 0xFFFFFF, 0xFF0000u);
        viewport->Release();
        EXPECT_EQ(device->Release(), 0u);
    }
    softdx::LoseSurfaces();
    EXPECT_EQ(s->IsLost(), DD_OK) << "system memory is never lost";
    EXPECT_EQ(s->Release(), 0u);
    // Pixel (63, 63) lies outside the small clear above, so red is right for the render target
    // case too.
    EXPECT_EQ(memory[63 * row + 63] & 0xFFFFFF, 0xFF0000u) << "releasing the surface leaves the memory to its owner";
}

// The case's name becomes the end of the test's name, so googletest needs the names in a table to
// be unique and free of spaces. The same goes for the other tables in these tests.
INSTANTIATE_TEST_SUITE_P(Descriptions, UserMemoryTest, ::testing::ValuesIn(kUserMemoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Clear2 with nothing to clear ------------------------------------------------------
struct ClearCase {
    const char* name;
    // Handed to Clear2 as it stands, even when no rectangle is passed, so the count and the
    // pointer can disagree.
    DWORD count;
    bool rects;     // a rectangle is passed
    bool attached;  // false: the viewport was deleted from its device
    HRESULT result;
    // Whether pixel (10, 10) has the clear colour afterwards or still the black painted before.
    bool cleared;
};

// A zero count or a missing rectangle each leaves nothing to clear, and that answers D3D_OK even
// without a device. Only a count of one with a rectangle gets as far as needing the device, hence
// the single error in the table.
const ClearCase kClearCases[] = {
    {"OneRectangle", 1, true, true, D3D_OK, true},
    {"CountZeroWithARectangle", 0, true, true, D3D_OK, false},
    {"CountZeroNoRectangles", 0, false, true, D3D_OK, false},
    {"CountOneNoRectangles", 1, false, true, D3D_OK, false},
    {"NothingToClearWithoutADevice", 0, false, false, D3D_OK, false},
    {"ARectangleWithoutADevice", 1, true, false, D3DERR_VIEWPORTHASNODEVICE, false},
};

class ClearTest : public PlatformTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(ClearTest, NothingToClearIsNoError) {
    const ClearCase& c = GetParam();
    OpenWindowed();
    IDirectDrawSurface4* target = Offscreen(64, 64);
    IDirect3DDevice3* device = Device(target);
    IDirect3DViewport3* viewport = Viewport(device, 64, 64);
    if (!c.attached) {
        // The viewport is attached first and then deleted, so this case is a viewport that has
        // lost its device and not one that never had any.
        ASSERT_EQ(device->DeleteViewport(viewport), D3D_OK);
    }
    // A known black makes both outcomes visible: red where the clear ran, black where it had
    // nothing to do.
    Paint(target, [](int, int) { return 0xFF000000u; });
    D3DRECT all{{0}, {0}, {64}, {64}};
    EXPECT_EQ(viewport->Clear2(c.count, c.rects ? &all : nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 0.0f, 0), c.result);
    EXPECT_EQ(softdx::CaptureSurface(target).at(10, 10), c.cleared ? 0xFFFF0000u : 0xFF000000u);
}

INSTANTIATE_TEST_SUITE_P(Counts, ClearTest, ::testing::ValuesIn(kClearCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Lock rectangles ---------------------------------------------------------------
struct LockRectCase {
    const char* name;
    // Left, top, right, bottom, on a surface of 128 x 128 pixels.
    RECT rect;
    bool lost;  // the surface is lost first
    HRESULT result;
    bool locks;  // the surface is locked afterwards (Unlock succeeds)
};

// Right and bottom are exclusive, so 128 is still inside and 136 is not. A rectangle with no width
// or no height answers DD_OK yet takes no lock, which is why locks is a column of its own and
// cannot be worked out from result.
const LockRectCase kLockRectCases[] = {
    {"Inside", {60, 60, 68, 68}, false, DD_OK, true},
    {"AtTheRightAndBottomEdges", {120, 120, 128, 128}, false, DD_OK, true},
    {"NoWidth", {60, 60, 60, 68}, false, DD_OK, false},
    {"NoHeight", {60, 60, 68, 60}, false, DD_OK, false},
    {"LeftPastRight", {68, 60, 60, 68}, false, DDERR_INVALIDPARAMS, false},
    {"TopPastBottom", {60, 68, 68, 60}, false, DDERR_INVALIDPARAMS, false},
    {"LeftBeforeTheSurface", {-8, 60, 0, 68}, false, DDERR_INVALIDPARAMS, false},
    {"TopBeforeTheSurface", {60, -8, 68, 0}, false, DDERR_INVALIDPARAMS, false},
    {"RightPastTheSurface", {60, 60, 136, 68}, false, DDERR_INVALIDPARAMS, false},
    {"BottomPastTheSurface", {60, 60, 68, 136}, false, DDERR_INVALIDPARAMS, false},
    {"WhollyPastTheSurface", {136, 60, 144, 68}, false, DDERR_INVALIDPARAMS, false},
    {"LostSurface", {60, 60, 68, 68}, true, DDERR_SURFACELOST, false},
};

class LockRectTest : public PlatformTest, public ::testing::WithParamInterface<LockRectCase> {};

TEST_P(LockRectTest, LockAnswersForItsRectangle) {
    const LockRectCase& c = GetParam();
    OpenWindowed();
    IDirectDrawSurface4* s = Offscreen(128, 128);
    Paint(s, [](int, int) { return 0xFF000000u; });
    DDSURFACEDESC2 whole = Desc(0, 0);
    // This Lock supplies the base address and pitch that the later results are measured against.
    // It has to come before LoseSurfaces, as a lost surface refuses to be locked.
    ASSERT_EQ(s->Lock(nullptr, &whole, DDLOCK_WAIT, nullptr), DD_OK);
    ASSERT_EQ(s->Unlock(nullptr), DD_OK);
    if (c.lost) softdx::LoseSurfaces();

    DDSURFACEDESC2 desc = Desc(0, 0);
    // The marker proves that a failing Lock writes NULL itself; the zero that Desc leaves here
    // would pass without any write.
    desc.lpSurface = Untouched<void>();
    // Lock takes a pointer to a RECT that is not const, and the table is const, so it gets a copy.
    RECT rect = c.rect;
    ASSERT_EQ(s->Lock(&rect, &desc, DDLOCK_WAIT, nullptr), c.result);
    if (FAILED(c.result)) {
        EXPECT_EQ(desc.lpSurface, nullptr) << "a failed Lock clears lpSurface";
    } else {
        const DWORD described = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
        EXPECT_EQ(desc.dwFlags & described, described);
        EXPECT_EQ(desc.dwFlags & DDSD_LPSURFACE, 0u) << "lpSurface is set but not flagged";
        EXPECT_EQ(desc.lPitch, whole.lPitch);
        // The address is that of the rectangle's top left pixel, at four bytes a pixel. For {60,
        // 60, 68, 68} that is 60 rows plus 240 bytes past the base. An empty rectangle gets its
        // address too.
        EXPECT_EQ(desc.lpSurface, static_cast<uint8_t*>(whole.lpSurface) + c.rect.top * whole.lPitch + c.rect.left * 4);
        // Written only while a lock is held; with an empty rectangle there is an address but no
        // lock behind it.
        if (c.locks) *static_cast<uint32_t*>(desc.lpSurface) = 0xFF00FF00;
    }
    // Unlock reveals whether the Lock really took hold: after an empty rectangle that answered
    // DD_OK, it must still say DDERR_NOTLOCKED.
    EXPECT_EQ(s->Unlock(nullptr), c.locks ? DD_OK : DDERR_NOTLOCKED);
    // A lost surface would answer DDERR_SURFACELOST to the closing Lock, so that check is left to
    // the other cases.
    if (c.lost) return;
    if (c.locks) {
        EXPECT_EQ(softdx::CaptureSurface(s).at(c.rect.left, c.rect.top), 0xFF00FF00u);
    }
    EXPECT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK) << "nothing is left locked";
    EXPECT_EQ(s->Unlock(nullptr), DD_OK);
}

INSTANTIATE_TEST_SUITE_P(Rectangles, LockRectTest, ::testing::ValuesIn(kLockRectCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- primary surface caps -------------------------------------------------------------
constexpr DWORD kNoCount = ~0u;  // no DDSD_BACKBUFFERCOUNT
// Masked out of the reported caps before they are compared, so the table holds wherever the
// platform puts the surface.
constexpr DWORD kPlacement = DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM | DDSCAPS_SYSTEMMEMORY;
constexpr DWORD kChain = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;

struct PrimaryCase {
    const char* name;
    // Chooses full screen over windowed, and also whether the attached back buffer is examined.
    bool exclusive;
    DWORD caps;
    // kNoCount leaves DDSD_BACKBUFFERCOUNT out, whereas 0 sets the flag and asks for no back
    // buffers. The two are separate cases.
    DWORD backBuffers;
    HRESULT result;
    DWORD capsOut;  // without the placement caps
};

// DDSCAPS_VISIBLE and DDSCAPS_FRONTBUFFER are added by the platform: successful requests do not
// name them, and a request that names the front or the back buffer is refused. Too many back
// buffers answers DDERR_INVALIDPARAMS, unlike the other refusals here.
const PrimaryCase kPrimaryCases[] = {
    {"Desktop", false, DDSCAPS_PRIMARYSURFACE, kNoCount, DD_OK, DDSCAPS_VISIBLE | DDSCAPS_PRIMARYSURFACE},
    {"DesktopAsFrontBuffer", false, DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER, kNoCount, DDERR_INVALIDCAPS, 0},
    {"DesktopAsBackBuffer", false, DDSCAPS_PRIMARYSURFACE | DDSCAPS_BACKBUFFER, kNoCount, DDERR_INVALIDCAPS, 0},
    {"FlipChain", true, kChain, 1, DD_OK, DDSCAPS_VISIBLE | DDSCAPS_FRONTBUFFER | kChain},
    {"FlipChainWith3D", true, kChain | DDSCAPS_3DDEVICE, 1, DD_OK,
     DDSCAPS_VISIBLE | DDSCAPS_FRONTBUFFER | kChain | DDSCAPS_3DDEVICE},
    {"FlipChainWithoutACount", true, kChain, kNoCount, DDERR_INVALIDCAPS, 0},
    {"FlipChainOfNoBackBuffers", true, kChain, 0, DDERR_INVALIDCAPS, 0},
    {"FlipChainAskingForTheFrontBuffer", true, kChain | DDSCAPS_FRONTBUFFER, 1, DDERR_INVALIDCAPS, 0},
    {"FlipChainAskingForABackBuffer", true, kChain | DDSCAPS_BACKBUFFER, 1, DDERR_INVALIDCAPS, 0},
    {"FlipChainInSystemMemory", true, kChain | DDSCAPS_SYSTEMMEMORY, 1, DDERR_INVALIDCAPS, 0},
    {"FlipChainOfTwoBackBuffers", true, kChain, 2, DDERR_INVALIDPARAMS, 0},  // softdx chains hold one
};

class PrimaryCapsTest : public PlatformTest, public ::testing::WithParamInterface<PrimaryCase> {};

TEST_P(PrimaryCapsTest, PrimaryReportsWhatTheScreenShows) {
    const PrimaryCase& c = GetParam();
    c.exclusive ? OpenFullScreen() : OpenWindowed();
    // No width or height is given: a primary surface takes its size from the display, and a
    // description that names one is refused.
    DDSURFACEDESC2 desc = Desc(DDSD_CAPS, c.caps);
    if (c.backBuffers != kNoCount) {
        desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
        desc.dwBackBufferCount = c.backBuffers;
    }
    IDirectDrawSurface4* s = Untouched<IDirectDrawSurface4>();
    ASSERT_EQ(Create(desc, &s), c.result);
    if (FAILED(c.result)) {
        EXPECT_EQ(s, Untouched<IDirectDrawSurface4>());
        EXPECT_EQ(softdx::LiveObjectCount(), 1);
        return;
    }
    DDSCAPS2 caps{};
    ASSERT_EQ(s->GetCaps(&caps), DD_OK);
    EXPECT_EQ(caps.dwCaps & ~kPlacement, c.capsOut);
    if (c.exclusive) {
        DDSCAPS2 wanted{DDSCAPS_BACKBUFFER, 0, 0, 0};
        IDirectDrawSurface4* back = nullptr;
        // GetAttachedSurface adds a reference to the back buffer, which the Release at the end of
        // this block gives back.
        ASSERT_EQ(s->GetAttachedSurface(&wanted, &back), DD_OK);
        ASSERT_EQ(back->GetCaps(&caps), DD_OK);
        // The back buffer shares the chain's flip and complex caps but must not claim to be
        // visible, primary or the front buffer. The 3D cap is expected on it exactly when it was
        // asked for.
        EXPECT_EQ(caps.dwCaps & ~kPlacement,
                  DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX | (c.caps & DDSCAPS_3DDEVICE))
            << "the back buffer is not what the screen shows";
        back->Release();
    }
    EXPECT_EQ(s->Release(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Caps, PrimaryCapsTest, ::testing::ValuesIn(kPrimaryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- out-parameters and the order of checks -----------------------------------------
// Which check answers first, and what a failed call leaves in its out pointer.
TEST_F(PlatformTest, FailedCallsAnswerInOrderAndLeaveTheirOutPointers) {
    // The objects are made by hand because the first group of steps needs a DirectDraw object
    // whose cooperative level has not been set.
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    ASSERT_EQ(dd->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4)), DD_OK);
    ASSERT_EQ(dd4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&d3d)), DD_OK);
    DDSURFACEDESC2 plain = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 8, 8);
    DDSURFACEDESC2 noWidth = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN, 0, 8);
    DDSURFACEDESC2 depth = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_ZBUFFER, 8, 8);
    // It differs from plain in its size alone, so the size is what gets it refused once a level is
    // set.
    DDSURFACEDESC2 badSize = plain;
    badSize.dwSize = 100;
    IDirectDrawSurface4* surface = Untouched<IDirectDrawSurface4>();
    // The steps share one surface variable, captured by reference, so a write by any of them shows
    // in the check that follows it.
    auto create = [&](DDSURFACEDESC2* desc, bool out) {
        return dd4->CreateSurface(desc, out ? &surface : nullptr, nullptr);
    };
    struct Step {
        const char* name;
        // Runs when the loop reaches the step and not when the array is built.
        std::function<HRESULT()> call;
        HRESULT result;
    };
    // The first three calls are also wrong in some other way, yet they give the same answer as the
    // sound one at the end. That shows the cooperative level is checked before the pointers and
    // the size.
    const Step beforeLevel[] = {
        {"CreateSurface(NULL) before SetCooperativeLevel", [&] { return create(nullptr, true); },
         DDERR_NOCOOPERATIVELEVELSET},
        {"CreateSurface with no out pointer before SetCooperativeLevel", [&] { return create(&plain, false); },
         DDERR_NOCOOPERATIVELEVELSET},
        {"CreateSurface with a wrong dwSize before SetCooperativeLevel", [&] { return create(&badSize, true); },
         DDERR_NOCOOPERATIVELEVELSET},
        {"CreateSurface before SetCooperativeLevel", [&] { return create(&plain, true); }, DDERR_NOCOOPERATIVELEVELSET},
    };
    for (const Step& step : beforeLevel) {
        EXPECT_EQ(step.call(), step.result) << step.name;
        EXPECT_EQ(surface, Untouched<IDirectDrawSurface4>()) << step.name;
    }
    // From here on the level no longer hides the faults in the arguments, and the same NULL and
    // wrong size get answers of their own.
    ASSERT_EQ(dd4->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
    const Step afterLevel[] = {
        {"CreateSurface(NULL)", [&] { return create(nullptr, true); }, DDERR_INVALIDPARAMS},
        {"CreateSurface with a wrong dwSize", [&] { return create(&badSize, true); }, DDERR_INVALIDPARAMS},
        {"CreateSurface of no width", [&] { return create(&noWidth, true); }, DDERR_INVALIDPARAMS},
        {"CreateSurface of a depth buffer", [&] { return create(&depth, true); }, DDERR_INVALIDCAPS},
    };
    for (const Step& step : afterLevel) {
        EXPECT_EQ(step.call(), step.result) << step.name;
        EXPECT_EQ(surface, Untouched<IDirectDrawSurface4>()) << step.name;
    }
    // dd, dd4 and d3d are interfaces of one object, which counts once, and none of the refused
    // calls added another.
    EXPECT_EQ(softdx::LiveObjectCount(), 1);

    IDirect3DDevice3* device = Device(Offscreen(8, 8));
    IDirect3DViewport3* viewport = Untouched<IDirect3DViewport3>();
    // With no current viewport, even a null out pointer gets that answer: the missing viewport is
    // reported before the pointer is looked at.
    EXPECT_EQ(device->GetCurrentViewport(nullptr), D3DERR_NOCURRENTVIEWPORT);
    EXPECT_EQ(device->GetCurrentViewport(&viewport), D3DERR_NOCURRENTVIEWPORT);
    EXPECT_EQ(viewport, Untouched<IDirect3DViewport3>()) << "no current viewport leaves the out pointer";
    ASSERT_EQ(d3d->CreateViewport(&viewport, nullptr), D3D_OK);
    ASSERT_EQ(device->AddViewport(viewport), D3D_OK);
    ASSERT_EQ(device->SetCurrentViewport(viewport), D3D_OK);
    // The real platform crashes here; softdx refuses.
    EXPECT_EQ(device->GetCurrentViewport(nullptr), DDERR_INVALIDPARAMS);
    IDirect3DViewport3* got = nullptr;
    ASSERT_EQ(device->GetCurrentViewport(&got), D3D_OK);
    EXPECT_EQ(got, viewport);
    // GetCurrentViewport added a fourth reference, and this Release gives it back: 4 - 1 = 3.
    EXPECT_EQ(got->Release(), 3u) << "the caller, AddViewport and SetCurrentViewport";
}

// ---- legacy blending after unbinding ---------------------------------------------------
// Legacy MODULATE takes alpha from the texture unless the bound texture has none;
// with no texture bound, stage 0 keeps SELECTARG1, which with nothing to sample
// reads the vertex: the pixels are those of the vertex alpha either way.
TEST_F(PlatformTest, LegacyBlendWithNoTextureSelectsTheFirstArgument) {
    OpenWindowed();
    IDirectDrawSurface4* target = Offscreen(16, 16);
    IDirect3DDevice3* device = Device(target);
    IDirect3DTexture2* opaque = nullptr;
    // A format without alpha is needed here, since that is what makes legacy blending turn to the
    // vertex alpha while the texture is bound.
    ASSERT_EQ(Texture(4, 4, kRgb565)->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&opaque)), DD_OK);
    const struct {
        const char* name;
        IDirect3DTexture2* before;  // bound, then unbound
        DWORD alphaOp;              // stage 0 ALPHAOP while it was bound
    } cases[] = {
        {"never bound", nullptr, D3DTOP_SELECTARG1},
        {"an opaque texture unbound", opaque, D3DTOP_SELECTARG2},
    };
    // Blending by source alpha over black turns alpha into brightness: white at alpha 0x80 comes
    // out as 0x80 in each channel, while an alpha of 0xFF would give full white.
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (const auto& c : cases) {
        DWORD alphaOp = 0;
        // The test never sets ALPHAOP itself. Binding the opaque texture is expected to move it to
        // SELECTARG2, and unbinding to move it back.
        ASSERT_EQ(device->SetTexture(0, c.before), D3D_OK);
        ASSERT_EQ(device->GetTextureStageState(0, D3DTSS_ALPHAOP, &alphaOp), D3D_OK);
        EXPECT_EQ(alphaOp, c.alphaOp) << c.name;
        ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
        ASSERT_EQ(device->GetTextureStageState(0, D3DTSS_ALPHAOP, &alphaOp), D3D_OK);
        EXPECT_EQ(alphaOp, DWORD(D3DTOP_SELECTARG1)) << c.name;

        // Painted again for each case, because the blend reads the target: a second quad over the
        // first one's grey would come out near 0xC0 and not 0x80.
        Paint(target, [](int, int) { return 0xFF000000u; });
        D3DTLVERTEX quad[4] = {};
        // In the order of a triangle strip, the two upper corners and then the two lower ones,
        // which covers the whole 16 x 16 target.
        const float corners[4][2] = {{0, 0}, {16, 0}, {0, 16}, {16, 16}};
        for (int i = 0; i < 4; ++i) {
            quad[i].sx = corners[i][0];
            quad[i].sy = corners[i][1];
            // These vertices are already in screen coordinates, so an rhw of 1 serves for a flat
            // quad and no viewport is needed to place it.
            quad[i].rhw = 1.0f;
            quad[i].color = 0x80FFFFFF;
        }
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, quad, 4, D3DDP_WAIT), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        const uint32_t got = softdx::CaptureSurface(target).at(8, 8);
        // Checks blue, green and red in turn; the shift binds tighter than the mask. One step
        // either way is allowed for rounding in the blend.
        for (int shift : {0, 8, 16}) EXPECT_NEAR(int(got >> shift & 0xFF), 0x80, 1) << c.name << ": the vertex alpha";
    }
}

// ---- a surface's QueryInterface --------------------------------------------------------
constexpr GUID kUnknownInterface = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

TEST_F(PlatformTest, SurfaceQueryInterfaceForInterfacesItLacks) {
    OpenWindowed();
    IDirectDrawSurface4* surface = Texture(8, 8, kArgb8888);
    IDirect3DTexture2* texture = nullptr;
    ASSERT_EQ(surface->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture)), DD_OK);
    // There are two kinds of refusal: an interface that the platform has but a surface lacks
    // answers E_INVALIDARG, and a GUID that belongs to no interface answers E_NOINTERFACE.
    const struct {
        const char* name;
        const GUID* iid;
        HRESULT result;
    } cases[] = {
        {"IUnknown", &IID_IUnknown, S_OK},
        {"IDirectDrawSurface4", &IID_IDirectDrawSurface4, S_OK},
        {"IDirect3DTexture2", &IID_IDirect3DTexture2, S_OK},
        {"IDirectDraw", &IID_IDirectDraw, E_INVALIDARG},
        {"IDirectDraw4", &IID_IDirectDraw4, E_INVALIDARG},
        {"IDirect3D3", &IID_IDirect3D3, E_INVALIDARG},
        {"IDirect3DDevice3", &IID_IDirect3DDevice3, E_INVALIDARG},
        {"IDirect3DViewport3", &IID_IDirect3DViewport3, E_INVALIDARG},
        {"IDirectDrawClipper", &IID_IDirectDrawClipper, E_INVALIDARG},
        {"an interface of no one's", &kUnknownInterface, E_NOINTERFACE},
    };
    // The surface and its texture are two faces of one object and must give the same answers. The
    // casts give the list a single element type.
    for (IUnknown* face : {static_cast<IUnknown*>(surface), static_cast<IUnknown*>(texture)}) {
        for (const auto& c : cases) {
            // Here the marker must be overwritten: unlike CreateSurface, a refused QueryInterface
            // puts NULL in the out pointer.
            void* got = Untouched<void>();
            EXPECT_EQ(face->QueryInterface(*c.iid, &got), c.result) << c.name;
            if (SUCCEEDED(c.result)) {
                EXPECT_NE(got, nullptr) << c.name;
                // A successful query adds a reference. Without this Release the counts at the end
                // would come out too high.
                static_cast<IUnknown*>(got)->Release();
            } else {
                EXPECT_EQ(got, nullptr) << c.name << ": a refused interface is NULL";
            }
        }
    }
    // Both pointers count on the same object, so releasing the texture leaves the surface's one
    // reference, and releasing that leaves none.
    EXPECT_EQ(texture->Release(), 1u) << "refusals add no reference";
    EXPECT_EQ(surface->Release(), 0u);
}

}  // namespace
