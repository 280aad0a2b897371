// Labels and images: presses, alignment names, fill amounts and fonts.
#include "platform/ui/Graphic.h"

#include "platform/content/AssetLoaders.h"
#include "platform/content/JsonReader.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace platform {

RectTransform* Graphic::GetRectTransform() const {
  // The component is looked up on each call, and the result is null for a graphic with no object
  // or no RectTransform, so callers have to test it.
  return gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr;
}

bool Graphic::TakesPressAt(Vector2 pixel) const {
  // The flags are tested before the geometry, so a graphic that ignores presses costs no lookup.
  // One without a RectTransform has no area and takes no press.
  if (!raycastTarget || !IsActiveAndEnabled()) return false;
  const RectTransform* rt = GetRectTransform();
  return rt && rt->ContainsScreenPoint(pixel);
}

// --- labels ---

namespace {
// This one table serves both TextAlignmentName and the loader, so changing a name here changes
// what content must say as well as what is reported.
const EnumNames<TextAlignment> kAlignments[] = {
    {TextAlignment::UpperLeft, "UpperLeft"},       {TextAlignment::UpperCenter, "UpperCenter"},
    {TextAlignment::UpperRight, "UpperRight"},     {TextAlignment::MiddleLeft, "MiddleLeft"},
    {TextAlignment::MiddleCenter, "MiddleCenter"}, {TextAlignment::MiddleRight, "MiddleRight"},
    {TextAlignment::LowerLeft, "LowerLeft"},       {TextAlignment::LowerCenter, "LowerCenter"},
    {TextAlignment::LowerRight, "LowerRight"}};
const EnumNames<ImageType> kImageTypes[] = {
    {ImageType::Simple, "Simple"}, {ImageType::Sliced, "Sliced"}, {ImageType::Filled, "Filled"}};
const EnumNames<FillMethod> kFillMethods[] = {{FillMethod::Horizontal, "Horizontal"},
                                              {FillMethod::Vertical, "Vertical"},
                                              {FillMethod::Radial90, "Radial90"},
                                              {FillMethod::Radial180, "Radial180"},
                                              {FillMethod::Radial360, "Radial360"}};
}  // namespace

const char* TextAlignmentName(TextAlignment a) {
  return EnumName(a, kAlignments);
}

bool FieldCodec<TextAlignment>::Load(const Json& j, TextAlignment& out, LoadContext& ctx) {
  return ReadEnum(j, out, kAlignments, "alignment", ctx);
}

// --- images ---

bool FieldCodec<UnitInterval>::Load(const Json& j, UnitInterval& out, LoadContext& ctx) {
  // The number is read into a local first, so `out` keeps its old value when the content is
  // refused.
  float v = 0;
  if (!FieldCodec<float>::Load(j, v, ctx)) return false;
  // The condition is written as a negated range so that NaN, which fails every comparison, is
  // refused as well. Both ends, 0 and 1, are accepted.
  if (!(v >= 0.0f && v <= 1.0f))
    return ctx.Fail("expected a number from 0 to 1, found " + j.dump());
  out.value = v;
  return true;
}

bool FieldCodec<ImageType>::Load(const Json& j, ImageType& out, LoadContext& ctx) {
  return ReadEnum(j, out, kImageTypes, "image type", ctx);
}

Json FieldCodec<ImageType>::Dump(const ImageType& v, const DumpContext&) {
  return EnumName(v, kImageTypes);
}

bool FieldCodec<FillMethod>::Load(const Json& j, FillMethod& out, LoadContext& ctx) {
  return ReadEnum(j, out, kFillMethods, "fill method", ctx);
}

Json FieldCodec<FillMethod>::Dump(const FillMethod& v, const DumpContext&) {
  return EnumName(v, kFillMethods);
}

void Image::SetFillAmount(float amount) {
  // NaN becomes 0, like anything below the range.
  fillAmount_.value = amount >= 1.0f ? 1.0f : (amount > 0.0f ? amount : 0.0f);
}

// --- fonts ---

bool LoadFontFile(const Json& file, const std::string& name, LoadContext& ctx) {
  if (!file.is_object())
    return ctx.Fail("expected a font {\"file\": NAME}, found " + JsonTypeName(file));
  auto font = std::make_unique<Font>();
  // The name comes from the caller and not from the JSON, where "file" is the only key listed as
  // known.
  font->name = name;
  JsonReader r(file, ctx, {"file"}, "unknown key (a font has file)");
  if (!r.Optional("file", font->file)) return false;
  // The font is handed over only after its fields have been read, so a file that fails to load
  // registers nothing and the unique_ptr frees the half-filled font. After the move `font` is
  // empty and must not be used.
  Assets<Font>::Add(std::move(font));
  return true;
}

}  // namespace platform
