// Pictures as a frame refers to them: materials and particles by a small id (TextureTable), the
// canvas's pictures packed into one page (UiAtlas) so a whole screen draws in very few calls.
// Both are plain memory; the GL renderer uploads what they hold.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/render/gl/Pictures.h"

namespace platform::gl {

class TextureTable {
 public:
  // The id of the picture `name`; 0 (plain white) for an empty name or one that is no picture
  // (said once on standard error).
  uint16_t Id(const std::string& name);
  // The picture of an id, or nullptr for 0.
  const Picture* PictureOf(uint16_t id) const;
  size_t Count() const { return pictures_.size(); }

 private:
  std::map<std::string, uint16_t> ids_;
  std::vector<const Picture*> pictures_;  // id - 1
};

class UiAtlas {
 public:
  static constexpr int kSize = 1024;
  static constexpr int kPadding = 2;

  struct Region {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // v0 at the picture's top row
    int width = 0, height = 0;
    int border[4] = {0, 0, 0, 0};  // left, bottom, right, top in picture pixels
  };

  UiAtlas();
  // The region of picture `name`, packed on first use; the plain white region for an empty name
  // or an unknown one (said once on standard error).
  const Region& Find(const std::string& name);
  const Region& White() const { return regions_.at(""); }

  const std::vector<uint8_t>& Pixels() const {
    return pixels_;
  }  // kSize x kSize RGBA, top row first
  // Whether pictures were packed since the last call.
  bool TakeDirty();

 private:
  bool Pack(const Picture& p, Region& out);

  std::vector<uint8_t> pixels_;
  std::map<std::string, Region> regions_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  bool dirty_ = true;
};

}  // namespace platform::gl
