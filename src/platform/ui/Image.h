// An image: a picture by name tinted by a colour, optionally drawn only in part (fill amount).
//
// The fill amount stays in 0..1: SetFillAmount clamps, content outside 0..1 is a load error.
// type Filled draws the part given by fillMethod / fillOrigin / fillClockwise; Simple draws
// the whole picture whatever the fill amount.
#pragma once

#include <string>

#include "platform/core/FieldCodec.h"
#include "platform/render/Material.h"
#include "platform/ui/Graphic.h"

namespace platform {

// A float that content must give in 0..1.
struct UnitInterval {
  float value = 1;
};

template <>
struct FieldCodec<UnitInterval> {
  static bool Load(const Json& j, UnitInterval& out, LoadContext& ctx);
  static Json Dump(const UnitInterval& v, const DumpContext&) { return v.value; }
  static void Remap(UnitInterval&, const CloneMap&) {}
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

template <>
struct FieldCodec<ImageType> {
  static bool Load(const Json& j, ImageType& out, LoadContext& ctx);
  static Json Dump(const ImageType& v, const DumpContext&);
  static void Remap(ImageType&, const CloneMap&) {}
};

template <>
struct FieldCodec<FillMethod> {
  static bool Load(const Json& j, FillMethod& out, LoadContext& ctx);
  static Json Dump(const FillMethod& v, const DumpContext&);
  static void Remap(FillMethod&, const CloneMap&) {}
};

class Image : public Graphic {
 public:
  std::string sprite;  // the picture's name; empty draws a plain rectangle of the colour
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  Material* material = nullptr;

  float FillAmount() const { return fillAmount_.value; }
  // Clamps to 0..1.
  void SetFillAmount(float amount);

  static void Describe(ClassBuilder<Image>& c) {
    c.Field("color", &Image::color)
        .Field("fillAmount", &Image::fillAmount_)
        .Field("sprite", &Image::sprite)
        .Field("raycastTarget", &Image::raycastTarget)
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("material", &Image::material);
  }

 private:
  UnitInterval fillAmount_;
};

}  // namespace platform
