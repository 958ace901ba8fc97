#include "components/toolkit/memory/shared_memory.h"

#include <algorithm>
#include <bit>
#include <string_view>
#include <utility>

#include "framework/result.h"

namespace zeltk {
namespace {

// In the order of SharedKind. The digit is the version of the layout.
constexpr std::array<std::wstring_view, 4> kPrefixes{L"Local\\ZelToolkit1.Fifo.", L"Local\\ZelToolkit1.FifoEvent.",
                                                     L"Local\\ZelToolkit1.Block.", L"Local\\ZelToolkit1.Holder."};

// Another process may have made a segment whose pages are only reserved, and touching those would crash us.
bool IsCommitted(const void* view, uint64_t bytes) {
    MEMORY_BASIC_INFORMATION pages{};
    return VirtualQuery(view, &pages, sizeof(pages)) != 0 && pages.State == MEM_COMMIT && pages.RegionSize >= bytes;
}

}  // namespace

CSharedName::CSharedName(SharedKind kind, const GUID& id) {
    const std::wstring_view prefix = kPrefixes[static_cast<size_t>(kind)];
    std::ranges::copy(prefix, m_Text.begin());
    StringFromGUID2(id, &m_Text[prefix.size()], static_cast<int>(m_Text.size() - prefix.size()));
}

CSharedName::CSharedName(SharedKind kind, const CTitleFifoId& id) : CSharedName(kind, std::bit_cast<GUID>(id)) {}

HRESULT CSharedMemory::Create(const CSharedName& name, uint64_t bodyBytes) {
    const uint64_t bytes = sizeof(SegmentHeader) + bodyBytes;
    zel::UniqueHandle mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                                 static_cast<DWORD>(bytes >> 32U), static_cast<DWORD>(bytes),
                                                 name.Get()));
    if (!mapping) {
        return E_OUTOFMEMORY;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        return zel::HResultFromWin32(ERROR_ALREADY_EXISTS);
    }
    return Map(std::move(mapping), bodyBytes);
}

HRESULT CSharedMemory::Open(const CSharedName& name, uint64_t bodyBytes) {
    zel::UniqueHandle mapping(OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name.Get()));
    if (!mapping) {
        return GetLastError() == ERROR_ACCESS_DENIED ? E_ACCESSDENIED : zel::kNotFound;
    }
    return Map(std::move(mapping), bodyBytes);
}

void CSharedMemory::Close() {
    m_pView.reset();
    m_hMapping.reset();
}

HRESULT CSharedMemory::Map(zel::UniqueHandle mapping, uint64_t bodyBytes) {
    const uint64_t bytes = sizeof(SegmentHeader) + bodyBytes;
    decltype(m_pView) view(MapViewOfFile(mapping.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, bytes));
    if (!view || !IsCommitted(view.get(), bytes)) {
        return E_OUTOFMEMORY;
    }
    m_hMapping = std::move(mapping);
    m_pView = std::move(view);
    return S_OK;
}

}  // namespace zeltk
