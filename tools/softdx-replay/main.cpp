// tools/softdx-replay/main.cpp: the command line of softdx-replay. It reads a
// capture, checks it, draws it again on a fresh softdx and writes what was asked:
// the final frame as PNG (the default), the render target after every drawing
// call, the list of calls, or the HTML page.
#include <softdx/replay.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "HtmlPage.h"

#ifndef D3D_VERSION
// Stands in when the build defines no D3D_VERSION, so --version still compiles and prints
// something.
#define D3D_VERSION "unknown"
#endif

namespace {
// The exit statuses at the end of this text are a contract that main keeps through its return
// values, so change both together.
constexpr const char* kUsage = R"(Usage: softdx-replay FILE [OPTION]...
Draws a softdx capture (made with softdx::StartCapture, SOFTDX_CAPTURE=FILE or the demo's --capture) again
on a fresh softdx, with no host, and writes its final frame: exactly what the host's window showed.

  --out PNG        where the final frame goes (default: FILE with .png in place of its extension)
  --step DIR       also write the drawn-into surface after every drawing call, as DIR/call-00042.png
  --at N           stop after call N (the frame then is the screen after that call)
  --list           print the calls, one a line: index, call, its arguments, its result; draw nothing
  --html OUT       write one self-contained page to step through the calls in a browser
  --threads N      softdx's drawing threads, 1 to 64 (the pixels are the same for every count)
  -h, --help       this text
      --version    the version

Exit status: 0 done (and the final frame is the one the host saw); 1 the replay drew another frame than
the capture holds, or an output could not be written; 2 a bad command line or a file that is not a
capture this softdx can replay (the reason is printed).
)";

// Returns the bad-command-line status, so main can report and leave in one statement: return
// Usage(...).
int Usage(const std::string& message) {
    std::fprintf(stderr, "softdx-replay: %s\nTry 'softdx-replay --help'.\n", message.c_str());
    return 2;
}

// Accepts plain digits, so a sign, a space or a trailing letter fails. Ten digits can exceed a
// 32-bit long, but strtol then gives LONG_MAX, which the callers' upper limits (2000000000 and 64)
// reject. *out may already be overwritten when this returns false.
bool Number(const std::string& text, long low, long high, long* out) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *out = std::strtol(text.c_str(), nullptr, 10);
    return *out >= low && *out <= high;
}
}  // namespace

int main(int argc, char** argv) {
    std::string file, out, step, html;
    // -1 and 0 mean "not given": both lie outside what Number accepts for --at (from 0) and
    // --threads (from 1).
    long at = -1, threads = 0;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as the option's value and advances the loop's own i, so the loop
        // does not read it again. A value that looks like an option is taken too: "--out --list"
        // sets the output to "--list".
        auto value = [&](std::string* v) {
            if (i + 1 >= argc) return false;
            *v = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("softdx-replay %s\n", D3D_VERSION);
            return 0;
        } else if (arg == "--list") {
            list = true;
        } else if (arg == "--out" || arg == "--step" || arg == "--html" || arg == "--at" || arg == "--threads") {
            // An empty value is refused because an empty out, step or html means "not given"
            // further down.
            if (!value(&v) || v.empty()) return Usage("option " + arg + " needs a value");
            if (arg == "--out") out = v;
            else if (arg == "--step") step = v;
            else if (arg == "--html") html = v;
            else if (arg == "--at" && !Number(v, 0, 2000000000, &at))
                return Usage("--at must be a call index (0 and up), not '" + v + "'");
            else if (arg == "--threads" && !Number(v, 1, 64, &threads))
                return Usage("--threads must be a whole number from 1 to 64, not '" + v + "'");
        } else if (arg.rfind("-", 0) == 0) {
            // Reached after the known options have been tried, for anything that starts with a
            // dash; a capture with such a name has to be given as ./-name.
            return Usage("unknown option " + arg);
        } else if (file.empty()) {
            file = arg;
        } else {
            return Usage("one capture at a time ('" + arg + "' is a second)");
        }
    }
    if (file.empty()) return Usage("no capture file given");

    std::string error;
    auto replay = softdx::Replay::Open(file, &error);
    if (!replay) {
        std::fprintf(stderr, "softdx-replay: %s\n", error.c_str());
        return 2;
    }
    const auto& calls = replay->Calls();
    // Listing returns before any drawing, so the output options have no effect with it.
    if (list) {
        for (const auto& call : calls) std::printf("%6u  %s\n", call.index, call.text().c_str());
        return 0;
    }
    // The sign is tested first because size_t(-1) would be a huge index. With 10 calls, --at 9 is
    // the last one accepted.
    if (at >= 0 && size_t(at) >= calls.size())
        return Usage("--at " + std::to_string(at) + ": the capture has " + std::to_string(calls.size()) + " calls");
    if (threads > 0) softdx::SetThreadCount(int(threads));

    if (!html.empty()) {
        // The page writer runs this same replay object, which is why Start comes after it.
        if (!WriteHtmlPage(*replay, file, html, &error)) {
            std::fprintf(stderr, "softdx-replay: %s\n", error.c_str());
            // The exit status hangs on how the message begins: "cannot write" gives 1, any other
            // reason 2. Rewording that message in WriteHtmlPage would change the status.
            return error.rfind("cannot write", 0) == 0 ? 1 : 2;
        }
        std::printf("softdx-replay: %zu calls, page %s\n", calls.size(), html.c_str());
    }

    if (!replay->Start(&error)) {
        std::fprintf(stderr, "softdx-replay: %s: %s\n", file.c_str(), error.c_str());
        return 2;
    }
    if (!step.empty()) {
        std::error_code ec;
        // With the error_code overload a failure is reported here instead of thrown; a directory
        // that already exists is no error.
        std::filesystem::create_directories(step, ec);
        if (ec) {
            std::fprintf(stderr, "softdx-replay: %s: %s\n", step.c_str(), ec.message().c_str());
            return 1;
        }
    }
    // Inclusive with --at: --at 4 runs calls 0 to 4. Without it, last is one past the end and the
    // size test ends the loop.
    const size_t last = at >= 0 ? size_t(at) : calls.size();
    int stepped = 0;
    for (size_t i = 0; i < calls.size() && i <= last; ++i) {
        // Advancing one call at a time lets --step save the target before the next call runs.
        if (!replay->RunThrough(i, &error)) {
            std::fprintf(stderr, "softdx-replay: %s: %s\n", file.c_str(), error.c_str());
            return 2;
        }
        if (!step.empty() && calls[i].draws) {
            char name[32];
            // Padding to five digits keeps the files in call order when sorted by name, up to call
            // 99999.
            std::snprintf(name, sizeof name, "call-%05zu.png", i);
            const std::string path = (std::filesystem::path(step) / name).string();
            if (!softdx::SavePng(replay->TargetOf(i), path)) {
                std::fprintf(stderr, "softdx-replay: %s: cannot write\n", path.c_str());
                return 1;
            }
            ++stepped;
        }
    }
    const bool whole = at < 0;
    // Skipped with --at, where finishing the capture would replace the frame asked for.
    if (whole && !replay->RunAll(&error)) {
        std::fprintf(stderr, "softdx-replay: %s: %s\n", file.c_str(), error.c_str());
        return 2;
    }
    if (out.empty()) out = std::filesystem::path(file).replace_extension(".png").string();
    if (!softdx::SavePng(replay->Shown(), out)) {
        std::fprintf(stderr, "softdx-replay: %s: cannot write\n", out.c_str());
        return 1;
    }
    // last + 1 turns the inclusive index into a count; for a whole run last already equals the
    // count.
    std::printf("softdx-replay: %zu calls, %d frame%s, %d drawing threads: %s", whole ? calls.size() : last + 1,
                replay->Frames(), replay->Frames() == 1 ? "" : "s", softdx::ThreadCount(), out.c_str());
    if (stepped) std::printf(", %d steps in %s", stepped, step.c_str());
    std::printf("\n");
    // A run stopped by --at shows an intermediate screen, so it is not compared with the recorded
    // final frame. Differing call results are printed but leave the exit status alone.
    if (whole) {
        if (replay->ResultMismatches())
            std::printf("softdx-replay: %d calls answered otherwise than in the capture\n", replay->ResultMismatches());
        // A capture that stops early returns 0 here, before the frame comparison.
        if (!replay->Complete()) {
            std::printf(
                "softdx-replay: the capture stops early (the host ended before its last frame): "
                "the frame is the last one it holds\n");
            return 0;
        }
        // The PNG is already written by now, so a differing frame can still be looked at.
        if (!replay->ShownMatchesCapture()) {
            std::fprintf(stderr, "softdx-replay: the frame drawn is not the one the capture recorded\n");
            return 1;
        }
        std::printf("softdx-replay: the frame is the one the host saw, bit for bit\n");
    }
    return 0;
}
