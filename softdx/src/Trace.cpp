// softdx/src/Trace.cpp: the call gate. Each platform entry point counts itself
// against the injected faults and, while tracing is on, leaves one TraceCall with
// its named arguments and result. Both cost nothing when unused: no faults and no
// trace is the state of a benchmark. A call on an object the platform destroyed
// under its holders aborts, where the real platform would crash.
#include <array>
#include <cmath>
#include <map>
#include <string_view>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "Capture.h"
#include "Internal.h"

namespace softdx {

bool g_gateArmed = false;

void UpdateGate() {
    const Machine& m = M();
    g_gateArmed = m.tracing || !m.faults.empty() || capture::g_capturing || capture::g_pending;
}

void Call::Open() {
    Machine& m = M();
    if (!m.faults.empty()) {
        for (size_t i = 0; i < m.faults.size();) {
            Fault& fault = m.faults[i];
            if (fault.method == method_ && --fault.remaining <= 0) {
                if (!faulted_) {
                    faulted_ = true;
                    fault_ = fault.result;
                }
                m.faults.erase(m.faults.begin() + ptrdiff_t(i));
                continue;
            }
            ++i;
        }
        UpdateGate();
    }
    if (capture::g_pending) capture::Begin();
    record_ = m.tracing || capture::g_capturing || capture::g_pending;
}

void Call::Abandon(const char* method, const char* why) {
    std::fprintf(stderr, "softdx: %s on %s\n", method, why);
    std::fflush(stderr);
    std::abort();
}

Call& Call::Rect(const char* prefix, const RECT* rect) {
    if (!record_ || !rect) return *this;
    // The field names live as long as the process, as Arg needs; a prefix is
    // one of a handful of literals, so the table stays small.
    static std::map<std::string, std::array<std::string, 4>, std::less<>> names;
    auto it = names.find(std::string_view(prefix));
    if (it == names.end()) {
        const std::string p = prefix;
        it = names.emplace(p, std::array<std::string, 4>{p + ".left", p + ".top", p + ".right", p + ".bottom"}).first;
    }
    const auto& n = it->second;
    Arg(n[0].c_str(), rect->left);
    Arg(n[1].c_str(), rect->top);
    Arg(n[2].c_str(), rect->right);
    Arg(n[3].c_str(), rect->bottom);
    return *this;
}

void Call::Finish(HRESULT result) {
    if (capture::g_capturing) capture::Call(method_, object_, argNames_, argValues_, argc_, result);
    if (M().tracing) {
        TraceCall entry;
        entry.method = method_;
        entry.object = object_;
        entry.args.reserve(size_t(argc_));
        for (int i = 0; i < argc_; ++i) entry.args.emplace_back(argNames_[i], argValues_[i]);
        entry.result = result;
        M().trace.push_back(std::move(entry));
    }
    capture::AfterCall(result);
}

double TraceCall::arg(std::string_view name) const {
    for (const auto& [key, value] : args)
        if (key == name) return value;
    return std::numeric_limits<double>::quiet_NaN();
}

std::string TraceCall::text() const {
    std::string out = method + "(";
    char number[64];
    for (size_t i = 0; i < args.size(); ++i) {
        double v = args[i].second;
        if (v == std::floor(v) && std::fabs(v) < 1e15)
            std::snprintf(number, sizeof number, "%lld", static_cast<long long>(v));
        else std::snprintf(number, sizeof number, "%g", v);
        out += (i ? ", " : "") + args[i].first + "=" + number;
    }
    if (result < 0) std::snprintf(number, sizeof number, ") = 0x%08X", static_cast<unsigned>(result));
    else std::snprintf(number, sizeof number, ") = %d", static_cast<int>(result));
    return out + number;
}

void EnableTrace(bool on) {
    M().tracing = on;
    UpdateGate();
}
const std::vector<TraceCall>& Trace() {
    return M().trace;
}
void ClearTrace() {
    M().trace.clear();
}

void FailCall(std::string_view method, HRESULT result, int nth) {
    M().faults.push_back({std::string(method), result, nth < 1 ? 1 : nth});
    UpdateGate();
}

void ClearFaults() {
    M().faults.clear();
    UpdateGate();
}

}  // namespace softdx
