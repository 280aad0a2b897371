// The built-in pictures, drawn from distance functions and value noise.
#include "platform/render/gl/Pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include "platform/core/FloatMath.h"

namespace platform::gl {
namespace {

// Shaders may return channels outside 0..1, since Paint clamps them. The defaults make opaque
// white, which the "white" picture relies on.
struct Rgba {
  float r = 1, g = 1, b = 1, a = 1;
};

// Coverage of a shape edge at signed distance `d` (negative inside) with a one-pixel ramp.
float Coverage(float d, float pixel) {
  // The ramp is centred on the edge: d = 0 gives 0.5, half a pixel inside gives 1 and half a pixel
  // outside gives 0.
  return std::clamp(0.5f - d / pixel, 0.0f, 1.0f);
}

// The cubic is flat at both ends, so a fade starts and stops without a visible line. Needs e0 and
// e1 to differ; Smooth(0.25, 0.5, 0.375) has t = 0.5 and gives 0.5.
float Smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Tileable value noise on a `period`-cell lattice, in 0..1.
float Hash(int x, int y, int seed) {
  // Unsigned arithmetic lets the products wrap with a defined result, so every platform draws the
  // same pictures.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  // Keeps 24 bits, which a float holds exactly, so the quotient covers 0 to 1 with both ends
  // possible.
  return static_cast<float>((h ^ (h >> 16)) & 0xffffff) / static_cast<float>(0xffffff);
}

float ValueNoise(float x, float y, int period, int seed) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  // Wraps lattice indices so that opposite borders share their values. The second modulo handles
  // negatives: with period 4, index -1 becomes -1, then 3, and stays 3.
  auto at = [&](int i, int j) {
    return Hash(((i % period) + period) % period, ((j % period) + period) % period, seed);
  };
  // Eased weights level the slope at the lattice lines, which would show as creases under plain
  // linear blending.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

// Fractal noise over `octaves`, tiling over a picture of `period` base cells.
float Fractal(float u, float v, int period, int octaves, int seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    // Each octave doubles the cells, and the same number is passed as the wrap period, so every
    // layer repeats exactly over u and v in 0..1. Period 4 with three octaves uses 4, 8 and 16
    // cells.
    const int p = period << o;
    sum += ValueNoise(u * static_cast<float>(p), v * static_cast<float>(p), p, seed + o) * amp;
    norm += amp;
    amp *= 0.5f;
  }
  // Three octaves weigh 0.5 + 0.25 + 0.125 = 0.875; dividing by that sum brings the result back to
  // 0..1. At least one octave is needed.
  return sum / norm;
}

using Shader = std::function<Rgba(float u, float v, float pixel)>;  // u, v in 0..1, v up

std::unique_ptr<Picture> Paint(const std::string& name, int w, int h, const Shader& shade) {
  auto p = std::make_unique<Picture>();
  p->name = name;
  p->width = w;
  p->height = h;
  p->rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  // One pixel of the shorter side in u, v units, the width that Coverage spreads an edge over.
  const float pixel = 1.0f / static_cast<float>(std::min(w, h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Samples are taken at pixel centres, and v is flipped because rows are stored from the top:
      // with h = 4, row 0 has v = 0.875.
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
      const float v = 1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
      const Rgba c = shade(u, v, pixel);
      uint8_t* out =
          &p->rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
      const float ch[4] = {c.r, c.g, c.b, c.a};
      // Clamping comes before the conversion, so a channel of 1.2 is stored as 255 instead of
      // overflowing the byte.
      for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(std::lround(std::clamp(ch[i], 0.0f, 1.0f) * 255.0f));
    }
  return p;
}

// Distance from (u, v) to a rectangle of half size (hx, hy) with corner radius r, centred at 0.5.
float RoundRectDistance(float u, float v, float hx, float hy, float r) {
  // qx and qy are measured from the rectangle shrunk by r. Past both of its sides the distance is
  // to a corner's arc; inside it the nearer side decides. With hx = hy = 0.5 and r = 0.3, the
  // middle of the right edge gives 0.3 - 0.3 = 0, and the corner (1, 1) gives about 0.424 - 0.3 =
  // 0.124, outside.
  const float qx = std::fabs(u - 0.5f) - hx + r, qy = std::fabs(v - 0.5f) - hy + r;
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float Radius(float u, float v) {
  return Hypot(u - 0.5f, v - 0.5f);
}

Rgba Grey(float g, float a = 1) {
  return {g, g, g, a};
}

// Returns null for a name without a branch. Each branch compares the whole name, so at most one
// picture is painted per call.
std::unique_ptr<Picture> Make(const std::string& name) {
  if (name == "white") return Paint(name, 4, 4, [](float, float, float) { return Rgba{}; });
  if (name == "circle")
    return Paint(name, 128, 128, [](float u, float v, float px) {
      // The radius is 0.5 less one pixel, so the whole soft edge fits inside the picture and is
      // not cut off at its border.
      return Grey(1, Coverage(Radius(u, v) - 0.5f + px, px));
    });
  if (name == "ring")
    return Paint(name, 128, 128, [](float u, float v, float px) {
      // The distance to a centre line at 0.45, less a half width of just under 0.05, makes a band
      // that fades to nothing at radius 0.5.
      return Grey(1, Coverage(std::fabs(Radius(u, v) - 0.45f) - 0.05f + px * 0.5f, px));
    });
  if (name == "disc_soft")
    return Paint(name, 64, 64, [](float u, float v, float) {
      return Grey(1, 1.0f - Smooth(0.25f, 0.5f, Radius(u, v)));
    });
  if (name == "glow")
    return Paint(name, 64, 64, [](float u, float v, float) {
      // The cap matters in the corners, where the doubled radius reaches about 1.41 and Pow would
      // get a negative base.
      const float r = std::min(Radius(u, v) * 2.0f, 1.0f);
      return Grey(1, Pow(1.0f - r, 2.2f));
    });
  if (name == "spark")
    return Paint(name, 64, 16, [](float u, float v, float) {
      // Both values are 1 at the centre and 0 at the borders. The factor 1.6 below overshoots near
      // the middle, and clamping it there leaves a solid core.
      const float along = 1.0f - std::fabs(u - 0.5f) * 2.0f,
                  across = 1.0f - std::fabs(v - 0.5f) * 2.0f;
      return Grey(1, std::clamp(along * along * across * across * 1.6f, 0.0f, 1.0f));
    });
  if (name == "smoke")
    return Paint(name, 128, 128, [](float u, float v, float) {
      // The noise roughens the density, and the falloff is multiplied in again after the clamp, so
      // alpha still reaches zero at radius 0.5 however dense the noise is.
      const float n = Fractal(u, v, 4, 4, 11);
      const float fall = 1.0f - Smooth(0.15f, 0.5f, Radius(u, v));
      return Grey(1, std::clamp(fall * (0.35f + n), 0.0f, 1.0f) * fall);
    });
  if (name == "panel" || name == "panel_line") {
    const bool line = name == "panel_line";
    auto p = Paint(name, 64, 64, [line](float u, float v, float px) {
      // The outline takes the band from d = -0.1 to d = 0, so it lies wholly inside the shape the
      // filled panel has.
      const float d = RoundRectDistance(u, v, 0.5f - px, 0.5f - px, 0.3f);
      return Grey(1, Coverage(line ? std::fabs(d + 0.05f) - 0.05f : d, px));
    });
    // The corner radius is 0.3 x 64 = 19.2 pixels plus one pixel of inset, so a border of 24 holds
    // each round corner whole. Changing the radius or the size means checking this number.
    std::fill(std::begin(p->border), std::end(p->border), 24);
    return p;
  }
  if (name == "crosshair")
    return Paint(name, 64, 64, [](float u, float v, float px) {
      const float x = std::fabs(u - 0.5f), y = std::fabs(v - 0.5f);
      // Taking absolute offsets folds the picture, so one expression draws two opposite ticks.
      // Each runs from 0.18 to 0.46 off the centre with a half width of 0.035; max intersects the
      // two limits and min below joins the shapes.
      const float tickH = std::max(std::fabs(x - 0.32f) - 0.14f, y - 0.035f);
      const float tickV = std::max(std::fabs(y - 0.32f) - 0.14f, x - 0.035f);
      const float dot = Radius(u, v) - 0.05f;
      return Grey(1, Coverage(std::min({tickH, tickV, dot}), px));
    });
  if (name == "hitmark")
    return Paint(name, 64, 64, [](float u, float v, float px) {
      // The crosshair's ticks turned by 45 degrees, farther out, with no centre dot.
      const float a = std::fabs((u - 0.5f) + (v - 0.5f)) * 0.7071f,
                  b = std::fabs((u - 0.5f) - (v - 0.5f)) * 0.7071f;
      // a and b are distances from the two diagonals, so the ticks run from 0.20 to 0.46 along
      // them.
      const float tickA = std::max(std::fabs(a - 0.33f) - 0.13f, b - 0.04f);
      const float tickB = std::max(std::fabs(b - 0.33f) - 0.13f, a - 0.04f);
      return Grey(1, Coverage(std::min(tickA, tickB), px));
    });
  if (name == "disc_rim")
    return Paint(name, 128, 128, [](float u, float v, float px) {
      // A disc at a third of full strength inside a full-strength rim a twentieth of its size.
      const float r = Radius(u, v);
      const float inside = Coverage(r - 0.5f + px, px),
                  rim = Coverage(std::fabs(r - 0.475f) - 0.025f, px);
      // Taking the larger value instead of the sum keeps the rim even where the disc lies under
      // it.
      return Grey(1, std::max(inside * 0.35f, rim));
    });
  if (name == "arrow")
    return Paint(name, 64, 64, [](float u, float v, float px) {
      // A triangle with its tip at the right edge's middle.
      const float d = std::max({0.15f - u, (v - 0.5f) * 0.894f + (u - 0.85f) * 0.447f,
                                (0.5f - v) * 0.894f + (u - 0.85f) * 0.447f});
      // d is the largest of three half-plane distances, so a point is inside only when all three
      // are negative. Both slanted edges are zero at (0.85, 0.5), the tip.
      return Grey(1, Coverage(d, px));
    });
  if (name == "gradient")
    return Paint(name, 4, 64, [](float, float v, float) { return Grey(1, v); });
  // The patterns from here on are collected in one variable, so that the repeat flag is set in a
  // single place at the end.
  std::unique_ptr<Picture> tiled;
  if (name == "noise")
    tiled = Paint(name, 128, 128, [](float u, float v, float) {
      return Grey(0.55f + 0.45f * Fractal(u, v, 4, 5, 3));
    });
  if (name == "checker")
    tiled = Paint(name, 64, 64, [](float u, float v, float) {
      // The parity of column plus row picks the grey. Eight checks a side is an even count, so the
      // colours still alternate across a repeat.
      const bool odd = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2;
      return Grey(odd ? 0.78f : 0.92f);
    });
  if (name == "wood")
    tiled = Paint(name, 128, 128, [](float u, float v, float) {
      const float plank = std::floor(v * 4.0f);
      const float seam =
          Smooth(0.0f, 0.03f, std::fabs(std::fmod(v * 4.0f, 1.0f) - 0.5f) * 2.0f - 0.94f);
      // Six whole waves across u join up at the border. The noise that bends them is seeded with
      // the plank's number, so neighbouring planks differ.
      const float grain =
          0.5f + 0.5f * Sin((u * 6.0f + Fractal(u, v, 2, 3, 7 + static_cast<int>(plank)) * 3.0f) *
                            6.2832f);
      const float shade = 0.82f + 0.1f * grain + 0.08f * Hash(static_cast<int>(plank), 0, 5);
      const float s = shade * (1.0f - 0.5f * (1.0f - seam));
      return Rgba{s, s * 0.86f, s * 0.7f, 1};
    });
  if (name == "metal")
    tiled = Paint(name, 128, 128, [](float u, float v, float) {
      // Far more cells along v than along u stretch the noise into thin streaks: 4 by 64 makes
      // cells sixteen times as wide as high.
      const float brush = ValueNoise(u * 4.0f, v * 64.0f, 64, 9) * 0.5f +
                          ValueNoise(u * 16.0f, v * 128.0f, 16, 10) * 0.5f;
      return Grey(0.72f + 0.2f * brush);
    });
  if (name == "stripes")
    tiled = Paint(name, 64, 64, [](float u, float v, float px) {
      // u + v grows by a whole number from one border to the other, a multiple of 0.5, so the
      // stripes meet when repeated. The middle half of each period becomes the dark band.
      const float t = std::fmod(u + v, 0.5f) / 0.5f;
      const float a = Coverage((std::fabs(t - 0.5f) - 0.25f) * 0.5f, px);
      return Rgba{1.0f - a * 0.88f, 0.8f - a * 0.7f, 0.1f, 1};
    });
  if (name == "grass")
    tiled = Paint(name, 128, 128, [](float u, float v, float) {
      // The coarse noise scales all three channels, while the fine speckle is added to red and
      // green only.
      const float n = Fractal(u, v, 4, 5, 21), fine = ValueNoise(u * 64.0f, v * 64.0f, 64, 22);
      const float g = 0.75f + 0.25f * n;
      return Rgba{0.55f * g + 0.1f * fine, 0.85f * g + 0.1f * fine, 0.45f * g, 1};
    });
  if (tiled) tiled->tiles = true;
  return tiled;
}

}  // namespace

const std::vector<std::string>& PictureNames() {
  // A new picture needs both a name here and a branch in Make: FindPicture refuses names not
  // listed, and would remember a null for a listed name that Make cannot paint.
  static const std::vector<std::string> names = {
      "white", "circle",     "ring",      "disc_soft", "glow",     "spark", "smoke",
      "panel", "panel_line", "crosshair", "hitmark",   "disc_rim", "arrow", "gradient",
      "noise", "checker",    "wood",      "metal",     "stripes",  "grass"};
  return names;
}

const Picture* FindPicture(const std::string& name) {
  // Entries are never erased and each picture has its own allocation, so returned pointers stay
  // valid as the map grows.
  static std::map<std::string, std::unique_ptr<Picture>> made;
  const auto it = made.find(name);
  if (it != made.end()) return it->second.get();
  // Checked before the map is touched, so unknown names leave no entries behind.
  if (std::find(PictureNames().begin(), PictureNames().end(), name) == PictureNames().end())
    return nullptr;
  auto& slot = made[name];
  slot = Make(name);
  return slot.get();
}

}  // namespace platform::gl
