// What fontsheet and fontsheet-view read alike from their command lines.
#pragma once

#include <climits>
#include <string>

// A whole decimal number within [low, high], or false. Six digits at most, so that
// no value overflows before it is checked; signs and spaces are refused.
inline bool ParseNumber(const std::string& text, int& value, int low = 0, int high = INT_MAX) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoi(text);
    return value >= low && value <= high;
}
