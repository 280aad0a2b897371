// Picture ids for materials and the packed page of the canvas's pictures.
#include "platform/render/gl/Textures.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Log.h"

namespace platform::gl {

// Turns picture names into what the renderer can draw with: small ids for materials, and texture
// coordinates on one packed page for the canvas. An id is a position in pictures_ plus one, so the
// first picture found gets 1 and 0 stays free for plain white. The atlas copies a picture into its
// page on the first request, marks the page dirty, and remembers the answer by name, even a failed
// one.
uint16_t TextureTable::Id(const std::string& name) {
  if (name.empty()) return 0;
  const auto it = ids_.find(name);
  if (it != ids_.end()) return it->second;
  const Picture* p = FindPicture(name);
  if (!p) {
    LogOnce("renderer", "no picture named '" + name + "'; drawn plain");
    return 0;
  }
  pictures_.push_back(p);
  const auto id = static_cast<uint16_t>(pictures_.size());
  ids_[name] = id;
  return id;
}

const Picture* TextureTable::PictureOf(uint16_t id) const {
  return id == 0 || id > pictures_.size() ? nullptr : pictures_[id - 1];
}

// Files the white square under the empty name, where White() looks it up and where Find turns when
// a picture fails.
UiAtlas::UiAtlas() : pixels_(static_cast<size_t>(kSize) * kSize * 4, 0) {
  Region white;
  Pack(*FindPicture("white"), white);
  // Sample the middle of the white square so filtering never reaches its edge.
  const float cu = (white.u0 + white.u1) * 0.5f, cv = (white.v0 + white.v1) * 0.5f;
  white.u0 = white.u1 = cu;
  white.v0 = white.v1 = cv;
  regions_[""] = white;
}

// Fills shelves from left to right; a picture too wide for the rest of a shelf starts a new one
// below the tallest picture so far. A 16 x 16 picture takes 20 x 20 page pixels, and the first on
// the page has its corner at (2, 2), so its u0 is 2/1024.
bool UiAtlas::Pack(const Picture& p, Region& out) {
  const int w = p.width + 2 * kPadding, h = p.height + 2 * kPadding;
  if (shelfX_ + w > kSize) {
    shelfX_ = 0;
    shelfY_ += shelfHeight_;
    shelfHeight_ = 0;
  }
  if (w > kSize || shelfY_ + h > kSize) return false;
  const int x0 = shelfX_ + kPadding, y0 = shelfY_ + kPadding;
  // Copy with the edge pixels repeated into the padding, so filtering at the border stays clean.
  for (int y = -kPadding; y < p.height + kPadding; ++y) {
    const int sy = std::clamp(y, 0, p.height - 1);
    for (int x = -kPadding; x < p.width + kPadding; ++x) {
      const int sx = std::clamp(x, 0, p.width - 1);
      std::memcpy(&pixels_[(static_cast<size_t>(y0 + y) * kSize + static_cast<size_t>(x0 + x)) * 4],
                  &p.rgba[(static_cast<size_t>(sy) * static_cast<size_t>(p.width) +
                           static_cast<size_t>(sx)) *
                          4],
                  4);
    }
  }
  shelfX_ += w;
  shelfHeight_ = std::max(shelfHeight_, h);
  const float s = 1.0f / static_cast<float>(kSize);
  out.u0 = static_cast<float>(x0) * s;
  out.v0 = static_cast<float>(y0) * s;
  out.u1 = static_cast<float>(x0 + p.width) * s;
  out.v1 = static_cast<float>(y0 + p.height) * s;
  out.width = p.width;
  out.height = p.height;
  std::copy(std::begin(p.border), std::end(p.border), std::begin(out.border));
  dirty_ = true;
  return true;
}

const UiAtlas::Region& UiAtlas::Find(const std::string& name) {
  const auto it = regions_.find(name);
  if (it != regions_.end()) return it->second;
  const Picture* p = FindPicture(name);
  Region r;
  if (!p || !Pack(*p, r)) {
    LogOnce("renderer", p ? "no room for picture '" + name + "' in the screen page; drawn plain"
                          : "no picture named '" + name + "'; drawn plain");
    return regions_[name] = White();
  }
  // Map entries stay where they are as others are added, so the returned reference outlives later
  // calls.
  return regions_[name] = r;
}

bool UiAtlas::TakeDirty() {
  const bool was = dirty_;
  dirty_ = false;
  return was;
}

}  // namespace platform::gl
