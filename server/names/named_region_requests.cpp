/*
 * Carries out the requests that pick a region by its name: reading pictures, levels, stats and
 * signal, saving alfa, sound and layout values, and managing callbacks and keep-alive. A typical
 * request checks its pointers, asks the board if the board has a method of the same kind, then
 * looks the name up and runs a lambda under the target's lock. Settings go into the name's record,
 * which is created on demand and can exist while no region bears the name. Requests with long
 * results or outgoing notifications only collect shared pointers under the lock and finish after
 * it is released.
 */
#include "server/names/named_region_requests.h"

#include <algorithm>
#include <array>
#include <vector>

#include "server/names/name_lists.h"
#include "server/names/region_name.h"

namespace zeltv {
namespace {

using Board = IZelTitleHardRegionsCallback;
using Record = CNamedRegionSavedState;
using zel::TextOf;

// Sizes the level buffer in ReadSourceLevels and caps the languages it reads. With 16 channels,
// 1024 / 16 leaves room for 64 languages; further ones are not reported.
constexpr LONG kMaxRegionLevels = 1024;

}  // namespace

template <class Work>
HRESULT CNamedRegionRequests::ByName(std::wstring_view name, Work work) const {
    // A ready S_FALSE takes the place of the board's answer, so that OrElse goes on to the
    // target's own work and the lookup and locking stay the same as for requests that do ask the
    // board.
    return m_Board.Answered(S_FALSE).OrElse(m_Names.LookingUp(m_Lock, name), work);
}

// A name that cannot have a record answers E_OUTOFMEMORY, which callers rely on.
template <class Work>
HRESULT CNamedRegionRequests::WithRecord(const CNameLookup& name, Work work) {
    // This may add a record to the registry, so even a getter that goes through WithRecord, such
    // as GetSecondaryVolume, can bring a name into being. Requests that must not do so call
    // FindNamedRegion instead.
    Record* record = m_Names.FindOrCreateNamedRegion(name);
    return record != nullptr ? work(*record) : E_OUTOFMEMORY;
}

// Shared path of the sound setters. The board's answer is an argument, so the board has been asked
// before this body looks anything up. The method must take the sound index first: SetVolume(name,
// 0.5) ends as Saved().SetVolume(soundIndex, 0.5).
template <class Method, class... Arguments>
HRESULT CNamedRegionRequests::SaveSoundValue(const CBoardAnswer& board, BSTR name, Method method,
                                             Arguments... arguments) {
    // Splits the given text into the name that has the record and the index of the sound input
    // meant. The lambda below reads it by reference, so it has to stay alive until OrElse returns.
    const SoundName sound(TextOf(name));
    return board.OrElse(m_Names.LookingUp(m_Lock, sound.name), [&](const CNameLookup& lookup) {
        return WithRecord(lookup,
                          [&](Record& record) { return (record.Saved().*method)(sound.soundIndex, arguments...); });
    });
}

// Uses the same NameList::kPlain as GetNamedRegionsList. Change both together, or a caller that
// sizes its array by this count will get a list of other names.
STDMETHODIMP CNamedRegionRequests::GetNamedRegionCount(LONG* pVal) {
    return CountNames(m_Board, m_Names, NameList::kPlain, pVal);
}

STDMETHODIMP CNamedRegionRequests::GetNamedRegionsList(LONG MaxRegionCount, BSTR* pNames, LONG* RegionsCount) {
    return ListNames(m_Board, m_Names, NameList::kPlain, MaxRegionCount, pNames, RegionsCount);
}

// Only the plain name matters for a picture, so the sound index is dropped. The board gets the
// name as it was given. The temporary SoundName lasts until the whole expression ends, and so
// outlasts the lookup that uses its text.
STDMETHODIMP CNamedRegionRequests::GetPreviewRegionShot(BSTR Name, LONG dx, LONG dy, CTitleShotDataType DataType,
                                                        LONG cb, BYTE* Buff) {
    return m_Board.Ask(&Board::GetPreviewRegionShot, Name, dx, dy, DataType, cb, Buff)
        .OrElse(m_Names.LookingUp(m_Lock, SoundName(TextOf(Name)).name), [&](const CNameLookup& name) {
            // The source is a bare pointer, so the picture is written inside the lambda, while the
            // lock is held. It must not be carried out of it.
            CRegion* source = m_Names.FindSourceOfName(name);
            return source != nullptr ? source->GetPreviewShot({dx, dy}, DataType, cb, Buff) : zel::kNotFound;
        });
}

STDMETHODIMP CNamedRegionRequests::GetSoundRegionLevels(BSTR Name, LONG MaxLevelsNmb, LONG* pRtLevelsNmb,
                                                        LONG* pChannelsNmb, LONG* pLevelsShot, double* pLevels) {
    // The level buffer is required even when the caller asks for no levels.
    if (zel::AnyNull(pRtLevelsNmb, pChannelsNmb, pLevelsShot, pLevels)) {
        return E_POINTER;
    }
    *pRtLevelsNmb = *pChannelsNmb = *pLevelsShot = 0;
    // A negative limit counts as zero: -5 becomes 0, the board is never given a negative size, and
    // the copy in ReadSourceLevels has nothing to write.
    const LONG maxLevels = std::max<LONG>(MaxLevelsNmb, 0);
    const SoundName sound(TextOf(Name));
    return m_Board.Ask(&Board::GetSoundRegionLevels, Name, maxLevels, pRtLevelsNmb, pChannelsNmb, pLevelsShot, pLevels)
        .OrElse(m_Names.LookingUp(m_Lock, sound.name), [&](const CNameLookup& name) {
            return ReadSourceLevels(name, sound.soundIndex, maxLevels, pRtLevelsNmb, pChannelsNmb, pLevelsShot,
                                    pLevels);
        });
}

STDMETHODIMP CNamedRegionRequests::GetRegionStats(BSTR Name, CNamedRegionStats* Stats) {
    if (Stats == nullptr) {
        return E_POINTER;
    }
    const SoundName sound(TextOf(Name));
    return m_Board.Ask(&Board::GetRegionStats, Name, Stats)
        .OrElse(m_Names.LookingUp(m_Lock, sound.name), [&](const CNameLookup& name) {
            // Asking for stats can create the record, which then answers with its saved values.
            // Snapshot works on a copy and counts in the shots that passed without a source, so
            // reading the stats leaves the record as it was.
            const Record* record = m_Names.FindOrCreateNamedRegion(name);
            return record != nullptr ? zel::Answer(Stats, record->Snapshot().m_Stats[sound.soundIndex])
                                     : zel::kNotFound;
        });
}

// Alfa belongs to the name as a whole, so the full text is looked up here and in SetAlfa, with no
// sound index split off as in the volume and mute requests.
STDMETHODIMP CNamedRegionRequests::AnimateRegionAlfa(BSTR Name, LONG ToAlfa, LONG GlobalFromShot, LONG GlobalToShot) {
    return m_Board.Ask(&Board::AnimateRegionAlfa, Name, ToAlfa, GlobalFromShot, GlobalToShot)
        .OrElse(m_Names.LookingUp(m_Lock, TextOf(Name)), [&](const CNameLookup& name) {
            return WithRecord(
                name, [&](Record& record) { return record.Saved().AnimateAlfa(ToAlfa, GlobalFromShot, GlobalToShot); });
        });
}

STDMETHODIMP CNamedRegionRequests::AnimateRegionVolume(BSTR Name, double ToVolume, LONG GlobalFromShot,
                                                       LONG GlobalToShot) {
    return SaveSoundValue(m_Board.Ask(&Board::AnimateRegionVolume, Name, ToVolume, GlobalFromShot, GlobalToShot), Name,
                          &CSavedValues::AnimateVolume, ToVolume, GlobalFromShot, GlobalToShot);
}

STDMETHODIMP CNamedRegionRequests::SetAlfa(BSTR Name, LONG newAlfa) {
    return m_Board.Ask(&Board::SetAlfa, Name, newAlfa)
        .OrElse(m_Names.LookingUp(m_Lock, TextOf(Name)), [&](const CNameLookup& name) {
            return WithRecord(name, [&](Record& record) { return record.Saved().SetAlfa(newAlfa); });
        });
}

STDMETHODIMP CNamedRegionRequests::SetMute(BSTR Name, LONG bMute) {
    return SaveSoundValue(m_Board.Ask(&Board::SetMute, Name, bMute), Name, &CSavedValues::SetMute, bMute);
}

STDMETHODIMP CNamedRegionRequests::SetVolume(BSTR Name, double newVolume) {
    return SaveSoundValue(m_Board.Ask(&Board::SetVolume, Name, newVolume), Name, &CSavedValues::SetVolume, newVolume);
}

STDMETHODIMP CNamedRegionRequests::CreateRegionCallback(BSTR Name, CNamedRegionCallbackType CallbackType, GUID* clsid,
                                                        IUnknown* pUnkResourceHolder,
                                                        IUnknown* pRegionNotificationCallbackUnk, BSTR InitStr) {
    if (zel::AnyNull(clsid, pUnkResourceHolder, pRegionNotificationCallbackUnk)) {
        return E_INVALIDARG;
    }
    // The resource holder becomes the owner that the registration is made with, and the whole
    // request runs inside that owner's operation.
    return m_Connections.InsideOperation(pUnkResourceHolder, L"CreateRegionCallback", [&](const OwnerPtr& owner) {
        const auto registration =
            std::make_shared<RegionCallbackRegistration>(m_InterfaceTable, CallbackType, *clsid, InitStr, owner);
        // Done before the lookup and the lock, so a callback that cannot be kept ends the request
        // with no record created and nothing registered.
        ZEL_RETURN_IF_NOT_OK(registration->KeepNotificationCallback(pRegionNotificationCallbackUnk));
        return ByName(TextOf(Name), [&](const CNameLookup& name) {
            return WithRecord(name, [&](Record& record) {
                // The registry gets a share of the registration, which is complete by now; nothing
                // is left to fill in under the lock.
                m_Names.AddRegistration(record, registration);
                return S_OK;
            });
        });
    });
}

STDMETHODIMP CNamedRegionRequests::GetRegionCallbacksVersion(BSTR Name, LONG* pVersion) {
    return ByName(TextOf(Name), [&](const CNameLookup& name) {
        // Finds without creating, so polling the version adds no names. A name without a record
        // answers version 0.
        const Record* record = m_Names.FindNamedRegion(name);
        return zel::Answer(pVersion, record != nullptr ? record->CallbacksVersion() : 0);
    });
}

STDMETHODIMP CNamedRegionRequests::GetRegionCallbacksList(BSTR Name, RegionCallbackListEntry** ppList, LONG* pCount) {
    if (zel::AnyNull(ppList, pCount)) {
        return E_POINTER;
    }
    *ppList = nullptr;
    *pCount = 0;
    // A registration never changes, so its text is copied once the lock is released, however long it is.
    std::vector<Registrations::value_type> listed;
    // A failure returns here with the outputs already set to null and zero, so the caller has no
    // list to free.
    ZEL_RETURN_IF_NOT_OK(ByName(TextOf(Name), [&](const CNameLookup& name) {
        const Record* record = m_Names.FindNamedRegion(name);
        if (record == nullptr) {
            return E_OUTOFMEMORY;
        }
        // Copies the shared pointers, not the texts. Each registration stays alive for the listing
        // even if the record drops it once the lock is released.
        listed.assign(record->CallbackRegistrations().begin(), record->CallbackRegistrations().end());
        return S_OK;
    }));
    return ListRegistrations(listed, ppList, pCount);
}

STDMETHODIMP CNamedRegionRequests::SendRegionCallbackNotification(BSTR Name, GUID* guid, BSTR NotificationStr) {
    if (guid == nullptr) {
        return E_INVALIDARG;
    }
    // Holds a share of the registration past the lock, so that it cannot be destroyed while it is
    // being notified.
    Registrations::value_type addressee;
    ZEL_RETURN_IF_NOT_OK(ByName(TextOf(Name), [&](const CNameLookup& name) {
        if (const Record* record = m_Names.FindNamedRegion(name)) {
            const Registrations& all = record->CallbackRegistrations();
            // The first registration with this id is taken. If none has it, or the name has no
            // record, the addressee stays null and the request still answers S_OK.
            const auto found = std::ranges::find(all, *guid, &RegionCallbackRegistration::Id);
            addressee = found != all.end() ? *found : nullptr;
        }
        return S_OK;
    }));
    // Sent after the lock is released, so that a slow receiver, or one that calls back into the
    // target, does not hold up its frames.
    return addressee ? addressee->SendRegionCallbackNotification(NotificationStr) : S_OK;
}

STDMETHODIMP CNamedRegionRequests::SetLayout(BSTR Name, LONG x0, LONG y0, LONG x1, LONG y1, LONG z) {
    return ByName(TextOf(Name), [&](const CNameLookup& name) {
        return WithRecord(name, [&](Record& record) { return record.SetLayout({x0, y0, x1, y1}, z); });
    });
}

STDMETHODIMP CNamedRegionRequests::DeleteNamedContext(BSTR Name, signed char ExactCompare) {
    // Declared outside the guarded work, so that whatever the registry hands over is destroyed
    // only after DeleteNamedContext has returned.
    CNameLeftovers leftovers;
    return zel::Guarded([&] {
        // The registry is given the lock itself rather than being called under it. S_OK is the
        // answer whether or not a name matched.
        m_Names.DeleteNamedContext(m_Lock, TextOf(Name), ExactCompare != 0, leftovers);
        return S_OK;
    });
}

STDMETHODIMP CNamedRegionRequests::KeepPictureAlive(BSTR Name, signed char KeepAlive, LONG AtShot) {
    return ByName(TextOf(Name), [&](const CNameLookup& name) {
        return WithRecord(name,
                          [&](Record& record) { return m_Names.KeepPictureAlive(record, KeepAlive != 0, AtShot); });
    });
}

STDMETHODIMP CNamedRegionRequests::KeepPictureAlive3(BSTR Name, IUnknown* pUnkResourceHolder) {
    return m_Connections.InsideOperation(pUnkResourceHolder, L"KeepPictureAlive3", [&](const OwnerPtr& owner) {
        return ByName(TextOf(Name), [&](const CNameLookup& name) {
            return WithRecord(name, [&](Record& record) { return m_Names.AddKeepAliveOwner(record, owner); });
        });
    });
}

STDMETHODIMP CNamedRegionRequests::GetSignalState(BSTR Name, BSTR* pActiveRegionName,
                                                  CZelTitleRegionSignalQuality* pSignalQuality,
                                                  ULONGLONG* pDataDelayInFrames) {
    if (zel::AnyNull(pActiveRegionName, pSignalQuality, pDataDelayInFrames)) {
        return E_POINTER;
    }
    SignalReport report;
    // On failure the method returns before it writes to any of the outputs, unlike
    // GetRegionCallbacksList, which clears them first.
    ZEL_RETURN_IF_NOT_OK(ByName(TextOf(Name), [&](const CNameLookup& name) {
        const Record* record = m_Names.FindNamedRegion(name);
        if (record == nullptr) {
            return zel::kNotFound;
        }
        report = record->GetSignalState();
        return S_OK;
    }));
    // Copied without the lock, as it may be long.
    *pSignalQuality = report.quality;
    *pDataDelayInFrames = report.delay;
    // A report without a source name still succeeds, with a null name.
    return report.sourceName ? report.sourceName->CopyTo(pActiveRegionName) : zel::Answer(pActiveRegionName, nullptr);
}

STDMETHODIMP CNamedRegionRequests::SetSecondaryVolume(BSTR Name, double Volume) {
    return ByName(TextOf(Name), [&](const CNameLookup& name) {
        return WithRecord(name, [&](Record& record) { return record.SetSecondaryVolume(Volume); });
    });
}

STDMETHODIMP CNamedRegionRequests::GetSecondaryVolume(BSTR Name, double* pVolume) {
    if (pVolume == nullptr) {
        return E_POINTER;
    }
    return ByName(TextOf(Name), [&](const CNameLookup& name) {
        return WithRecord(name, [&](Record& record) { return zel::Answer(pVolume, record.GetSecondaryVolume()); });
    });
}

STDMETHODIMP CNamedRegionRequests::GetExternalCaptureObjectName(BSTR Name, BSTR* pCaptureObjectName) {
    // Only the board can answer this, so neither the registry nor the target's lock is used. A
    // board without this interface means E_ACCESSDENIED.
    const auto callback = m_Board.Get<IZelExternalCaptureObjectNameCallback>();
    if (!callback) {
        return E_ACCESSDENIED;
    }
    return zel::Guarded([&] {
        // The board gets the name without its sound index, in a string of its own that must live
        // until the call returns.
        const zel::ZelComBSTR plainName(SoundName(TextOf(Name)).name);
        return callback->GetExternalCaptureObjectName(plainName.Get(), pCaptureObjectName);
    });
}

STDMETHODIMP CNamedRegionRequests::SetCaptureCallback(BSTR Name, IUnknown* pCallback) {
    if (Name == nullptr) {
        return E_INVALIDARG;
    }
    // A null callback is refused, so this request cannot be used to detach one.
    if (pCallback == nullptr) {
        return E_POINTER;
    }
    // Every frame calls it under the target's lock, and hands it addresses of this process.
    if (zel::IsProxy(pCallback)) {
        return E_NOTIMPL;
    }
    return ByName(TextOf(Name), [&](const CNameLookup& name) { return m_Names.SetCaptureCallback(name, pCallback); });
}

// Every channel of the first language, then of the second, and so on, as heard through the name's sound input.
HRESULT CNamedRegionRequests::ReadSourceLevels(const CNameLookup& name, int soundIndex, LONG maxLevels, LONG* pCount,
                                               LONG* pChannels, LONG* pShot, double* pLevels) {
    CRegion* source = m_Names.FindSourceOfName(name);
    if (source == nullptr) {
        return zel::kNotFound;
    }
    const LONG input = source->SoundInput(soundIndex);
    const LONG channels = m_SoundFormat.Params().m_Channels;
    // Limits the languages so that every full row of channels fits the buffer.
    const LONG languages = std::min(m_SoundBlocks.TableCount(), kMaxRegionLevels / channels);

    // Starts at zero, so languages for which the source has no sound channel are reported as
    // silent instead of being left out.
    std::array<double, kMaxRegionLevels> levels{};
    source->WithSound([&](const CRegionSound& sound) {
        for (LONG language = 0; language < std::min(languages, sound.ChannelCount()); ++language) {
            // Each language writes its row at language * channels: with 16 channels, language 2
            // starts at element 32. The counts written here are replaced below, but the shot stays
            // as the last call left it.
            sound.Channel(language)->GetLevels(channels, pCount, pChannels, pShot,
                                               &levels[static_cast<size_t>(language) * channels], input);
        }
    });
    *pCount = std::min(maxLevels, channels * languages);
    *pChannels = channels;
    // Copies what the caller has room for. With 16 channels, 3 languages and a limit of 20, that
    // is the whole first language and 4 channels of the second.
    std::copy_n(levels.begin(), *pCount, pLevels);
    return S_OK;
}

}  // namespace zeltv
