// The operations of ZelConvertImage.dll on one thread, field by field as the compositor calls them.

#include "bench/harness.h"
#include "framework/component_loader.h"
#include "framework/pixel_types.h"
#include "interfaces/image_interfaces.h"

namespace zelbench {
namespace {

constexpr LONG kWidth = k1080.width;
constexpr LONG kRows = k1080.height / 2;

// UYVY pictures lie in frames of the same step, so that both formats are addressed alike.
constexpr LONG kLineBytes = 4 * kWidth;
constexpr LONG kStep = 2 * kLineBytes;

template <class Interface, class Call>
Timing MeasureFields(const zel::_CLINFO& record, Call call) {
    zel::ZelComPtr<Interface> object;
    Check(zel::CreateFromDllByClsid(object, record.clsid), "CreateFromDllByClsid");
    const CFrame dst(k1080);
    const CFrame src(k1080);
    return Measure(k1080, [&] {
        for (const LONG offset : {0L, kLineBytes}) {
            Check(call(*object.Get(), dst.Data() + offset, src.Data() + offset), record.pszName);
        }
    });
}

Timing MeasureMixer(decltype(&IZelTitleMixer3::Copy) method, LONG alpha, LONG srcFormat) {
    return MeasureFields<IZelTitleMixer3>(zelimg::CLINFO_TitleMixer3, [&](auto& mixer, BYTE* dst, const BYTE* src) {
        return (mixer.*method)(dst, src, kWidth, kRows, kStep, kStep, alpha, srcFormat);
    });
}

Timing MeasureUnpremultiply() {
    return MeasureFields<IZelTitleMixer3>(zelimg::CLINFO_TitleMixer3, [](auto& mixer, BYTE* dst, const BYTE*) {
        return mixer.Unpremultiply(dst, dst, kWidth, kRows, kStep, kStep, zel::kFormatBgra);
    });
}

Timing MeasureConvert() {
    return MeasureFields<IZelConvertImage>(zelimg::CLINFO_ConvertImage, [](auto& image, BYTE* dst, const BYTE* src) {
        return image.Convert(dst, src, kWidth, kRows, kStep, kStep, zel::kFormatUyvy, zel::kFormatBgra);
    });
}

Timing MeasureStretch() {
    return MeasureFields<IZelStretchImage>(zelimg::CLINFO_StretchImage, [](auto& image, BYTE* dst, const BYTE* src) {
        return image.Stretch(dst, src, 1280, 720 / 2, kWidth, kRows, kStep, kStep, zel::kFormatBgra);
    });
}

// No kernel looks at the pixels to take a short cut, so a destination that has long become opaque costs as much.
const CGroup kGroup({
    {"copy_bgra", [] { return MeasureMixer(&IZelTitleMixer3::Copy, 200, zel::kFormatBgra); }},
    {"blend_bgra", [] { return MeasureMixer(&IZelTitleMixer3::Blend, 200, zel::kFormatBgra); }},
    {"copy_uyvy", [] { return MeasureMixer(&IZelTitleMixer3::Copy, 255, zel::kFormatUyvy); }},
    {"convert_bgra_uyvy", MeasureConvert},
    {"unpremultiply", MeasureUnpremultiply},
    {"stretch_720", MeasureStretch},
});

}  // namespace
}  // namespace zelbench
