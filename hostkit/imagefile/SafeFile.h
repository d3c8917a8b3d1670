// hostkit/imagefile/SafeFile.h: opening and saving files a user names, so that hostile
// paths give a clear refusal and a failed save loses nothing. Shared by the image-file
// library (both of its decoders) and the font-sheet tools.
//
// Reading opens only regular files, and never waits: a FIFO with no writer, a folder or
// a device is refused at once. Saving writes a new file beside the target and renames it
// over the target only when every byte is out; on any failure the target is as it was
// and only the file the save made is removed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace hostkit {

// Opens path for reading when it names a regular file; *bytes (when given) gets its
// length. Null otherwise, with error saying why ("it is a folder", "No such file or
// directory"); the caller names the file in its own words.
std::FILE* OpenRegularFile(const std::string& path, int64_t* bytes, std::string& error);

// The whole of a regular file of at most maxBytes bytes, read without taking more.
bool ReadRegularFile(const std::string& path, int64_t maxBytes, std::vector<uint8_t>& bytes, std::string& error);

// A save to path: write through file(), then Commit. Destroying it uncommitted (a
// failed write, an early return) removes the new file and leaves the target alone.
class FileReplacement {
public:
    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    // Creates the new file beside path. Refuses a path that exists and is not a regular
    // file (a folder, a device such as /dev/full, a FIFO). Errors say why, as above.
    bool Open(const std::string& path, std::string& error);
    std::FILE* file() const { return file_; }

    // Flushes and closes the new file, then renames it over the target. False, with the
    // target untouched, when any write, the flush or the rename failed.
    bool Commit(std::string& error);

private:
    void Abandon();

    std::FILE* file_ = nullptr;
    std::string target_, temporary_;
};

// Writes bytes to path through a FileReplacement.
bool ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace hostkit
