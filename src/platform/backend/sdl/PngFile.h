// PNG files of screen pictures: screenshots are written with these, tests read them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Writes an RGBA picture (rows from the top) as an 8-bit RGB PNG; the alpha channel is left out.
// False with `error` ("FILE: fault") when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error);

// Reads any PNG into 8-bit RGBA rows from the top.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba,
             std::string& error);

}  // namespace platform
