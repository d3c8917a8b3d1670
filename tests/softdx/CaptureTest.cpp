// Captures as a host makes them and softdx-replay reads them: a frame drawn by a
// program, captured and drawn again on a fresh machine, must come out as the
// window showed it, for every number of drawing threads; and files that are not
// good captures get a reason, never a crash or an allocation they cannot justify.
#include <softdx/replay.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "Platform.h"

namespace {

// Packs four letters with the first in the lowest byte: "MACH" becomes 0x4843414D, which
// Bytes::U32 writes on a little-endian host as the letters in reading order. The array size of 5
// accepts only four-letter literals with their terminating zero, and the uint8_t casts keep a char
// above 0x7F from being sign-extended over the others.
constexpr uint32_t Magic4(const char (&t)[5]) {
    return uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 |
           uint32_t(uint8_t(t[3])) << 24;
}

std::string TempPath(const char* name) {
    const char* dir = std::getenv("D3D_TEST_OUT");
    std::string base = dir && *dir ? dir : "/tmp";
    std::filesystem::create_directories(base);
    return base + "/" + name + "-" + std::to_string(::getpid());
}

// Each test runs once per thread count, which is the parameter. The render target is 320 x 240
// like the client area, so the present copies pixels one to one.
class CaptureTest : public PlatformTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        softdx::SetThreadCount(GetParam());
        OpenWindowed();
        primary = Primary();
        ASSERT_EQ(dd4->CreateClipper(0, &clipper, nullptr), DD_OK);
        ASSERT_EQ(clipper->SetHWnd(0, window), DD_OK);
        ASSERT_EQ(primary->SetClipper(clipper), DD_OK);
        back = Offscreen(320, 240);
        device = Device(back);
        ASSERT_EQ(d3d->CreateViewport(&viewport, nullptr), D3D_OK);
        // The viewport must be added before SetViewport2 and SetCurrentViewport, since both refuse
        // one that belongs to no device.
        ASSERT_EQ(device->AddViewport(viewport), D3D_OK);
        D3DVIEWPORT2 data{sizeof(D3DVIEWPORT2), 0, 0, 320, 240, -1.0f, 1.0f, 2.0f, 2.0f, 0.0f, 1.0f};
        ASSERT_EQ(viewport->SetViewport2(&data), D3D_OK);
        ASSERT_EQ(device->SetCurrentViewport(viewport), D3D_OK);
        texture = Texture(64, 64, kArgb8888);
        Paint(texture, [](int x, int y) { return uint32_t(0x80000000u | (x * 4) << 16 | (y * 4) << 8 | 0x40); });
        ASSERT_EQ(texture->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture2)), DD_OK);
    }
    void TearDown() override { softdx::SetThreadCount(0); }

    void Quad(float l, float t, float r, float b, uint32_t colour) { DrawQuad(device, l, t, r, b, colour); }

    // One frame as a game draws it: clear, blended and additive textured quads,
    // a solid one, and the present to the window.
    void Frame(int n) {
        D3DRECT all{{0}, {0}, {320}, {240}};
        // The clear colour takes the frame number, and the first quad moves with it, so a replay
        // that stops one frame early or late shows other pixels. Frame 1 clears to 0xFF102031.
        ASSERT_EQ(viewport->Clear2(1, &all, D3DCLEAR_TARGET, 0xFF102030u + uint32_t(n), 0.0f, 0), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ASSERT_EQ(device->SetTexture(0, texture2), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA), D3D_OK);
        // An ASSERT inside the helper leaves only the helper; this wrapper carries the failure on
        // and ends the frame too.
        ASSERT_NO_FATAL_FAILURE(Quad(10.0f + float(n), 10, 150, 130, 0xFFFFFFFF));
        ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE), D3D_OK);
        // Overlaps the first quad from (100, 60) to (150, 130), so the two must be drawn in this
        // order with their own blend factors to give the same pixels.
        ASSERT_NO_FATAL_FAILURE(Quad(100, 60, 300, 230, 0xC0FF8040));
        ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE), D3D_OK);
        ASSERT_NO_FATAL_FAILURE(Quad(200, 5, 315, 40, 0xFF00C000));
        ASSERT_EQ(device->EndScene(), D3D_OK);
        RECT window{100, 50, 420, 290};
        ASSERT_EQ(primary->Blt(&window, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    }

    // The capture starts at the present that ends frame 0; frames 1 to `frames`
    // are captured, the texture changed through Lock between two of them.
    std::string CaptureFrames(int frames, softdx::Frame* shown) {
        const std::string path = TempPath("capture");
        // The checks here are EXPECT, since gtest's fatal ASSERT macros can be used only in
        // functions that return void.
        EXPECT_TRUE(softdx::StartCapture(path.c_str(), frames));
        EXPECT_FALSE(softdx::StartCapture(path.c_str(), frames)) << "a second capture while one runs";
        EXPECT_NO_FATAL_FAILURE(Frame(0));
        for (int n = 1; n <= frames; ++n) {
            // x ^ y ends at 63, and 63 * 0x030201 is 0xBD7E3F, so no colour byte carries into the
            // next. With one captured frame this change never happens.
            if (n == 2) Paint(texture, [](int x, int y) { return uint32_t(0xFF000000u | (x ^ y) * 0x030201u); });
            EXPECT_NO_FATAL_FAILURE(Frame(n));
        }
        *shown = softdx::CaptureWindow(window);
        return path;
    }

    IDirectDrawSurface4 *primary = nullptr, *back = nullptr, *texture = nullptr;
    IDirectDrawClipper* clipper = nullptr;
    IDirect3DDevice3* device = nullptr;
    IDirect3DViewport3* viewport = nullptr;
    IDirect3DTexture2* texture2 = nullptr;
};

TEST_P(CaptureTest, ReplayDrawsTheFrameTheWindowShowed) {
    softdx::Frame shown;
    const std::string path = CaptureFrames(3, &shown);
    std::string error;
    auto replay = softdx::Replay::Open(path, &error);
    ASSERT_NE(replay, nullptr) << error;
    EXPECT_EQ(replay->Frames(), 3);
    int draws = 0;
    for (const auto& call : replay->Calls()) draws += call.method == "IDirect3DDevice3::DrawPrimitive";
    // Three quads in each of three frames; the draws of frame 0 came before the capture began and
    // are not in the file.
    EXPECT_EQ(draws, 9);
    for (int threads : {1, 8}) {  // the replay's own thread count changes nothing either
        softdx::SetThreadCount(threads);
        ASSERT_TRUE(replay->Start(&error)) << error;
        ASSERT_TRUE(replay->RunAll(&error)) << error;
        EXPECT_TRUE(replay->Complete());
        EXPECT_TRUE(replay->ShownMatchesCapture());
        EXPECT_EQ(replay->ResultMismatches(), 0);
        const softdx::Frame again = replay->Shown();
        ASSERT_EQ(again.width, shown.width);
        ASSERT_EQ(again.height, shown.height);
        EXPECT_EQ(again.pixels, shown.pixels) << "threads " << threads;
    }
    std::remove(path.c_str());
}

// A texture released mid-capture and another made (the allocator may hand the
// new one the old one's address): the replay draws each with its own pixels.
TEST_P(CaptureTest, ATextureMadeAfterAnotherIsReleasedIsItsOwn) {
    const std::string path = TempPath("capture-remade");
    ASSERT_TRUE(softdx::StartCapture(path.c_str(), 2));
    ASSERT_NO_FATAL_FAILURE(Frame(0));
    ASSERT_NO_FATAL_FAILURE(Frame(1));
    for (int n = 0; n < 4; ++n) {  // a few times, so that an address is reused at least once
        // The texture can be freed, and its address used again, only when the device has let go of
        // it and both interfaces are released.
        ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
        texture2->Release();
        texture->Release();
        // Widths go 32, 48, 32, 48, so neighbours in the sequence differ in size as well as in
        // address or lifetime. Frame 2 draws the last one, 48 x 32.
        texture = Texture(32 + 16 * (n & 1), 32, kArgb8888);
        Paint(texture, [](int x, int y) { return uint32_t(0xFF000000u | (x * 7) << 16 | (y * 5) << 8 | 0x90); });
        ASSERT_EQ(texture->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture2)), DD_OK);
    }
    ASSERT_NO_FATAL_FAILURE(Frame(2));
    const softdx::Frame shown = softdx::CaptureWindow(window);
    std::string error;
    auto replay = softdx::Replay::Open(path, &error);
    ASSERT_NE(replay, nullptr) << error;
    ASSERT_TRUE(replay->Start(&error) && replay->RunAll(&error)) << error;
    EXPECT_TRUE(replay->ShownMatchesCapture());
    EXPECT_EQ(replay->Shown().pixels, shown.pixels);
    std::remove(path.c_str());
}

TEST_P(CaptureTest, EachDrawCanBeSeenOnItsOwn) {
    softdx::Frame shown;
    const std::string path = CaptureFrames(1, &shown);
    std::string error;
    auto replay = softdx::Replay::Open(path, &error);
    ASSERT_NE(replay, nullptr) << error;
    ASSERT_TRUE(replay->Start(&error)) << error;
    size_t first = 0;
    while (replay->Calls()[first].method != "IDirect3DDevice3::DrawPrimitive") ++first;
    ASSERT_TRUE(replay->RunThrough(first, &error)) << error;
    const softdx::Frame target = replay->TargetOf(first);
    ASSERT_EQ(target.width, 320);
    // In frame 1 the first quad covers (11, 10) to (150, 130). The point (250, 20) lies in the
    // third quad only, so it would turn green if the run went too far.
    EXPECT_EQ(target.at(5, 5), 0xFF102031u) << "outside the quad: the clear";
    EXPECT_NE(target.at(50, 50), 0xFF102031u) << "inside it: the texture blended over the clear";
    EXPECT_EQ(target.at(250, 20), 0xFF102031u) << "the later solid quad is not drawn yet";
    EXPECT_NE(replay->TextureOf(first).width, 0);
    bool blending = false;
    for (const auto& [name, value] : replay->StatesOf(first)) blending |= name == "ALPHABLENDENABLE" && value == 1;
    EXPECT_TRUE(blending);
    std::remove(path.c_str());
}

// A surface over the caller's memory changes whenever the caller writes there,
// with no Lock to say so: the capture reads it again at every use.
TEST_P(CaptureTest, SurfaceOverTheCallersMemoryIsReadAtEachUse) {
    // The surface uses this storage directly, so the vector must outlive its use and never be
    // resized; std::fill rewrites it in place.
    std::vector<uint32_t> memory(32 * 32);
    DDSURFACEDESC2 desc = Desc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_LPSURFACE | DDSD_PITCH,
                               DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, 32, 32);
    desc.lPitch = 32 * 4;
    desc.lpSurface = memory.data();
    IDirectDrawSurface4* own = nullptr;
    ASSERT_EQ(Create(desc, &own), DD_OK);
    const std::string path = TempPath("capture-own-memory");
    ASSERT_TRUE(softdx::StartCapture(path.c_str(), 3));
    RECT screen{100, 50, 420, 290};
    // Round 0 runs before the capture begins, and its present starts it, so its square is in the
    // back buffer already and must reach the replay as part of the starting contents.
    for (int n = 0; n <= 3; ++n) {
        std::fill(memory.begin(), memory.end(), 0xFF000000u | uint32_t(n + 1) * 0x302010u);
        // Squares 32 wide start 40 apart, so each round's colour stays visible to the end. A
        // capture that read the memory only once would give the later squares the same colour.
        RECT corner{n * 40, 0, n * 40 + 32, 32};
        ASSERT_EQ(back->Blt(&corner, own, nullptr, DDBLT_WAIT, nullptr), DD_OK);
        ASSERT_EQ(primary->Blt(&screen, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    }
    const softdx::Frame shown = softdx::CaptureWindow(window);
    std::string error;
    auto replay = softdx::Replay::Open(path, &error);
    ASSERT_NE(replay, nullptr) << error;
    ASSERT_TRUE(replay->Start(&error)) << error;
    ASSERT_TRUE(replay->RunAll(&error)) << error;
    EXPECT_TRUE(replay->ShownMatchesCapture());
    const softdx::Frame again = replay->Shown();
    ASSERT_EQ(again.width, shown.width);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(again.at(n * 40 + 16, 16), shown.at(n * 40 + 16, 16)) << "frame " << n;
    EXPECT_TRUE(again.pixels == shown.pixels);
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Threads, CaptureTest, ::testing::Values(1, 8));

// ---- files that are not good captures -----------------------------------------------
struct Bytes {
    // Each method appends to b and returns the same object, so a file is written as one chain of
    // calls. Numbers go in as the host stores them, with no padding between them.
    std::vector<uint8_t> b;
    Bytes& U8(uint8_t v) { return Raw(&v, 1); }
    Bytes& U32(uint32_t v) { return Raw(&v, 4); }
    Bytes& I32(int32_t v) { return Raw(&v, 4); }
    Bytes& U64(uint64_t v) { return Raw(&v, 8); }
    Bytes& Raw(const void* p, size_t n) {
        // p must not point into b itself, because insert may move the storage while it reads.
        b.insert(b.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        return *this;
    }
    Bytes& Chunk(uint32_t tag, const Bytes& payload) {
        U32(tag).U32(uint32_t(payload.b.size()));
        return Raw(payload.b.data(), payload.b.size());
    }
};

Bytes Header(uint32_t version = 1) {
    Bytes h;
    h.Raw("SDXCAPT", 8).U32(version).U32(0);
    return h;
}

Bytes Machine() {
    // A whole but minimal start of a file: it opens and runs by itself, as the last test shows. A
    // case built on it therefore fails for what the case adds or cuts off.
    Bytes m;
    m.I32(1024).I32(768).I32(32).U8(1).U8(1).U32(1).U32(1).U32(2048).U32(2048).U32(1).Raw(&kArgb8888, sizeof kArgb8888);
    Bytes out = Header();
    out.Chunk(Magic4("MACH"), m);
    out.Chunk(Magic4("DDRW"), Bytes().U32(1).U32(8).U8(0));
    return out;
}

Bytes Surface(uint32_t id, uint32_t w, uint32_t h) {
    // Everything but the id and the size is fixed to values that a replay accepts, so a case is
    // refused for its size or for what follows.
    Bytes s;
    s.U32(id).U32(1).U8(3 /* off-screen */).U32(w).U32(h).U32(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE).U32(0);
    s.Raw(&kArgb8888, sizeof kArgb8888).U8(1).U8(0).U8(0).U32(0).U32(0);
    return s;
}

TEST(CaptureFiles, BadFilesGetAReason) {
    const std::string draws = "IDirect3DDevice3::DrawPrimitive";
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;  // part of the error
    };
    std::vector<Case> cases;
    cases.push_back({"empty", Bytes(), "not a softdx capture"});
    // PNG's signature, filled up to 16 bytes, the length of a real header, so that it is the
    // signature and not the length that gets it refused.
    cases.push_back({"another format", Bytes().Raw("\x89PNG\r\n\x1a\n", 8).U64(0), "not a softdx capture"});
    cases.push_back({"a later version", Header(2), "version 2"});
    {
        Bytes f = Machine();
        // The last chunk states 9 payload bytes; 6 are left.
        f.b.resize(f.b.size() - 3);
        cases.push_back({"cut inside a chunk", f, "truncated"});
    }
    {
        Bytes f = Header();
        // Added in 32 bits to the 24 bytes that come before the payload, this length wraps to 8,
        // which would look like a position inside the file; the bounds check must not wrap that
        // way.
        f.U32(Magic4("MACH")).U32(0xFFFFFFF0u);
        cases.push_back({"a chunk larger than the file", f, "truncated or corrupt"});
    }
    cases.push_back({"an unknown chunk", Machine().Chunk(Magic4("ZZZZ"), Bytes()), "unknown chunk"});
    cases.push_back({"not starting with the machine", Header().Chunk(Magic4("LOSE"), Bytes()), "machine"});
    cases.push_back({"pixels beyond their bytes",
                     Machine().Chunk(Magic4("BLOB"), Bytes().U64(7).U8(4).U32(8192).U32(8192).U32(4).U32(0)),
                     "more pixels than"});
    cases.push_back({"a surface beyond the platform's sizes", Machine().Chunk(Magic4("SURF"), Surface(2, 20000, 8)),
                     "beyond the sizes"});
    {
        Bytes f = Machine();
        // Ten surfaces of 8192 x 8192 at 4 bytes a pixel come to 2.5 GiB, asked for by a file of
        // less than 1 KB.
        for (uint32_t id = 2; id < 12; ++id) f.Chunk(Magic4("SURF"), Surface(id, 8192, 8192));
        cases.push_back({"surfaces the file cannot justify", f, "more memory than"});
    }
    cases.push_back(
        {"vertices cut off",
         Machine()
             .Chunk(Magic4("SURF"), Surface(2, 64, 64))
             .Chunk(Magic4("OPER"), Bytes().U8(1).U32(5).U32(5).U32(D3DFVF_TLVERTEX).U32(0).U32(1000000).U8(1)),
         "cut off"});
    cases.push_back({"a texture never described", Machine().Chunk(Magic4("OPER"), Bytes().U8(6).U32(3).U32(0).U32(999)),
                     "never described"});
    cases.push_back({"pixels for a surface never described", Machine().Chunk(Magic4("PIXL"), Bytes().U32(42).U64(1)),
                     "never described"});
    for (const Case& c : cases) {
        std::string error;
        auto replay = softdx::Replay::FromBytes(c.file.b, &error);
        // A file may be refused when opened or while it runs, and either will do; error carries
        // the reason from the step that failed.
        if (replay) {
            const bool ran = replay->Start(&error) && replay->RunAll(&error);
            EXPECT_FALSE(ran) << c.what << ": replayed";
        }
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(CaptureFiles, ACaptureCutAtAChunkEndSaysItStopsEarly) {
    Bytes f = Machine();
    std::string error;
    auto replay = softdx::Replay::FromBytes(f.b, &error);
    ASSERT_NE(replay, nullptr) << error;
    ASSERT_TRUE(replay->Start(&error) && replay->RunAll(&error)) << error;
    // The file ends between two chunks, so nothing in it is malformed and running it is no error;
    // only Complete tells that the end is absent.
    EXPECT_FALSE(replay->Complete());
    EXPECT_FALSE(replay->ShownMatchesCapture());
}

}  // namespace
