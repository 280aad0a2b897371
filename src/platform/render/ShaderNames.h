// The shader names a material may ask for. The renderer has one surface for each; "distortion"
// (bending what is behind it) draws only on particle effects; "ui/blur" (a blurred copy of what
// is behind it, "_Size" pixels wide) only on screen images, and elsewhere as "unlit/transparent".
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::array<std::string_view, 9> kShaderNames = {
    "standard",          "transparent", "unlit",
    "unlit/transparent", "additive",    "particles/additive",
    "particles/alpha",   "distortion",  "ui/blur"};

inline bool IsShaderName(std::string_view name) {
  return std::find(kShaderNames.begin(), kShaderNames.end(), name) != kShaderNames.end();
}

// "standard, transparent, ..." for error messages.
inline std::string ShaderNameList() {
  std::string out;
  for (const std::string_view n : kShaderNames) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

}  // namespace platform
