#include <array>
#include <functional>
#include <thread>
#include <vector>

#include "framework/component_loader.h"
#include "interfaces/image_interfaces.h"
#include "tests/components/image/guarded_picture.h"
#include "tests/support/results.h"

namespace zeltest {
namespace {

using zelimg::Format;

template <class Interface>
zel::ZelComPtr<Interface> Create(const zel::_CLINFO& record) {
    zel::ZelComPtr<Interface> object;
    EXPECT_OK(zel::CreateFromDllByClsid(object, record.clsid)) << record.pszName;
    return object;
}

// Calls by position, as a caller does that was built from another header.
template <class... Arguments>
HRESULT CallSlot(IUnknown* object, int slot, Arguments... arguments) {
    using Method = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, Arguments...);
    return (*reinterpret_cast<Method**>(object))[slot](object, arguments...);
}

class ImageComponents : public testing::Test {
protected:
    zel::ZelComPtr<IZelTitleMixerConvert> m_pMixer = Create<IZelTitleMixerConvert>(zelimg::CLINFO_TitleMixer3);
    zel::ZelComPtr<IZelConvertImage> m_pConvert = Create<IZelConvertImage>(zelimg::CLINFO_ConvertImage);
    zel::ZelComPtr<IZelStretchImage> m_pStretch = Create<IZelStretchImage>(zelimg::CLINFO_StretchImage);
    zel::ZelComPtr<IZelCopyMemory> m_pMemory = Create<IZelCopyMemory>(zelimg::CLINFO_CopyMemory);
};

TEST_F(ImageComponents, MixerOperationsStandAtTheirPositions) {
    EXPECT_TRUE(Create<IZelTitleMixer>(zelimg::CLINFO_TitleMixer));
    EXPECT_TRUE(Create<IZelTitleMixer3>(zelimg::CLINFO_TitleMixer3));
    for (const int slot : {3, 4, 5, 9}) {
        EXPECT_RESULT(CallSlot(m_pMixer.Get(), slot), E_NOTIMPL);
    }

    // Blue with an alpha of a third meets a premultiplied green with an alpha of a fifth.
    const ULONG blue = 0x550000F0;
    const auto mixed = [&](int slot, auto... rest) {
        ULONG pixel = 0x33003000;
        EXPECT_OK(CallSlot(m_pMixer.Get(), slot, &pixel, &blue, 1, 1, 4, 4, rest...));
        return pixel;
    };
    EXPECT_EQ(mixed(6, 153, 8), 0x33000030U);
    EXPECT_EQ(mixed(7, 128, 8), 0x2A0000F0U);
    EXPECT_EQ(mixed(8, 255, 8), 0x77003040U);
    EXPECT_EQ(mixed(10, 8), 0x550000FFU);
    EXPECT_EQ(mixed(11, 255, 8, 8), 0x55000050U);
    EXPECT_EQ(mixed(12, 255, 8, 8), 0x77002050U);

    EXPECT_EQ(mixed(6, 1000, 8), 0x55000050U);
    EXPECT_EQ(mixed(6, -1, 8), 0U);
}

TEST_F(ImageComponents, FillsWriteTheirCountAndNoMore) {
    EXPECT_RESULT(CallSlot(m_pMemory.Get(), 3), E_NOTIMPL);
    EXPECT_RESULT(CallSlot(m_pMemory.Get(), 4), E_NOTIMPL);

    const auto check = [&](int slot, const std::vector<BYTE>& valueBytes, auto... value) {
        for (const int count : {0, 1, 32, 77}) {
            std::vector<BYTE> memory(400, 0xEE);
            std::vector<BYTE> expected = memory;
            for (size_t i = 0; i < count * valueBytes.size(); ++i) {
                expected[1 + i] = valueBytes[i % valueBytes.size()];
            }
            EXPECT_OK(CallSlot(m_pMemory.Get(), slot, &memory[1], count, value...));
            EXPECT_EQ(memory, expected) << "slot " << slot << ", count " << count;
            EXPECT_RESULT(CallSlot(m_pMemory.Get(), slot, &memory[1], -1, value...), E_INVALIDARG);
            EXPECT_RESULT(CallSlot(m_pMemory.Get(), slot, nullptr, 1, value...), E_POINTER);
        }
    };
    check(5, {0x80, 0x10}, USHORT{0x1080});
    check(6, {1, 2, 3, 4}, ULONG{0x04030201});
    check(7, {0});
}

// A pair of pixels in one format.
using Pair = std::array<BYTE, 8>;

struct FormatSample {
    LONG code;
    Pair white;
    Pair black;
};

constexpr FormatSample kSamples[] = {
    {8, {255, 255, 255, 255, 255, 255, 255, 255}, {0, 0, 0, 255, 0, 0, 0, 255}},
    {7, {255, 255, 255, 255, 255, 255}, {}},
    {0, {128, 235, 128, 235}, {128, 16, 128, 16}},
    {5, {235, 128, 235, 128}, {16, 128, 16, 128}},
    {768, {0, 235, 0, 128, 0, 235, 0, 128}, {0, 16, 0, 128, 0, 16, 0, 128}},
    {1280, {0, 235, 0, 128, 0, 235, 0, 128}, {0, 16, 0, 128, 0, 16, 0, 128}},
    {256, {128, 235, 128, 235, 0}, {128, 16, 128, 16, 0}},
};

TEST_F(ImageComponents, RowsAreReversedWhereCallersExpectIt) {
    for (const FormatSample& to : kSamples) {
        for (const FormatSample& from : kSamples) {
            SCOPED_TRACE(testing::Message() << "code " << from.code << " into " << to.code);
            const auto check = [&](auto& object, auto method, bool reversed, auto... rest) {
                const std::array src = {from.white, from.black};
                std::array<Pair, 2> dst = {};
                EXPECT_OK(
                    std::invoke(method, object.Get(), dst[0].data(), src[0].data(), 2, 2, 8, 8, rest..., from.code));
                EXPECT_EQ(dst[0], reversed ? to.black : to.white);
                EXPECT_EQ(dst[1], reversed ? to.white : to.black);
            };
            const auto isRgb = [](LONG code) { return code == 7 || code == 8; };
            check(m_pConvert, &IZelConvertImage::Convert, isRgb(to.code) != isRgb(from.code), to.code);

            const bool oneSideIsBgra = (to.code == 8) != (from.code == 8);
            check(m_pMixer, &IZelTitleMixerConvert::CopyConvert, oneSideIsBgra, 255, to.code);
            check(m_pMixer, &IZelTitleMixerConvert::BlendConvert, oneSideIsBgra, 255, to.code);
            if (to.code == 8) {
                check(m_pMixer, &IZelTitleMixer3::Copy, oneSideIsBgra, 255);
                check(m_pMixer, &IZelTitleMixer3::CopyWithAlpha, oneSideIsBgra, 255);
                check(m_pMixer, &IZelTitleMixer3::Blend, oneSideIsBgra, 255);
            }
        }
    }
}

TEST_F(ImageComponents, BadArgumentsAreAnsweredAndWriteNothing) {
    std::array<BYTE, 4> dst = {1, 2, 3, 4};
    const std::array<BYTE, 4> src = {9, 9, 9, 9};
    const struct {
        const char* name;
        BYTE* dst;
        const BYTE* src;
        LONG width;
        LONG rows;
        LONG code;
        HRESULT result;
    } kCases[] = {
        {"no width", dst.data(), src.data(), 0, 1, 8, S_OK},
        {"no rows and no memory", nullptr, nullptr, 1, 0, 8, S_OK},
        {"negative width", dst.data(), src.data(), -1, 0, 8, E_INVALIDARG},
        {"negative rows", dst.data(), src.data(), 1, -1, 8, E_INVALIDARG},
        {"unknown code", dst.data(), src.data(), 1, 1, 6, E_INVALIDARG},
        {"no destination", nullptr, src.data(), 1, 1, 8, E_POINTER},
        {"no source", dst.data(), nullptr, 1, 1, 8, E_POINTER},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_RESULT(m_pMixer->Blend(c.dst, c.src, c.width, c.rows, 4, 4, 255, c.code), c.result);
        EXPECT_RESULT(m_pMixer->Unpremultiply(c.dst, c.src, c.width, c.rows, 4, 4, c.code), c.result);
        EXPECT_RESULT(m_pConvert->Convert(c.dst, c.src, c.width, c.rows, 4, 4, c.code, 8), c.result);
        EXPECT_RESULT(m_pStretch->Stretch(c.dst, c.src, c.width, c.rows, 1, 1, 4, 4, c.code), c.result);
        EXPECT_RESULT(m_pStretch->Stretch(c.dst, c.src, 1, 1, c.width, c.rows, 4, 4, c.code), c.result);
    }
    EXPECT_RESULT(m_pMixer->Unpremultiply(dst.data(), src.data(), 1, 1, 4, 4, 7), E_INVALIDARG);
    EXPECT_RESULT(m_pStretch->Stretch(dst.data(), src.data(), 1, 1, 1, 1, 4, 4, 7), E_INVALIDARG);
    EXPECT_EQ(dst, (std::array<BYTE, 4>{1, 2, 3, 4}));
}

TEST_F(ImageComponents, OneScalerServesThreadsThatWantDifferentSizes) {
    const CGuardedPicture picture(Format::kBgra, 200, 60, Guard::kAfter, 1);
    const zelimg::Source src = picture.AsSource();
    const auto scaled = [&](LONG width) {
        const LONG height = width / 4;
        std::vector<BYTE> dst(size_t{4} * width * height);
        EXPECT_OK(
            m_pStretch->Stretch(dst.data(), src.data, width, height, src.width, src.height, 4 * width, src.step, 8));
        return dst;
    };

    std::vector<std::jthread> threads;
    for (const LONG width : {20, 130, 300}) {
        threads.emplace_back([&, width, expected = scaled(width)] {
            for (int round = 0; round < 300; ++round) {
                ASSERT_EQ(scaled(width), expected);
            }
        });
    }
}

}  // namespace
}  // namespace zeltest
