#pragma once
// Pictures turned into pixels by the build (tools/bakepictures.cpp): shown
// without a PNG decoder, whose code and buffers start-up would otherwise carry.

#include <cstdint>
#include <span>

struct BakedPicture {
    const char* name;
    int width;
    int height;
    const std::uint32_t* pixels; // premultiplied ARGB32, row by row
};

std::span<const BakedPicture> BakedPictures();
