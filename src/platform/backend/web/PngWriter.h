// A PNG file of an RGBA picture, without a compression library: the image data is stored in
// uncompressed deflate blocks (a screenshot of a phone's screen is a few megabytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::web {

// `rgba` holds the rows top first, as the renderer's ReadPixels gives them.
std::string EncodePng(int width, int height, const std::vector<uint8_t>& rgba);
bool WritePngFile(const std::string& file, int width, int height, const std::vector<uint8_t>& rgba,
                  std::string& error);

}  // namespace platform::web
