// tests/device/DeviceFixture.h: a fresh softdx machine with one host window and
// one display per test, and helpers that read softdx's call trace. Every test
// ends by closing and destroying the display and checking that softdx holds no
// more objects than before the display existed.
#pragma once

#include <gtest/gtest.h>

#include <d3ddisplay/IDisplay.h>
#include <softdx/host.h>

#include <cmath>
#include <string>
#include <vector>

class DeviceTest : public ::testing::Test {
protected:
    static constexpr int kWindowX = 100, kWindowY = 100;

    void SetUp() override { Boot(); }

    void TearDown() override {
        if (display) {
            display->Close();
            DestroyDisplayDXD3D(display);
            display = nullptr;
        }
        EXPECT_EQ(softdx::LiveObjectCount(), liveAtStart) << "objects left behind after Close and destroy";
    }

    // A new machine (display mode, adapter) with a 640 x 480 window and a closed
    // display. Call again from a test to change the machine.
    void Boot(const softdx::DisplayMode& mode = {}, const softdx::Adapter* adapter = nullptr, int clientWidth = 640,
              int clientHeight = 480) {
        if (display) {
            display->Close();
            DestroyDisplayDXD3D(display);
            display = nullptr;
        }
        softdx::ResetPlatform(mode);
        if (adapter) softdx::SetAdapter(*adapter);
        window = softdx::CreateHostWindow(kWindowX, kWindowY, clientWidth, clientHeight);
        liveAtStart = softdx::LiveObjectCount();
        display = CreateDisplayDXD3D();
        ASSERT_NE(display, nullptr);
    }

    HWND window = nullptr;
    IDisplay* display = nullptr;
    int liveAtStart = 0;
};

// ---- reading softdx's trace ----
inline void StartTrace() {
    softdx::ClearTrace();
    softdx::EnableTrace(true);
}

inline std::vector<std::string> Methods() {
    std::vector<std::string> methods;
    for (const softdx::TraceCall& call : softdx::Trace()) methods.push_back(call.method);
    return methods;
}

// "IDirectDrawSurface4::Release@primary": a method with the object it was called on.
inline std::vector<std::string> MethodsOnObjects() {
    std::vector<std::string> methods;
    for (const softdx::TraceCall& call : softdx::Trace())
        methods.push_back(call.object.empty() ? call.method : call.method + "@" + call.object);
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
        if (call.object != "texture") methods.push_back(call.object.empty() ? call.method : call.method + "@" + call.object);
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

inline int Count(const std::string& method) {
    int count = 0;
    for (const softdx::TraceCall& call : softdx::Trace()) count += call.method == method;
    return count;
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
