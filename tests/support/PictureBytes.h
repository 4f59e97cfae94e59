#pragma once
// Picture files for tests: a GIF of one pixel written out field by field, and the bytes of files.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <vector>

using Bytes = std::vector<uint8_t>;

// 1 x 1 with two global colours, the one given and black, whose only pixel is colour `index`; every
// colour gives a file of the same size.
Bytes onePixelGif(uint8_t red, uint8_t green, uint8_t blue, uint8_t index = 0);

Bytes readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, const Bytes& bytes);

// The bytes with `values` written over them from `offset` on.
Bytes patched(Bytes bytes, std::size_t offset, std::initializer_list<uint8_t> values);
