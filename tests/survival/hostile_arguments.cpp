#include "tests/survival/hostile_arguments.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <span>
#include <string>

#include "interfaces/title_classes.h"

namespace zeltest {
namespace {

using enum ParameterKind;

constexpr size_t kPageBytes = 4096;
constexpr size_t kBufferBytes = 4 << 20;
constexpr size_t kBufferStep = kBufferBytes + kPageBytes;

std::vector<zel::ZelComBSTR> HostileTexts() {
    std::vector<zel::ZelComBSTR> texts(1);
    for (const wchar_t* text : {L"", L"A", L"A", L"A", L"B#", L"B#1", L"B#1", L"B#2", L"#", L"RAux ", L"RAux A",
                                L"RAux B#", L"RAux RAux A", L"{%s%n{}", L"\xD800", L"Captions"}) {
        texts.emplace_back(text);
    }
    texts.emplace_back(std::wstring(100'000, L'x'));
    *texts.emplace_back().Put() = zel::SysAllocStringLenDyn(L"A\0B", 3);
    *texts.emplace_back().Put() = zel::SysAllocStringByteLenDyn("A\0B", 3);
    return texts;
}

void FreeCallbackList(RegionCallbackListEntry* list, LONG count) {
    for (const RegionCallbackListEntry& entry : std::span(list, count)) {
        zel::SysFreeStringDyn(entry.InitStr);
    }
    CoTaskMemFree(list);
}

void TakeOutputs(const Method& method, const Words& words, size_t elements, Object& made) {
    for (size_t at = 0; at < method.parameters.size(); ++at) {
        const ParameterKind kind = method.parameters[at].kind;
        if (words[at] == 0) {
            continue;
        }
        if (kind == kTextOut) {
            std::for_each_n(FromWord<BSTR*>(words[at]), at == method.array ? elements : 1, zel::SysFreeStringDyn);
        } else if (kind == kObjectOut) {
            *made.Put() = *FromWord<IUnknown**>(words[at]);
        } else if (kind == kCallbackListOut && *FromWord<void**>(words[at]) != nullptr) {
            FreeCallbackList(*FromWord<RegionCallbackListEntry**>(words[at]), *FromWord<LONG*>(words[at + 1]));
        }
    }
}

}  // namespace

HostileArguments::HostileArguments(Dice& dice, std::vector<BYTE> fillings, std::vector<Object> objects)
    : m_Dice(dice),
      m_Fillings(std::move(fillings)),
      m_Objects(std::move(objects)),
      m_Texts(HostileTexts()),
      m_pPages(static_cast<BYTE*>(VirtualAlloc(nullptr, Words().size() * kBufferStep, MEM_RESERVE, PAGE_NOACCESS)),
               [](BYTE* pages) { VirtualFree(pages, 0, MEM_RELEASE); }) {
    for (size_t at = 0; at < Words().size(); ++at) {
        VirtualAlloc(EndOfBuffer(at) - kBufferBytes, kBufferBytes, MEM_COMMIT, PAGE_READWRITE);
    }
}

HRESULT HostileArguments::Call(const Method& method, void* object, Object& made) {
    size_t elements = m_Dice.OneOf<size_t>({0, 1, 3, 8, 24, 768, 768, 12'288, 12'288, 46'080});
    if (method.array != Method::kNone && m_Dice.OneIn(32)) {
        elements = kBufferBytes / method.parameters[method.array].pointeeBytes;
    }
    Words words{};
    for (size_t at = 0; at < method.parameters.size(); ++at) {
        words[at] = Argument(method.parameters[at], EndOfBuffer(at), at == method.array ? elements : 1);
    }
    if (method.count != Method::kNone) {
        const bool negative = elements == 0 && method.parameters[method.count].isSigned;
        words[method.count] = negative ? m_Dice.OneOf<LONG>({0, -1, LONG_MIN}) : elements;
    }
    // A caller that asks to wait for ever gets what it asked for.
    if (method.timeout != Method::kNone) {
        words[method.timeout] = m_Dice.OneOf<LONG>({0, 0, 0, 0, -2, LONG_MIN, 1});
    }
    // Without a size, or with a negative stride, the library has only the caller's word for where its picture lies.
    if (method.stride != Method::kNone && (elements == 0 || FromWord<LONG>(words[method.stride]) < 0)) {
        words[method.stride] = LONG_MIN;
    }
    const HRESULT result = method.call(object, words);
    TakeOutputs(method, words, elements, made);
    return result;
}

LONG HostileArguments::Number() {
    switch (m_Dice.Below(8)) {
    case 0:
        return m_Dice.OneOf<LONG>({-1, LONG_MIN, LONG_MIN + 1, LONG_MAX, LONG_MAX - 1, 1 << 30, -(1 << 30)});
    case 1:
        return m_Dice.OneOf<LONG>({-2, -25, 100, 255, 255, 256, 800, 4096, 46'341, 65'536});
    case 2:
        return m_Dice.OneIn(4) ? static_cast<LONG>(m_Dice.Any()) : m_nGlobalShot - 2 + m_Dice.Below(6);
    case 3:
        return m_Dice.Below(66);
    default:
        return m_Dice.OneOf<LONG>({0, 0, 0, 1, 1, 2, 4, 8});
    }
}

CTitleShotInfoEx HostileArguments::ShotInfo() {
    const auto type = static_cast<CTitleShotDataType>(m_Dice.Below(TitleShotDataType_Zel10 + 1));
    return Spoilt(CTitleShotInfoEx{0, type, m_Dice.Below(2), m_Dice.Below(70), m_Dice.Below(52), 255, m_Dice.Below(2)});
}

uint64_t HostileArguments::Argument(const Parameter& parameter, BYTE* end, size_t elements) {
    switch (parameter.kind) {
    case kNumber:
        return Number();
    case kLongNumber:
        return m_Dice.OneIn(4) ? m_Dice.OneOf<int64_t>({INT64_MIN, INT64_MAX, int64_t{1} << 32}) : Number();
    case kReal:
        return std::bit_cast<uint64_t>(Real());
    case kText:
        return std::bit_cast<uint64_t>(m_Dice.Among(m_Texts).Get());
    case kObject:
        return std::bit_cast<uint64_t>(m_Dice.Among(m_Objects).Get());
    default:
        const size_t bytes = elements * parameter.pointeeBytes;
        Fill(parameter, end - bytes, bytes);
        return m_Dice.OneIn(12) ? 0 : std::bit_cast<uint64_t>(end - bytes);
    }
}

void HostileArguments::Fill(const Parameter& parameter, BYTE* pointee, size_t bytes) {
    const auto put = [&](const auto& record) { std::memcpy(pointee, &record, std::min(bytes, sizeof record)); };
    std::memset(pointee, parameter.kind == kRecord ? m_Dice.Among(m_Fillings) : 0, bytes);
    if (parameter.kind == kPlacement) {
        put(Placement());
    } else if (parameter.kind == kShotInfoEx) {
        put(ShotInfo());
    } else if (parameter.kind == kShotInfo) {
        const CTitleShotInfoEx info = ShotInfo();
        put(CTitleShotInfo{info.DataType, info.ShotNumber, info.dx, info.dy});
    } else if (parameter.kind == kClass) {
        put(m_Dice.OneOf<GUID>({GUID{}, CLSID_ZelTitleTarget}));
    }
}

double HostileArguments::Real() {
    return m_Dice.OneOf<double>(
        {0.0, 0.04, 0.5, 1.0, 1.0, 10.0, 10.5, -1.0, 1e18, 1e39, DBL_MAX, -DBL_MAX, DBL_TRUE_MIN, INFINITY, NAN});
}

CRegionInfo HostileArguments::Placement() {
    const auto coordinate = [&](int limit) { return m_Dice.Below(limit + 1) & (m_Dice.OneIn(4) ? ~0 : ~1); };
    return Spoilt(CRegionInfo{coordinate(32), coordinate(24), 32 + coordinate(32), 24 + coordinate(24), Number(), 255,
                              m_Dice.Below(2), Number(), m_Dice.Below(256), Number(), Number(), 0});
}

template <class Record>
Record HostileArguments::Spoilt(const Record& plausible) {
    auto fields = std::bit_cast<std::array<LONG, sizeof(Record) / sizeof(LONG)>>(plausible);
    for (int lies = m_Dice.OneOf({0, 1, 2, 8}); lies > 0; --lies) {
        m_Dice.Among(fields) = Number();
    }
    return std::bit_cast<Record>(fields);
}

BYTE* HostileArguments::EndOfBuffer(size_t parameter) const {
    return m_pPages.get() + parameter * kBufferStep + kBufferBytes;
}

}  // namespace zeltest
