// demo/WordWrap.cpp: the text cut into characters (markup codes riding with the character after them),
// then filled greedily into lines that the display measures.
#include "WordWrap.h"

#include <cstring>
#include <vector>

namespace {

// One character of the text as the box shows it, with the markup codes in front of it.
struct Atom {
    std::string bytes;  // as written in the text: markup codes, then the character
    bool space = false, feed = false, wide = false;
    bool closing = false, opening = false;
};

bool In(const char* list, const unsigned char* c) {
    for (const char* p = list; *p; p += 2)
        if (p[0] == char(c[0]) && p[1] == char(c[1])) return true;
    return false;
}

// ，。！？、；：）」』》 and （「『《 in GBK.
const char kClosing[] = "\xA3\xAC\xA1\xA3\xA3\xA1\xA3\xBF\xA1\xA2\xA3\xBB\xA3\xBA\xA3\xA9\xA1\xB9\xA1\xBB\xA1\xB7";
const char kOpening[] = "\xA3\xA8\xA1\xB8\xA1\xBA\xA1\xB6";

std::vector<Atom> Atoms(const char* text, bool markup) {
    std::vector<Atom> atoms;
    std::string codes;
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        Atom atom;
        if (markup && p[0] == '~' && (p[1] == 'C' || p[1] == 'F') && p[2] >= '0' && p[2] <= '9') {
            codes.append(reinterpret_cast<const char*>(p), 3);
            p += 3;
            continue;
        }
        const size_t length = markup && p[0] == '~' && p[1] == '~' ? 2 : (p[0] >= 0x80 && p[1]) ? 2 : 1;
        atom.wide = p[0] >= 0x80 && length == 2;
        atom.space = p[0] == ' ';
        atom.feed = p[0] == '\n';
        atom.closing = atom.wide && In(kClosing, p);
        atom.opening = atom.wide && In(kOpening, p);
        atom.bytes = codes + std::string(reinterpret_cast<const char*>(p), length);
        codes.clear();
        atoms.push_back(std::move(atom));
        p += length;
    }
    if (!codes.empty()) atoms.push_back(Atom{codes});
    return atoms;
}

// A line may end before atom i (i > 0): at a space, or between two wide characters the rule allows.
bool BreakBefore(const std::vector<Atom>& atoms, size_t i) {
    const Atom &a = atoms[i - 1], &b = atoms[i];
    if (b.space) return false;  // the break goes at the space itself
    if (a.space) return true;
    return a.wide && b.wide && !b.closing && !a.opening;
}

int32_t Width(IDisplay* display, const std::string& line, int32_t size, bool markup) {
    std::string plain = line;
    if (markup) display->ParseMarkup(line.c_str(), plain.data()), plain.resize(std::strlen(plain.c_str()));
    int32_t w = 0, h = 0;
    display->MeasureText(plain.c_str(), size, 0, &w, &h);
    return w;
}

std::string Join(const std::vector<Atom>& atoms, size_t from, size_t to) {
    std::string s;
    for (size_t i = from; i < to; ++i) s += atoms[i].bytes;
    return s;
}

}  // namespace

std::string WrapWords(IDisplay* display, const char* text, int32_t width, int32_t size, bool markup) {
    std::vector<Atom> atoms = Atoms(text ? text : "", markup);
    size_t start = 0;      // the first atom of the line being filled
    size_t lastBreak = 0;  // where it may end, 0: nowhere yet
    for (size_t i = 0; i < atoms.size(); ++i) {
        if (atoms[i].feed) {
            start = i + 1, lastBreak = 0;
            continue;
        }
        if (i > start && BreakBefore(atoms, i)) lastBreak = i;
        // A space that overflows is where the line ends: the next word moves on.
        if (atoms[i].space || lastBreak == 0 || Width(display, Join(atoms, start, i + 1), size, markup) <= width)
            continue;
        // Atom i overflows: end the line at the last place allowed. A space there becomes the line
        // feed; elsewhere one is put in.
        size_t next = lastBreak;
        Atom& before = atoms[lastBreak - 1];
        if (before.space) {
            before.bytes.back() = '\n';
            before.space = false, before.feed = true;
        } else {
            atoms.insert(atoms.begin() + std::ptrdiff_t(lastBreak), Atom{"\n", false, true});
            ++next, ++i;
        }
        start = next, lastBreak = 0;
        for (size_t k = start + 1; k <= i; ++k)
            if (BreakBefore(atoms, k)) lastBreak = k;
    }
    return Join(atoms, 0, atoms.size());
}

bool FitsUnbroken(IDisplay* display, const char* text, int32_t width, int32_t size, bool markup) {
    const std::string all = text ? text : "";
    for (size_t from = 0;;) {
        const size_t to = all.find('\n', from);
        if (Width(display, all.substr(from, to - from), size, markup) > width) return false;
        if (to == std::string::npos) return true;
        from = to + 1;
    }
}
