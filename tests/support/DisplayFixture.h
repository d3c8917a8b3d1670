// tests/support/DisplayFixture.h: what the display test areas share. A fresh
// softdx machine with one host window and one display object per test; every
// test ends by closing and destroying the display and checking that softdx holds
// no more objects than before the display existed. Also drawing a frame and
// reading the window back, saving frames on failure, and counting traced calls.
#pragma once

#include <gtest/gtest.h>

#include <d3ddisplay/IDisplay.h>
#include <softdx/host.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "device/DeviceState.h"

class DisplayFixture : public ::testing::Test {
protected:
    static constexpr uint32_t kBlack = 0xFF000000;

    // The machine a test runs on: desktop mode, adapter (null: the default one)
    // and the host window's place and client size.
    struct Machine {
        softdx::DisplayMode mode{};
        const softdx::Adapter* adapter = nullptr;
        int windowX = 0, windowY = 0;
        int clientWidth = 640, clientHeight = 480;
    };

    void TearDown() override {
        Shutdown();
        EXPECT_EQ(softdx::LiveObjectCount(), liveAtStart) << "objects left behind after Close and destroy";
    }

    // Closes and destroys the display, if there is one.
    void Shutdown() {
        if (!display) return;
        display->Close();
        DestroyDisplayDXD3D(display);
        display = nullptr;
    }

    // Ends the current display, then a new machine, its window and a new,
    // closed display. The live-object count is taken before the display exists.
    void BootMachine(const Machine& machine) {
        Shutdown();
        softdx::ResetPlatform(machine.mode);
        if (machine.adapter) softdx::SetAdapter(*machine.adapter);
        window = softdx::CreateHostWindow(machine.windowX, machine.windowY, machine.clientWidth, machine.clientHeight);
        liveAtStart = softdx::LiveObjectCount();
        display = CreateDisplayDXD3D();
        ASSERT_NE(display, nullptr);
    }

    // A new process on a new machine: the module forgets the texture formats an
    // earlier open found (it keeps them across opens), and the display is open
    // windowed on the whole client area.
    void BootWindowed(const Machine& machine) {
        Shutdown();
        for (TextureFormatEntry& entry : DeviceRecord.textureFormats) entry = TextureFormatEntry{};
        ASSERT_NO_FATAL_FAILURE(BootMachine(machine));
        ASSERT_EQ(display->OpenWindowed(window, 0), 0);
    }

    // Clears, draws, presents and reads the window back.
    softdx::Frame DrawFrame(const std::function<void()>& draw, uint32_t background = kBlack) {
        EXPECT_EQ(display->Clear(background), 0);
        EXPECT_EQ(display->BeginScreen(), 0);
        draw();
        EXPECT_EQ(display->EndScreen(), 0);
        return softdx::CaptureWindow(window);
    }

    HWND window = nullptr;
    IDisplay* display = nullptr;
    int liveAtStart = 0;
};

// Saves the frame under D3D_TEST_OUT (when set), named after the test and a label.
inline void SaveFrame(const softdx::Frame& frame, const std::string& label) {
    const char* folder = std::getenv("D3D_TEST_OUT");
    if (!folder) return;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name() + "-" + label + ".png";
    for (char& c : name)
        if (c == '/') c = '_';  // parameterised tests have slashes in their names
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    softdx::SavePng(frame, std::string(folder) + "/" + name);
}

// ---- reading softdx's trace ----
inline void StartTrace() {
    softdx::ClearTrace();
    softdx::EnableTrace(true);
}

// How many traced calls of a method there are; with an object name, only those
// on that object.
inline int Count(const std::string& method, const std::string& object = "") {
    int count = 0;
    for (const softdx::TraceCall& call : softdx::Trace())
        count += call.method == method && (object.empty() || call.object == object);
    return count;
}
