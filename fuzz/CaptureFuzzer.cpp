// fuzz/CaptureFuzzer.cpp: softdx-replay's reader on arbitrary bytes. A file is
// checked whole, then drawn on a fresh machine; whatever it holds, the answer
// is a reason or a frame, never a crash, a leak or memory the file cannot
// justify. Screens larger than 1024 x 1024 are left out only to keep each input
// quick (the reader itself allows any mode the adapter has).
#include <softdx/replay.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= 32) {  // the machine's chunk comes first: its mode's width and height
        int32_t width, height;
        std::memcpy(&width, data + 24, 4);
        std::memcpy(&height, data + 28, 4);
        if (int64_t(width) * int64_t(height) > (1 << 20)) return 0;
    }
    std::string error;
    auto replay = softdx::Replay::FromBytes(std::vector<uint8_t>(data, data + size), &error);
    if (!replay) return 0;
    if (replay->Start(&error) && replay->RunAll(&error)) (void)replay->Shown();
    return 0;
}
