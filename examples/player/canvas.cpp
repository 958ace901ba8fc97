/*
 * Blends boxes and text into a caller's block of 32-bit pixels. FillBox and Write both work out a
 * coverage from 0 to 1 for each pixel of their box and pass it to Paint, which clips and blends.
 * Paint mixes with what is already stored, so the constructor clears the memory first, and the
 * order of calls decides what lies in front.
 */
#include "examples/player/canvas.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "framework/unique_handle.h"

namespace example {
namespace {

using UniqueDc = std::unique_ptr<std::remove_pointer_t<HDC>, zel::ClosedBy<DeleteDC>>;
using UniqueGdiObject = std::unique_ptr<void, zel::ClosedBy<DeleteObject>>;

// The system takes another face where this one is missing.
constexpr const wchar_t* kFace = L"DejaVu Sans";

}  // namespace

CCanvas::CCanvas(BYTE* memory, SIZE size)
    : m_Size(size), m_Pixels(reinterpret_cast<Pixel*>(memory), static_cast<size_t>(size.cx) * size.cy) {
    std::ranges::fill(m_Pixels, Pixel{});
}

void CCanvas::FillBox(const RECT& box, int cornerRadius, Pixel colour) {
    // How far a pixel's centre lies beyond the straight part of a side, or 0 alongside it. With a
    // radius of 10 and a side at 0, pixel 2 gives 10 - 2.5 = 7.5.
    const auto intoCorner = [&](LONG at, LONG from, LONG to) {
        return std::max({from + cornerRadius - (at + 0.5), at + 0.5 - (to - cornerRadius), 0.0});
    };
    for (LONG y = box.top; y < box.bottom; ++y) {
        for (LONG x = box.left; x < box.right; ++x) {
            const double dx = intoCorner(x, box.left, box.right);
            const double dy = intoCorner(y, box.top, box.bottom);
            // Only a pixel beyond both straight parts is in a corner. The added half softens the
            // rim over one pixel: dx 7.5 and dy 6.5 lie 9.92 from the centre, so coverage is 0.58.
            Paint(x, y, colour, dx > 0 && dy > 0 ? std::clamp(cornerRadius + 0.5 - std::hypot(dx, dy), 0.0, 1.0) : 1.0);
        }
    }
}

// GDI knows no alpha, so it writes white on black, and the brightness says how much of each pixel the text covers.
void CCanvas::Write(const RECT& box, std::wstring_view text, Font font, Pixel colour) {
    RECT mask{0, 0, box.right - box.left, box.bottom - box.top};
    BITMAPINFO format{};
    // The negative height puts the top row first, and 32-bit rows have no padding, so the loop
    // below reads the mask straight through.
    format.bmiHeader = {sizeof format.bmiHeader, mask.right, -mask.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const UniqueGdiObject bitmap(CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
    const UniqueGdiObject face(CreateFontW(-font.height, 0, 0, 0, font.weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                           OUT_TT_PRECIS, 0, ANTIALIASED_QUALITY, FF_SWISS, kFace));
    // Declared last and so destroyed first: the bitmap and the font must not be deleted while a DC
    // has them selected.
    const UniqueDc dc(CreateCompatibleDC(nullptr));
    if (!bitmap || !face || !dc) {
        throw std::runtime_error("GDI could not prepare to write text");
    }
    SelectObject(dc.get(), bitmap.get());
    SelectObject(dc.get(), face.get());
    SetTextColor(dc.get(), RGB(255, 255, 255));
    SetBkMode(dc.get(), TRANSPARENT);
    DrawTextW(dc.get(), text.data(), static_cast<int>(text.size()), &mask, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // GDI may batch its drawing; the bits are complete only after a flush.
    GdiFlush();

    const auto* written = static_cast<const Pixel*>(bits);
    for (LONG y = box.top; y < box.bottom; ++y) {
        for (LONG x = box.left; x < box.right; ++x) {
            Paint(x, y, colour, (written++)->green / 255.0);
        }
    }
}

void CCanvas::Paint(LONG x, LONG y, Pixel colour, double coverage) {
    const double front = coverage * colour.alpha / 255;
    // Leaving at 0 also keeps mix from dividing by zero over a transparent pixel.
    if (front == 0 || x < 0 || x >= m_Size.cx || y < 0 || y >= m_Size.cy) {
        return;
    }
    Pixel& pixel = m_Pixels[y * m_Size.cx + x];
    const double back = (1 - front) * pixel.alpha / 255;
    const auto round = [](double value) { return static_cast<BYTE>(std::lrint(value)); };
    // Weighting by both alphas keeps a transparent pixel's colour out: opaque red at coverage 0.5
    // over nothing stays red 255, with alpha 128.
    const auto mix = [&](BYTE over, BYTE under) { return round((over * front + under * back) / (front + back)); };
    pixel = {mix(colour.blue, pixel.blue), mix(colour.green, pixel.green), mix(colour.red, pixel.red),
             round(255 * (front + back))};
}

}  // namespace example
