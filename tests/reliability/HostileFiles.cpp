// tests/reliability/HostileFiles.cpp: what a careless or hostile user hands the image-file
// library and the font-sheet tools: a folder, /dev/zero, a FIFO with no writer, damaged
// and oversized files, a device that is always full, a file-size limit, exhausted memory.
// Each row checks the clear refusal, given at once, and that nothing was lost: the file a
// failed save would have replaced is as it was, and nothing half-written lies beside it.
#include <d3ddisplay/ImageFile.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fontsheet/BdfFixture.h"

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;  // it reserves terabytes: no address-space limit fits
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr unsigned kPatienceSeconds = 30;  // a call that waits this long hangs

struct Limits {
    rlim_t fileBytes = RLIM_INFINITY;
    rlim_t addressBytes = RLIM_INFINITY;
};

// In a child process: the limits, SIGXFSZ ignored (a write past the limit fails with
// EFBIG, as a full disk fails with ENOSPC) and an alarm against hanging.
void EnterLimits(const Limits& limits) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit file{limits.fileBytes, limits.fileBytes}, address{limits.addressBytes, limits.addressBytes};
    if (setrlimit(RLIMIT_FSIZE, &file) != 0 || setrlimit(RLIMIT_AS, &address) != 0) _exit(100);
    alarm(kPatienceSeconds);
}

// The child's exit code, or 128 + the signal that ended it (SIGALRM: it hung; SIGABRT: it aborted).
int Status(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int InChild(const Limits& limits, const std::function<int()>& body) {
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t pid = fork();
    if (pid == 0) {
        EnterLimits(limits);
        try {
            _exit(body());
        } catch (...) {
            _exit(99);  // the child never returns into the test run
        }
    }
    return Status(pid);
}

struct ToolRun {
    int exitCode = -1;
    std::string err;
};

class HostileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const char* out = std::getenv("D3D_TEST_OUT");
        dir_ = fs::path(out ? out : "/tmp") / ("hostile-files-" + std::to_string(getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "folder");
        ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
        alarm(kPatienceSeconds * 4);  // a load or save that waits on the FIFO fails the test, not the run
    }
    void TearDown() override {
        alarm(0);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string Read(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename().string());
        return names;
    }

    // A character device that fails every write with "No space left on device", as
    // /dev/full does, made here so that no test can harm the real one. Empty where
    // devices cannot be made.
    std::string FullDevice() const {
        const std::string path = Path("full");
        return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0 ? path : "";
    }
    // What a save must refuse to replace: a folder, a FIFO and (where one can be made) a full device.
    std::vector<std::string> IrregularTargets() const {
        std::vector<std::string> targets = {Path("folder"), Path("fifo")};
        if (const std::string full = FullDevice(); !full.empty()) targets.push_back(full);
        return targets;
    }

    // A 256 x 256 picture of noise: its PNG is well over 20,000 bytes.
    static Image* Noise() {
        Image* image = CreateImage(256, 256, IMAGE_ARGB8888);
        uint32_t seed = 1;
        auto* pixels = reinterpret_cast<uint32_t*>(image->pixels());
        for (int i = 0; i < 256 * 256; ++i) pixels[i] = seed = seed * 1664525u + 1013904223u;
        return image;
    }

    ToolRun Tool(const char* exe, const std::vector<std::string>& args, const Limits& limits = {}) const {
        const std::string errPath = Path("stderr");
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            EnterLimits(limits);
            if (!std::freopen(errPath.c_str(), "w", stderr) || !std::freopen("/dev/null", "w", stdout)) _exit(101);
            std::vector<char*> argv{const_cast<char*>(exe)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(exe, argv.data());
            _exit(102);
        }
        ToolRun run;
        run.exitCode = Status(pid);
        run.err = Read(errPath);
        fs::remove(errPath);
        return run;
    }

    fs::path dir_;
};

std::string Chunk(const char* type, const std::string& data) {
    std::string chunk;
    for (int shift : {24, 16, 8, 0}) chunk += char(data.size() >> shift & 0xFF);
    chunk += std::string(type, 4) + data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()));
    for (int shift : {24, 16, 8, 0}) chunk += char(crc >> shift & 0xFF);
    return chunk;
}

// A PNG of a few hundred bytes that declares side x side RGBA and holds one row of it.
std::string DeclaredHugePng(uint32_t side) {
    std::string header;
    for (int shift : {24, 16, 8, 0}) header += char(side >> shift & 0xFF);
    header += header;
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, deflate, no filter, not interlaced
    const std::string row(size_t(side) * 4 + 1, '\0');
    uLongf size = compressBound(uLong(row.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(row.data()),
             uLong(row.size()));
    packed.resize(size);
    return "\x89PNG\r\n\x1a\n" + Chunk("IHDR", header) + Chunk("IDAT", packed) + Chunk("IEND", "");
}

TEST_F(HostileFiles, LoadingRefusesWhatIsNoPngAtOnceAndNamesIt) {
    Image* image = CreateImage(4, 4, IMAGE_ARGB8888);
    ASSERT_TRUE(SaveImagePng(image, Path("good.png").c_str())) << ImageFileError();
    DestroyImage(&image);
    const std::string good = Read(Path("good.png"));
    Write("empty.png", "");
    Write("cut.png", good.substr(0, good.size() - 20));
    Write("garbage.png", good.substr(0, 8) + std::string(200, '\x5A'));
    const struct {
        std::string path;
        const char* words;
    } rows[] = {
        {Path("folder"), "it is a folder"},   {"/dev/zero", "not a regular file"},
        {Path("fifo"), "not a regular file"}, {Path("empty.png"), "not a readable PNG"},
        {Path("cut.png"), "damaged PNG"},     {Path("garbage.png"), "not a readable PNG"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        for (ImageFormat format : {IMAGE_ARGB1555, IMAGE_ARGB8888}) {
            EXPECT_EQ(LoadImagePng(row.path.c_str(), format), nullptr);
            const std::string error = ImageFileError();
            EXPECT_NE(error.find(row.path), std::string::npos) << error;
            EXPECT_NE(error.find(row.words), std::string::npos) << error;
        }
    }
}

TEST_F(HostileFiles, LoadingWhenMemoryRunsOutGivesNull) {
    if (kAddressSanitizer) GTEST_SKIP() << "no address-space limit fits AddressSanitizer";
    Write("huge.png", DeclaredHugePng(16384));
    const std::string path = Path("huge.png");
    // 1200 MB: a 16-bit Image (512 MB) fits, but not a second whole-image buffer beside
    // it; 600 MB: a 32-bit Image (1 GiB) does not fit. Each load gives null, not an abort.
    const struct {
        rlim_t megabytes;
        ImageFormat format;
        const char* words;
    } rows[] = {{1200, IMAGE_ARGB1555, "damaged PNG"},
                {1200, IMAGE_ARGB4444, "damaged PNG"},
                {600, IMAGE_ARGB8888, "out of memory"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.megabytes << " MB, format " << row.format);
        const int code = InChild({RLIM_INFINITY, row.megabytes << 20}, [&] {
            if (LoadImagePng(path.c_str(), row.format) != nullptr) return 1;
            return std::string(ImageFileError()).find(row.words) == std::string::npos ? 2 : 0;
        });
        EXPECT_EQ(code, 0) << "1: loaded, 2: another error, 99: an exception, 134: aborted";
    }
}

TEST_F(HostileFiles, AFailedSaveLeavesWhatWasThere) {
    Image* small = CreateImage(2, 2, IMAGE_ARGB8888);
    ASSERT_TRUE(SaveImagePng(small, Path("keep.png").c_str())) << ImageFileError();
    DestroyImage(&small);
    const std::string kept = Read(Path("keep.png"));
    const std::set<std::string> before = Names();
    Image* noise = Noise();

    // Over a file-size limit the write fails part-way: keep.png stays as it was.
    const int code = InChild({20000, RLIM_INFINITY}, [&] {
        if (SaveImagePng(noise, Path("keep.png").c_str())) return 1;
        return std::string(ImageFileError()).find("keep.png") == std::string::npos ? 2 : 0;
    });
    EXPECT_EQ(code, 0) << "1: reported success, 2: the error does not name the file";
    EXPECT_EQ(Read(Path("keep.png")), kept);
    EXPECT_EQ(Names(), before) << "a part-written file was left behind";

    // Targets that are no regular file are refused, at once, and left in place.
    for (const std::string& target : IrregularTargets()) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(SaveImagePng(noise, target.c_str()));
        EXPECT_NE(std::string(ImageFileError()).find("not a regular file"), std::string::npos) << ImageFileError();
        EXPECT_TRUE(fs::exists(target));
    }
    DestroyImage(&noise);
}

#if defined(FONTSHEET_EXE) && defined(FONTSHEET_VIEW_EXE)

class HostileToolFiles : public HostileFiles {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(HostileFiles::SetUp());
        BdfFont font;
        font.glyphs.push_back({U'\u554A', 12, 0, -2, std::vector<std::string>(12, "#.#.#.#.#.#.")});
        font.glyphs.push_back({U'A', 6, 0, -2, std::vector<std::string>(12, "#.#...")});
        ASSERT_TRUE(WriteBdf(Path("font.bdf"), font));
        ASSERT_EQ(Tool(FONTSHEET_EXE, Sheet("sheet.bmp")).exitCode, 0);
    }
    std::vector<std::string> Sheet(const std::string& output, const std::string& font = "") const {
        return {"--size", "12", "--depth", "1", "--font", font.empty() ? Path("font.bdf") : font, "-o", Path(output)};
    }
};

// Gzip data that inflates to more than any font may be.
std::string GzipBomb(size_t bytes) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> zeros(1 << 20, 0), out(1 << 16);
    std::string packed;
    for (size_t done = 0; done < bytes; done += zeros.size()) {
        z.next_in = zeros.data();
        z.avail_in = uInt(zeros.size());
        const int flush = done + zeros.size() >= bytes ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            packed.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return packed;
}

TEST_F(HostileToolFiles, EachBadInputExitsOneNamingIt) {
    const std::string sheet = Read(Path("sheet.bmp"));
    Write("cut.bmp", sheet.substr(0, 1000));
    Write("bomb.pcf.gz", GzipBomb(size_t(150) << 20));
    const std::string folder = Path("folder"), fifo = Path("fifo"), bomb = Path("bomb.pcf.gz");
    const struct {
        const char* exe;
        std::vector<std::string> args;
        std::string names;  // what the message must name
        const char* words;
    } rows[] = {
        {FONTSHEET_EXE, Sheet("out.bmp", folder), folder, "it is a folder"},
        {FONTSHEET_EXE, Sheet("out.bmp", "/dev/zero"), "/dev/zero", "not a regular file"},
        {FONTSHEET_EXE, Sheet("out.bmp", fifo), fifo, "not a regular file"},
        {FONTSHEET_EXE, Sheet("out.bmp", bomb), bomb, "inflates to more than"},
        {FONTSHEET_EXE,
         {"--size", "12", "--depth", "1", "--font", Path("font.bdf"), "--ascii", folder, "-o", Path("out.bmp")},
         folder,
         "it is a folder"},
        {FONTSHEET_VIEW_EXE, {folder}, folder, "it is a folder"},
        {FONTSHEET_VIEW_EXE, {"/dev/zero"}, "/dev/zero", "not a regular file"},
        {FONTSHEET_VIEW_EXE, {fifo}, fifo, "not a regular file"},
        {FONTSHEET_VIEW_EXE, {Path("cut.bmp")}, Path("cut.bmp"), "shorter than its header"},
        {FONTSHEET_VIEW_EXE,
         {Path("sheet.bmp"), "--png", Path("view.png"), "--text", std::string(20000, 'A'), "--scale", "32"},
         "more than 16384 on a side",
         "--scale"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.names);
        const ToolRun run = Tool(row.exe, row.args);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(row.names), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(row.words), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(Path("out.bmp")) || fs::exists(Path("view.png")));
    }
}

TEST_F(HostileToolFiles, AFailedWriteLeavesWhatWasThere) {
    const std::string kept = Read(Path("sheet.bmp"));
    ASSERT_GT(kept.size(), 20000u);
    // Twenty lines of 200 characters at 8 times: a picture of 85 MB, its PNG far above 20,000 bytes.
    const std::string view = Path("view.png");
    std::vector<std::string> viewArgs = {Path("sheet.bmp"), "--png", view, "--scale", "8"};
    for (int line = 0; line < 20; ++line) viewArgs.insert(viewArgs.end(), {"--text", std::string(200, 'A')});
    const std::set<std::string> before = Names();

    // Under a 20,000-byte file-size limit: no sheet or picture, and the earlier sheet kept.
    EXPECT_EQ(Tool(FONTSHEET_EXE, Sheet("sheet.bmp"), {20000, RLIM_INFINITY}).exitCode, 1);
    EXPECT_EQ(Tool(FONTSHEET_EXE, Sheet("part.bmp"), {20000, RLIM_INFINITY}).exitCode, 1);
    EXPECT_EQ(Tool(FONTSHEET_VIEW_EXE, viewArgs, {20000, RLIM_INFINITY}).exitCode, 1);
    EXPECT_EQ(Read(Path("sheet.bmp")), kept);
    EXPECT_EQ(Names(), before) << "a part-written file was left behind";

    // Outputs that are no regular file are refused and left in place.
    for (const std::string& target : IrregularTargets()) {
        SCOPED_TRACE(target);
        std::vector<std::string> args = viewArgs;
        args[2] = target;
        for (const ToolRun& run :
             {Tool(FONTSHEET_EXE, {"--size", "12", "--depth", "1", "--font", Path("font.bdf"), "-o", target}),
              Tool(FONTSHEET_VIEW_EXE, args)}) {
            EXPECT_EQ(run.exitCode, 1) << run.err;
            EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << run.err;
        }
        EXPECT_TRUE(fs::exists(target));
    }

    // When memory runs out, a message and exit 1 rather than an abort.
    if (!kAddressSanitizer) {
        const ToolRun run = Tool(FONTSHEET_VIEW_EXE, viewArgs, {RLIM_INFINITY, rlim_t(48) << 20});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("out of memory"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(view));
    }
}

#endif

}  // namespace
