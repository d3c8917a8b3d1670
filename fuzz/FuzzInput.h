// fuzz/FuzzInput.h: reads a fuzzer's bytes as a few fixed fields, then the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    template <class T>
    T Take() {
        T value{};
        const size_t n = sizeof(T) < size_ - at_ ? sizeof(T) : size_ - at_;
        std::memcpy(&value, data_ + at_, n);
        at_ += n;
        return value;
    }

    // The remaining bytes as a zero-terminated string (cut at an embedded zero).
    std::string Rest() const { return std::string(reinterpret_cast<const char*>(data_ + at_), size_ - at_).c_str(); }
    const uint8_t* RestData() const { return data_ + at_; }
    size_t RestSize() const { return size_ - at_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};
