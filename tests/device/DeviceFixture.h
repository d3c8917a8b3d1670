// tests/device/DeviceFixture.h: the display fixture on a machine whose window
// stands at (100, 100) and whose display starts closed, with helpers that read
// softdx's call trace. Formats an open found are kept across Boot, as in one
// process.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "support/DisplayFixture.h"

class DeviceTest : public DisplayFixture {
protected:
    static constexpr int kWindowX = 100, kWindowY = 100;

    void SetUp() override { Boot(); }

    // A new machine (display mode, adapter) with a 640 x 480 window and a closed
    // display. Call again from a test to change the machine.
    void Boot(const softdx::DisplayMode& mode = {}, const softdx::Adapter* adapter = nullptr, int clientWidth = 640,
              int clientHeight = 480) {
        BootMachine({mode, adapter, kWindowX, kWindowY, clientWidth, clientHeight});
    }
};

// A width x height picture of one colour (0xAARRGGBB); 0 when the display refuses it.
inline int32_t SolidPicture(IDisplay* display, int width, int height, uint32_t argb) {
    Image* image = CreateImage(width, height, IMAGE_ARGB8888);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image->pixels() + y * image->pitch);
        for (int x = 0; x < width; ++x) row[x] = argb;
    }
    const int32_t picture = display->CreatePicture(image);
    DestroyImage(&image);
    return picture;
}

// ---- reading softdx's trace ----
inline std::vector<std::string> Methods() {
    std::vector<std::string> methods;
    for (const softdx::TraceCall& call : softdx::Trace()) methods.push_back(call.method);
    return methods;
}

// "IDirectDrawSurface4::Release@primary": a method with the object it was called on.
inline std::string MethodOnObject(const softdx::TraceCall& call) {
    return call.object.empty() ? call.method : call.method + "@" + call.object;
}

inline std::vector<std::string> MethodsOnObjects() {
    std::vector<std::string> methods;
    for (const softdx::TraceCall& call : softdx::Trace()) methods.push_back(MethodOnObject(call));
    return methods;
}

// The first n traced methods: the device's own calls, before the fonts' that
// follow an open.
inline std::vector<std::string> FirstMethods(size_t n) {
    std::vector<std::string> methods = Methods();
    if (methods.size() > n) methods.resize(n);
    return methods;
}

// The trace without the calls on textures (pictures and font atlases).
inline std::vector<std::string> MethodsOnObjectsButTextures() {
    std::vector<std::string> methods;
    for (const softdx::TraceCall& call : softdx::Trace())
        if (call.object != "texture") methods.push_back(MethodOnObject(call));
    return methods;
}

// The nth (1-based) traced call of a method; fails the test if there is none.
inline const softdx::TraceCall& Call(const std::string& method, int nth = 1) {
    static const softdx::TraceCall none{};
    for (const softdx::TraceCall& call : softdx::Trace())
        if (call.method == method && --nth == 0) return call;
    ADD_FAILURE() << "no call " << method;
    return none;
}

// Checks named arguments of a traced call: ExpectArgs(call, {{"flags", 0x808}}).
inline void ExpectArgs(const softdx::TraceCall& call, std::initializer_list<std::pair<const char*, double>> expected) {
    for (const auto& [name, value] : expected) {
        double actual = call.arg(name);
        EXPECT_FALSE(std::isnan(actual)) << call.text() << ": no argument " << name;
        if (!std::isnan(actual)) {
            EXPECT_EQ(actual, value) << call.text() << ": " << name;
        }
    }
}
