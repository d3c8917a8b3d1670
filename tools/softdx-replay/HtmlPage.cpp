// tools/softdx-replay/HtmlPage.cpp: one self-contained page (no network, no other
// file) to step through a captured frame: the frame, its drawing calls, and for
// the call chosen its arguments, the states in force, the texture it samples and
// its target before and after, the changed pixels outlined. Each target starts
// from one image; every call adds the rectangle of pixels it changed, so the page
// stays small however many calls there are. Images are PNGs in data URLs.
#include "HtmlPage.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <unordered_map>

namespace {

// Turns each three bytes into four digits of six bits and pads the end with '='. "Man" is 0x4D616E
// and gives "TWFu".
std::string Base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups of four digits: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size, not i < size - 2, because the unsigned subtraction would wrap for
    // inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // Each byte goes through uint8_t first: where char is signed, a byte from 0x80 up would
        // otherwise spread its sign over the higher bits.
        const uint32_t v =
            uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
    }
    // One or two bytes are left over. "M" becomes "TQ==" and "Ma" becomes "TWE=": the missing
    // bytes count as zero bits, and the third digit is written only if there is a second byte.
    if (i < bytes.size()) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Makes data URLs by way of one scratch file, because SavePng writes to a path. The file lasts as
// long as the object and is overwritten for each image, so calls must not overlap. Do not copy an
// encoder: the copy's destructor would remove the file the other still uses.
class PngEncoder {
public:
    PngEncoder() {
        // mkstemp replaces the X's in place, so the name has to be a writable array. It also
        // creates the file; the descriptor is closed at once because only the name is used later.
        char name[] = "/tmp/softdx-replay-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) {
            close(fd);
            path_ = name;
        }
    }
    ~PngEncoder() {
        if (!path_.empty()) std::remove(path_.c_str());
    }
    bool ok() const { return !path_.empty(); }
    // A data URL of the frame as PNG, or "" when it is empty or cannot be made.
    std::string DataUrl(const softdx::Frame& frame) {
        // The page copes with an empty URL: a start image that does not load leaves a blank
        // canvas, and a draw with an empty patch is passed over when the target is rebuilt.
        if (frame.width <= 0 || frame.height <= 0 || !softdx::SavePng(frame, path_)) return "";
        std::ifstream in(path_, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return "data:image/png;base64," + Base64(bytes);
    }

private:
    std::string path_;
};

// Copies columns x0 up to but not including x1, and rows y0 to y1 likewise; the rectangle must lie
// inside f. Cropping 3,2 to 7,5 gives 4 x 3 pixels, and source pixel (5, 4) lands at index 2 * 4 +
// 2 = 10.
softdx::Frame Crop(const softdx::Frame& f, int x0, int y0, int x1, int y1) {
    softdx::Frame out;
    out.width = x1 - x0;
    out.height = y1 - y0;
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) out.pixels[size_t(y - y0) * size_t(out.width) + size_t(x - x0)] = f.at(x, y);
    return out;
}

// Returns the text as a quoted literal that holds both as JSON and inside the page's script.
std::string Json(const std::string& s) {
    std::string out = "\"";
    // Read as unsigned so that UTF-8 bytes from 0x80 up do not compare below 0x20. They are copied
    // unchanged, and the page declares UTF-8.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') out += '\\', out += char(c);
        else if (c == '<') out += "\\u003c";  // never closes the script element
        else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else out += char(c);
    }
    return out + "\"";
}

// Nine significant digits are enough to tell any two floats apart. The caller puts the result in
// quotes, so an infinity or NaN among the arguments does not break the data.
std::string Number(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// The template: @TITLE@ occurs twice, @DATA@ once, as a JavaScript object literal. The script
// loads all start images and patches first, then rebuilds a target for a chosen call by drawing
// its start image and, in order, the patches of earlier draws on that target. Each patch's
// rectangle is cleared first, so transparent pixels replace what was there instead of blending
// with it. The field names used here must match those WriteHtmlPage emits. Captured text is set
// through textContent, so it is not parsed as markup.
const char* kPage = R"PAGE(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>softdx capture: @TITLE@</title>
<style>
body{font:13px/1.4 sans-serif;margin:0;display:flex;height:100vh;background:#1e1f22;color:#ddd}
#calls{width:34%;overflow:auto;border-right:1px solid #444;margin:0;padding:0;list-style:none}
#calls li{padding:2px 6px;cursor:pointer;font-family:monospace;white-space:nowrap}
#calls li.sel{background:#35507a}
main{flex:1;overflow:auto;padding:8px 12px}
canvas,img{image-rendering:pixelated;border:1px solid #555;background:repeating-conic-gradient(#777 0 25%,#999 0 50%) 0 0/16px 16px;max-width:100%}
table{border-collapse:collapse;font-family:monospace}td{padding:0 8px 0 0;vertical-align:top}
.row{display:flex;gap:12px;flex-wrap:wrap;align-items:flex-start}h2{font-size:14px;margin:10px 0 4px}
input[type=range]{width:100%}
</style></head><body>
<ul id="calls"></ul>
<main>
<div><b>@TITLE@</b>: <span id="check">checking</span></div>
<input id="slider" type="range" min="0" value="0">
<h2 id="heading"></h2>
<div class="row">
<div><h2>the frame the host saw</h2><img id="frame" alt="frame" style="max-width:560px"></div>
<div><h2>arguments</h2><table id="args"></table></div>
<div><h2>vertices</h2><table id="vertices"></table></div>
<div style="max-height:420px;overflow:auto"><h2>states in force</h2><table id="states"></table></div>
<div><h2>texture sampled</h2><img id="texture" alt="no texture"></div>
</div>
<div class="row">
<div style="max-width:49%"><h2>target before</h2><canvas id="before"></canvas></div>
<div style="max-width:49%"><h2>target after (changed pixels outlined)</h2><canvas id="after"></canvas></div>
</div>
</main>
<script>
const capture = @DATA@;
const load = src => new Promise(done => { const i = new Image(); i.onload = () => done(i); i.onerror = () => done(null); i.src = src; });
(async () => {
  const list = document.getElementById('calls'), slider = document.getElementById('slider');
  document.getElementById('frame').src = capture.frame;
  const starts = {}, patches = [];
  for (const [id, src] of Object.entries(capture.starts)) starts[id] = await load(src);
  for (const d of capture.draws) patches.push(d.patch ? await load(d.patch) : null);
  capture.draws.forEach((d, i) => {
    const li = document.createElement('li');
    li.textContent = d.index + '  ' + d.text;
    li.onclick = () => show(i);
    list.appendChild(li);
  });
  const listed = list.children.length;
  const check = document.getElementById('check');
  check.textContent = 'calls listed: ' + listed + ' of ' + capture.drawCount + ' drawing calls (' + capture.callCount + ' calls in all): ' + (listed === capture.drawCount ? 'ok' : 'MISMATCH');
  check.dataset.ok = String(listed === capture.drawCount);
  slider.max = Math.max(0, listed - 1);
  slider.oninput = () => show(+slider.value);
  // The target as it was after the first n drawing calls on it.
  function stateOf(target, n) {
    const c = document.createElement('canvas'), s = starts[target];
    if (!s) return c;
    c.width = s.width; c.height = s.height;
    const g = c.getContext('2d');
    g.drawImage(s, 0, 0);
    for (let i = 0; i < n; i++) {
      const d = capture.draws[i];
      if (d.target === target && patches[i]) { g.clearRect(d.box[0], d.box[1], d.box[2] - d.box[0], d.box[3] - d.box[1]); g.drawImage(patches[i], d.box[0], d.box[1]); }
    }
    return c;
  }
  function paint(id, from, box) {
    const c = document.getElementById(id);
    c.width = from.width; c.height = from.height;
    const g = c.getContext('2d');
    g.drawImage(from, 0, 0);
    if (box) { g.strokeStyle = '#ff2d55'; g.lineWidth = 1; g.strokeRect(box[0] - 0.5, box[1] - 0.5, box[2] - box[0] + 1, box[3] - box[1] + 1); }
  }
  function table(id, rows) {
    const t = document.getElementById(id);
    t.innerHTML = '';
    for (const [k, v] of rows) { const r = t.insertRow(); r.insertCell().textContent = k; r.insertCell().textContent = v; }
  }
  function show(i) {
    if (!listed) return;
    const d = capture.draws[i];
    [...list.children].forEach((li, j) => li.classList.toggle('sel', j === i));
    list.children[i].scrollIntoView({block: 'nearest'});
    slider.value = i;
    document.getElementById('heading').textContent = 'call ' + d.index + ': ' + d.method + ' = ' + d.result + (d.box ? '' : ' (no pixel changed)');
    table('args', d.args);
    const vt = document.getElementById('vertices');
    vt.innerHTML = d.vertices.length ? '<tr><td>sx</td><td>sy</td><td>sz</td><td>rhw</td><td>colour</td><td>tu</td><td>tv</td></tr>' : '';
    for (const v of d.vertices) { const r = vt.insertRow(); for (const x of v) r.insertCell().textContent = x; }
    table('states', d.states.map(([k, v]) => [k, v + ' (0x' + (v >>> 0).toString(16) + ')']));
    const tex = document.getElementById('texture');
    if (d.texture >= 0) tex.src = capture.textures[d.texture]; else tex.removeAttribute('src');
    paint('before', stateOf(d.target, i), null);
    paint('after', stateOf(d.target, i + 1), d.box);
  }
  // Open on the last draw that sampled a texture: the most there is to see.
  let start = listed - 1;
  while (start > 0 && capture.draws[start].texture < 0) start--;
  // page.html#call=N opens on call N.
  const asked = /call=(\d+)/.exec(location.hash);
  if (asked) { const at = capture.draws.findIndex(d => d.index === +asked[1]); if (at >= 0) start = at; }
  show(Math.max(0, start));
})();
</script></body></html>
)PAGE";

}  // namespace

// Steps through the calls once in order, writing the JSON for the draws into streams on the way,
// then fills the template and puts the page in place. Every failure returns false, and error must
// not be null, since messages are assigned through it. Those returns use the comma operator: the
// message is assigned first, then false is the value returned.
bool WriteHtmlPage(softdx::Replay& replay, const std::string& capturePath, const std::string& out, std::string* error) {
    PngEncoder png;
    if (!png.ok()) return *error = "cannot write a scratch file for the page's images", false;
    if (!replay.Start(error)) return false;
    const auto& calls = replay.Calls();
    std::map<uint32_t, softdx::Frame> last;  // each target as the previous drawing call left it
    std::unordered_map<uint64_t, int> textureIndex;
    std::ostringstream starts, draws, textures;
    int drawCount = 0, textureCount = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        const auto& call = calls[i];
        // 0 stands for no target, both for calls that draw nothing and for a draw without one.
        const uint32_t target = call.draws ? replay.TargetIdOf(i) : 0;
        // Only the first draw on a target needs a replay to just before the call. Later draws
        // compare with the frame the previous draw left in the map.
        if (target && !last.count(target)) {  // the target as the call finds it
            if (!replay.RunBefore(i, error)) return false;
            softdx::Frame before = replay.TargetOf(i);
            last[target] = before;
            // The comma goes before every entry but the first, which is recognised by the stream
            // still being empty. Target ids are quoted because they serve as object keys; the
            // draws quote theirs too, so the script can look them up.
            starts << (starts.tellp() > 0 ? "," : "") << "\"" << target << "\":" << Json(png.DataUrl(before));
        }
        // Calls that draw nothing are run as well, since they can set up state for later draws.
        // The queries on call i below rely on the replay standing just after it.
        if (!replay.RunThrough(i, error)) return false;
        if (!call.draws) continue;
        const uint32_t id = replay.TargetIdOf(i);
        softdx::Frame after = replay.TargetOf(i);
        // A reference into the map, so that the move at the end of the loop body updates the
        // stored frame for the next draw on this target.
        softdx::Frame& before = last[id];
        // The box starts inverted and grows around each differing pixel; its right and bottom
        // edges are exclusive. Changes at (3, 2) and (6, 4) give 3,2 to 7,5. With no change x1
        // stays 0, and the box counts as empty below.
        int x0 = after.width, y0 = after.height, x1 = 0, y1 = 0;
        if (before.width == after.width && before.height == after.height) {
            for (int y = 0; y < after.height; ++y)
                for (int x = 0; x < after.width; ++x)
                    if (after.at(x, y) != before.at(x, y)) {
                        if (x < x0) x0 = x;
                        if (y < y0) y0 = y;
                        if (x >= x1) x1 = x + 1;
                        if (y >= y1) y1 = y + 1;
                    }
        } else {
            // Frames of different size cannot be compared pixel by pixel, so the whole new frame
            // counts as changed.
            x0 = y0 = 0, x1 = after.width, y1 = after.height;
        }
        std::string texture;
        if (call.method == "IDirect3DDevice3::DrawPrimitive") {
            // Most draws sample a texture an earlier one did: encode each content once.
            const softdx::Frame sampled = replay.TextureOf(i);
            if (sampled.width > 0) {
                // The key starts from both dimensions, so equal pixels in another shape give
                // another key. Each pixel is then mixed in by xor and a multiplication that wraps
                // at 64 bits, which makes the order of pixels count. The key alone decides whether
                // two textures are the same.
                uint64_t key = uint64_t(sampled.width) << 32 | uint32_t(sampled.height);
                for (uint32_t p : sampled.pixels) key = (key ^ p) * 0x100000001B3ull;
                // Inserts only if the key is new, with the position the image is about to take in
                // the textures array. Draws sampling A, B, A get 0, 1, 0, and only two images are
                // stored.
                auto [it, added] = textureIndex.try_emplace(key, textureCount);
                if (added) {
                    textures << (textureCount ? "," : "") << Json(png.DataUrl(sampled));
                    ++textureCount;
                }
                texture = std::to_string(it->second);
            }
        }
        // index is the call's number in the capture, which the page's #call=N looks for. It
        // differs from the draw's place in this array as soon as other calls lie between the
        // draws.
        draws << (drawCount ? ",\n" : "") << "{\"index\":" << call.index << ",\"method\":" << Json(call.method)
              << ",\"text\":" << Json(call.text()) << ",\"result\":" << call.result << ",\"target\":\"" << id << "\"";
        draws << ",\"args\":[";
        for (size_t a = 0; a < call.args.size(); ++a)
            draws << (a ? "," : "") << "[" << Json(call.args[a].first) << "," << Json(Number(call.args[a].second))
                  << "]";
        draws << "],\"states\":[";
        const auto states = replay.StatesOf(i);
        for (size_t s = 0; s < states.size(); ++s)
            draws << (s ? "," : "") << "[" << Json(states[s].first) << "," << states[s].second << "]";
        draws << "],\"vertices\":[";
        const auto vertices = replay.VerticesOf(i);
        // At most 64 vertices of a call are listed; longer lists are cut there.
        for (size_t v = 0; v < vertices.size() && v < 64; ++v) {
            const D3DTLVERTEX& x = vertices[v];
            // Six floats of at most 16 characters, a quoted colour of 10, six commas, two brackets
            // and the terminator make 115, well within 160.
            char row[160];
            std::snprintf(row, sizeof row, "[%.9g,%.9g,%.9g,%.9g,\"%08X\",%.9g,%.9g]", x.sx, x.sy, x.sz, x.rhw,
                          unsigned(x.color), x.tu, x.tv);
            draws << (v ? "," : "") << row;
        }
        // The page treats a negative number as no texture and clears the image.
        draws << "],\"texture\":" << (texture.empty() ? "-1" : texture);
        // A null box makes the page say that no pixel changed and leave out the outline; a null
        // patch is skipped when the target is rebuilt.
        if (x1 > x0 && y1 > y0)
            draws << ",\"box\":[" << x0 << "," << y0 << "," << x1 << "," << y1
                  << "],\"patch\":" << Json(png.DataUrl(Crop(after, x0, y0, x1, y1)));
        else draws << ",\"box\":null,\"patch\":null";
        draws << "}";
        // Has to come after the crop above, because the move leaves after without its pixels.
        before = std::move(after);
        ++drawCount;
    }
    // Runs the replay to its end, so that Shown below returns the final frame and not the state
    // after some draw.
    if (!replay.RunAll(error)) return false;
    std::ostringstream data;
    data << "{\"callCount\":" << calls.size() << ",\"drawCount\":" << drawCount
         << ",\"frame\":" << Json(png.DataUrl(replay.Shown())) << ",\"starts\":{" << starts.str() << "},\"textures\":["
         << textures.str() << "],\"draws\":[" << draws.str() << "]}";
    std::string page = kPage;
    // Without a slash find_last_of returns npos, and npos + 1 wraps to 0, which keeps the whole
    // path. "captures/a.bin" gives "a.bin".
    const std::string title = capturePath.substr(capturePath.find_last_of('/') + 1);
    std::string safeTitle;
    // Characters with a meaning in HTML become '_', since the title goes into the markup as it is.
    for (char c : title) safeTitle += (c == '<' || c == '>' || c == '&' || c == '"') ? '_' : c;
    // Must run before the data goes in: captured text could itself contain the marker, and the
    // search would then change it.
    for (size_t at; (at = page.find("@TITLE@")) != std::string::npos;) page.replace(at, 7, safeTitle);
    page.replace(page.find("@DATA@"), 6, data.str());
    // Lies next to the target, so that the rename stays within one file system and an existing
    // page is replaced in one step.
    const std::string temp = out + ".part";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file << page;
        // Pushes the buffered bytes out so that a full disk shows in the check below. The block
        // then closes the stream before the file is renamed.
        file.flush();
        if (!file) {
            std::remove(temp.c_str());
            return *error = "cannot write " + out, false;
        }
    }
    // If the rename fails the finished scratch page is removed, and whatever was at out stays as
    // it was.
    if (std::rename(temp.c_str(), out.c_str()) != 0) {
        std::remove(temp.c_str());
        return *error = "cannot write " + out, false;
    }
    return true;
}
