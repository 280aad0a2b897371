// Fonts by name, as labels name them.
//
// content/fonts/NAME.json describes one font: {"file": "OpenSans-Bold.ttf"} (the file is what a
// renderer opens; headless runs need only the name). A label without a font uses the default one.
#pragma once

#include <string>

#include "platform/core/Asset.h"
#include "platform/core/FieldCodec.h"

namespace platform {

struct Font : Asset {
  std::string file;
};

template <>
struct AssetKind<Font> {
  static const char* Name() { return "font"; }
};

// The loader of content/fonts: one file, one font named after the file.
bool LoadFontFile(const Json& file, const std::string& name, LoadContext& ctx);

}  // namespace platform
