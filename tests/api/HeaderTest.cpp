// What a host's translation unit gets from <d3ddisplay/IDisplay.h>: the display, the
// images and the two platform types it names, and none of DirectX's other names or
// macros, which would collide with a host's own. Plus the words D3DResultName gives.
#include <d3ddisplay/IDisplay.h>
#include <gtest/gtest.h>

#if defined(TRUE) || defined(FALSE)
#error "IDisplay.h leaks TRUE/FALSE into hosts"
#endif
#if defined(SUCCEEDED) || defined(FAILED) || defined(MAKE_DDHRESULT)
#error "IDisplay.h leaks DirectX macros into hosts"
#endif

// Each of these would be a redefinition if the header had declared the name.
struct DWORD {};
struct RECT {};
struct IDirectDraw4 {};
struct IDirectDrawSurface4 {};
struct DDSURFACEDESC2 {};
namespace {
[[maybe_unused]] constexpr int E_FAIL = 1, DDERR_SURFACELOST = 2, S_OK = 3;
}

namespace {

TEST(HeaderTest, AHostSeesOnlyTheDisplayImagesAndTheirPlatformTypes) {
    HWND window = nullptr;
    HRESULT result = 0;
    static_assert(sizeof(HRESULT) == 4 && HRESULT(-1) < 0, "HRESULT is a signed 32-bit result");
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(sizeof(Image), 16u);
}

TEST(HeaderTest, ResultNamesAreThePlatformsSpellings) {
    struct Case {
        uint32_t value;
        const char* name;
    };
    for (const Case& c :
         {Case{0, "S_OK"}, Case{1, "S_FALSE"}, Case{0x80004005u, "E_FAIL"}, Case{0x80070057u, "E_INVALIDARG"},
          Case{0x80004001u, "E_NOTIMPL"}, Case{0x8007000Eu, "E_OUTOFMEMORY"}, Case{0x887601C2u, "DDERR_SURFACELOST"},
          Case{0x88760078u, "DDERR_INVALIDMODE"}, Case{0x88760246u, "DDERR_NOTFLIPPABLE"},
          Case{0x12345678u, "0x12345678"}, Case{0x88760999u, "0x88760999"}}) {
        EXPECT_STREQ(D3DResultName(HRESULT(c.value)), c.name);
    }
}

}  // namespace
