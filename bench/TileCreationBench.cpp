// bench/TileCreationBench.cpp: how the cost of making and releasing pictures grows
// with their number. N blank 8 x 8 pictures (one tile, one texture each) are made
// through IDisplay on softdx and released again; Google Benchmark fits the times
// to a complexity. Handle allocation and softdx's surface list once made this
// quadratic (a scan from slot 1 per texture, a linear erase per surface).
//   build-bench/bench/bench_tiles [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include <d3ddisplay/IDisplay.h>
#include <softdx/host.h>

namespace {

void SmallPictures(benchmark::State& state) {
    const int count = int(state.range(0));
    softdx::ResetPlatform();
    HWND window = softdx::CreateHostWindow(0, 0, 640, 480);
    IDisplay* display = CreateDisplayDXD3D();
    if (display->OpenWindowed(window, 0) != 0) {
        state.SkipWithError("the display did not open");
        DestroyDisplayDXD3D(display);
        return;
    }
    std::vector<int32_t> handles(size_t(count), 0);
    for (auto _ : state) {
        for (int32_t& handle : handles) handle = display->CreateBlankPicture(8, 8, IMAGE_ARGB8888);
        // Every other one first, then the rest: the freed handles are reused
        // lowest first while the table is full of holes.
        for (size_t i = 0; i < handles.size(); i += 2) display->ReleasePicture(handles[i]);
        for (size_t i = 0; i < handles.size(); i += 2) handles[i] = display->CreateBlankPicture(8, 8, IMAGE_ARGB8888);
        for (int32_t handle : handles) display->ReleasePicture(handle);
    }
    state.SetComplexityN(count);
    // Time per picture (made, released, half of them made and released again):
    // flat when the cost is linear.
    state.counters["per_picture"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    display->Close();
    DestroyDisplayDXD3D(display);
}

BENCHMARK(SmallPictures)->Arg(8000)->Arg(16000)->Arg(32000)->Arg(64000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
