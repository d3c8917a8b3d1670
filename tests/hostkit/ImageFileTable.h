// tests/hostkit/ImageFileTable.h: the image-file library's round trips, conversions and refusals as one
// table, run through its public calls alone, so that the Linux tests (libpng and stb builds) and the
// Windows gate (the DLL under Wine) hold every build to the same rows.
#pragma once

#include <string>
#include <vector>

struct ImageFileRow {
    std::string name;
    bool passed = true;
    std::string detail;  // what differed, when it failed
};

// Runs every row, writing its files into `folder` (which must exist).
std::vector<ImageFileRow> RunImageFileTable(const std::string& folder);
