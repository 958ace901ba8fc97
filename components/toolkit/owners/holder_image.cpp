#include "components/toolkit/owners/holder_image.h"

#include <cstddef>
#include <cstring>
#include <span>

#include "components/toolkit/watching/process.h"
#include "framework/com_bstr.h"
#include "framework/os_services.h"

namespace zeltk {
namespace {

// As it crosses between processes of one machine, and so of one layout.
struct ImageHeader {
    GUID id;
    CProcessIdentity process;
    ULONG programChars;
    ULONG linkBytes;
};
static_assert(sizeof(ImageHeader) == 40 && offsetof(ImageHeader, process) == 16 &&
              offsetof(ImageHeader, programChars) == 32 && offsetof(ImageHeader, linkBytes) == 36);

// Far more than a program's file name or a registration takes. What claims more is no image of a holder.
constexpr ULONG kMaxProgramChars = 4 * MAX_PATH;
constexpr ULONG kMaxLinkBytes = 64 * 1024;

HRESULT WriteAll(IStream& stream, const void* data, ULONG bytes) {
    ULONG written = 0;
    ZEL_RETURN_IF_FAILED(stream.Write(data, bytes, &written));
    return written == bytes ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT ReadAll(IStream& stream, void* data, ULONG bytes) {
    ULONG read = 0;
    ZEL_RETURN_IF_FAILED(stream.Read(data, bytes, &read));
    return read == bytes ? S_OK : RPC_E_INVALID_DATA;
}

// A stream that reads a registration from its start.
HRESULT StreamOver(std::span<const BYTE> bytes, zel::ZelComPtr<IStream>& stream) {
    ZEL_RETURN_IF_NOT_OK(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()));
    ZEL_RETURN_IF_NOT_OK(WriteAll(*stream, bytes.data(), static_cast<ULONG>(bytes.size())));
    return stream->Seek({}, STREAM_SEEK_SET, nullptr);
}

// In the multithreaded apartment, as a thread of a single-threaded apartment may end, and its registrations with it.
HRESULT MarshalInMultithreadedApartment(IStream& stream, IUnknown& link) {
    return zel::OsRunInMultithreadedApartment(
        [&] { return CoMarshalInterface(&stream, IID_IUnknown, &link, MSHCTX_LOCAL, nullptr, MSHLFLAGS_TABLESTRONG); });
}

}  // namespace

HRESULT CLinkRegistration::Make(IUnknown& link) {
    ZEL_RETURN_IF_NOT_OK(CoIncrementMTAUsage(&m_MtaUsage));
    zel::ZelComPtr<IStream> stream;
    HRESULT result = CreateStreamOnHGlobal(nullptr, TRUE, stream.Put());
    if (result == S_OK) {
        result = MarshalInMultithreadedApartment(*stream, link);
        if (result != S_OK) {
            stream.Release();
        }
    }
    ULARGE_INTEGER end{};
    if (result == S_OK) {
        result = stream->Seek({}, STREAM_SEEK_CUR, &end);
    }
    if (result == S_OK) {
        result = end.QuadPart <= kMaxLinkBytes ? stream->Seek({}, STREAM_SEEK_SET, nullptr) : RPC_E_INVALID_DATA;
    }
    if (result == S_OK) {
        result = zel::Guarded([&] {
            m_Bytes.resize(end.QuadPart);
            return ReadAll(*stream, m_Bytes.data(), static_cast<ULONG>(end.QuadPart));
        });
    }
    if (result != S_OK) {
        if (stream) {
            stream->Seek({}, STREAM_SEEK_SET, nullptr);
            CoReleaseMarshalData(stream.Get());
        }
        m_Bytes.clear();
        CoDecrementMTAUsage(std::exchange(m_MtaUsage, nullptr));
    }
    return result;
}

void CLinkRegistration::Revoke() {
    if (zel::ZelComPtr<IStream> stream; IsMade() && StreamOver(m_Bytes, stream) == S_OK) {
        CoReleaseMarshalData(stream.Get());
    }
    m_Bytes.clear();
    if (m_MtaUsage != nullptr) {
        CoDecrementMTAUsage(std::exchange(m_MtaUsage, nullptr));
    }
}

ULONG HolderImage::Size() const {
    return static_cast<ULONG>(sizeof(ImageHeader) + program.size() * sizeof(wchar_t) + link.size());
}

HRESULT HolderImage::Write(IStream& stream) const {
    // Padding included, so that nothing of this process's memory goes out with it.
    ImageHeader header;
    std::memset(&header, 0, sizeof header);
    header.id = id;
    header.process.Id = process.Id;
    header.process.StartTime = process.StartTime;
    header.programChars = static_cast<ULONG>(program.size());
    header.linkBytes = static_cast<ULONG>(link.size());
    ZEL_RETURN_IF_NOT_OK(WriteAll(stream, &header, sizeof header));
    ZEL_RETURN_IF_NOT_OK(WriteAll(stream, program.data(), header.programChars * sizeof(wchar_t)));
    return WriteAll(stream, link.data(), header.linkBytes);
}

HRESULT HolderImage::Read(IStream& stream) {
    ImageHeader header{};
    ZEL_RETURN_IF_NOT_OK(ReadAll(stream, &header, sizeof header));
    if (header.programChars > kMaxProgramChars || header.linkBytes > kMaxLinkBytes) {
        return RPC_E_INVALID_DATA;
    }
    return zel::Guarded([&] {
        id = header.id;
        process = header.process;
        program.resize(header.programChars);
        link.resize(header.linkBytes);
        ZEL_RETURN_IF_NOT_OK(ReadAll(stream, program.data(), header.programChars * sizeof(wchar_t)));
        return ReadAll(stream, link.data(), header.linkBytes);
    });
}

STDMETHODIMP CZelResourceHolderImage::Close() {
    if (IsClosed()) {
        return S_FALSE;
    }
    zel::ZelComPtr<IZelResourceHolder> holder;
    ZEL_RETURN_IF_NOT_OK(FetchHolder(holder));
    return holder->Close();
}

STDMETHODIMP CZelResourceHolderImage::Identify(GUID* pId, CProcessIdentity* pProcess, BSTR* pProgram) {
    if (zel::AnyNull(pId, pProcess, pProgram)) {
        return E_POINTER;
    }
    *pId = m_Image.id;
    *pProcess = m_Image.process;
    *pProgram = nullptr;
    if (IsClosed()) {
        return E_UNEXPECTED;
    }
    return zel::Guarded([&] { return zel::Answer(pProgram, zel::ZelComBSTR(m_Image.program).Detach()); });
}

STDMETHODIMP CZelResourceHolderImage::KeepLease(IUnknown* pLease) {
    if (IsClosed()) {
        return E_UNEXPECTED;
    }
    zel::ZelComPtr<IZelResourceHolderLink> link;
    ZEL_RETURN_IF_NOT_OK(FetchHolder(link));
    return link->KeepLease(pLease);
}

STDMETHODIMP CZelResourceHolderImage::GetUnmarshalClass(REFIID riid, void* /*pv*/, DWORD dwDestContext,
                                                        void* pvDestContext, DWORD mshlflags, CLSID* pCid) {
    if (dwDestContext == MSHCTX_DIFFERENTMACHINE) {
        return ThroughProxy(riid, [&](IMarshal& marshaler, void* proxy) {
            return marshaler.GetUnmarshalClass(riid, proxy, dwDestContext, pvDestContext, mshlflags, pCid);
        });
    }
    return zel::Answer(pCid, CLINFO_ZelResourceHolderImage.clsid);
}

STDMETHODIMP CZelResourceHolderImage::GetMarshalSizeMax(REFIID riid, void* /*pv*/, DWORD dwDestContext,
                                                        void* pvDestContext, DWORD mshlflags, DWORD* pSize) {
    if (dwDestContext == MSHCTX_DIFFERENTMACHINE) {
        return ThroughProxy(riid, [&](IMarshal& marshaler, void* proxy) {
            return marshaler.GetMarshalSizeMax(riid, proxy, dwDestContext, pvDestContext, mshlflags, pSize);
        });
    }
    return zel::Answer(pSize, m_Image.Size());
}

STDMETHODIMP CZelResourceHolderImage::MarshalInterface(IStream* pStm, REFIID riid, void* /*pv*/, DWORD dwDestContext,
                                                       void* pvDestContext, DWORD mshlflags) {
    if (pStm == nullptr) {
        return E_POINTER;
    }
    if (dwDestContext == MSHCTX_DIFFERENTMACHINE) {
        return ThroughProxy(riid, [&](IMarshal& marshaler, void* proxy) {
            return marshaler.MarshalInterface(pStm, riid, proxy, dwDestContext, pvDestContext, mshlflags);
        });
    }
    return m_Image.Write(*pStm);
}

STDMETHODIMP CZelResourceHolderImage::UnmarshalInterface(IStream* pStm, REFIID riid, void** ppv) {
    if (pStm == nullptr || ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    ZEL_RETURN_IF_NOT_OK(m_Image.Read(*pStm));
    // Without it, the image cannot tell that the holder has closed; the holder's own answer then tells.
    m_HolderSegment.Open(CSharedName(SharedKind::kHolder, m_Image.id), 0);
    return GetControllingUnknown()->QueryInterface(riid, ppv);
}

// The link's registration lasts as long as the holder, so an image that is never unmarshalled holds nothing.
STDMETHODIMP CZelResourceHolderImage::ReleaseMarshalData(IStream* pStm) {
    if (pStm == nullptr) {
        return E_POINTER;
    }
    HolderImage passed;
    return passed.Read(*pStm);
}

STDMETHODIMP CZelResourceHolderImage::DisconnectObject(DWORD /*dwReserved*/) {
    return S_OK;
}

template <class Interface>
HRESULT CZelResourceHolderImage::FetchHolder(zel::ZelComPtr<Interface>& holder) const {
    if (m_Image.link.empty()) {
        return E_UNEXPECTED;
    }
    // The system could not reach it either, and would keep the handles of the proxy that it began to make.
    if (HasProcessEnded(m_Image.process)) {
        return RPC_E_DISCONNECTED;
    }
    zel::ZelComPtr<IStream> stream;
    ZEL_RETURN_IF_NOT_OK(StreamOver(m_Image.link, stream));
    const HRESULT result = CoUnmarshalInterface(stream.Get(), __uuidof(Interface), holder.PutVoid());
    // A registration that the holder has revoked may be answered with a success and no object.
    return result == S_OK && holder ? S_OK : (FAILED(result) ? result : CO_E_OBJNOTCONNECTED);
}

template <class Call>
HRESULT CZelResourceHolderImage::ThroughProxy(REFIID riid, const Call& call) const {
    zel::ZelComPtr<IUnknown> holder;
    ZEL_RETURN_IF_NOT_OK(FetchHolder(holder));
    zel::ZelComPtr<IUnknown> proxy;
    ZEL_RETURN_IF_NOT_OK(holder->QueryInterface(riid, proxy.PutVoid()));
    zel::ZelComPtr<IMarshal> marshaler;
    ZEL_RETURN_IF_NOT_OK(zel::Query(holder, marshaler));
    return call(*marshaler, proxy.Get());
}

bool CZelResourceHolderImage::IsClosed() const {
    return m_HolderSegment.IsMapped() && m_HolderSegment.Header().client == ClientState::kClosed;
}

}  // namespace zeltk
