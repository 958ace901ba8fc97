/*
 * Carries out a client's calls on one region by running a lambda on its CRegion under a lock and
 * returning the lambda's result. Most calls take the target's lock, GetActive and SetNoWaitShot
 * take the region's, and the two property methods take none here. Both naming calls go through
 * Rename, which copies and compares names outside the lock. What is costly to free is moved into
 * locals declared before the locked call, so that it dies after the lock is released.
 */
#include "server/region/server_region.h"

namespace zeltv {

CZelTitleServerRegion::CZelTitleServerRegion(const CRegionAccess& access, const RegionSurroundings& target,
                                             CNameRegistry& names, CRegionList& regions)
    : CRegionSoundRequests(access, target.soundFormat),
      CRegionCustomDataRequests(access, target.customDataTypes),
      m_Access(access),
      m_Names(names),
      m_Regions(regions) {
    // Comes last, when the bases and members are ready, since from here on the region knows this
    // object. FinalRelease undoes it.
    m_Access.Region().AttachObject(*this);
}

void CZelTitleServerRegion::FinalRelease() {
    // Detached before the teardown below, so the region no longer refers to this object while it
    // is abandoned or released.
    m_Access.Region().DetachObject();
    // What the region held, a long name among it, takes long to free, so it is freed after the lock.
    CNameLeftovers names;
    CRegionList::Leftovers leftovers;
    m_Access.UnderTargetLock([&](CRegion& region) {
        // A region held by its name is not put through ReleaseServerResources, which is for
        // regions that no name holds.
        if (region.Naming().m_bHeldByName) {
            region.Abandon();
        } else {
            m_Names.ReleaseServerResources(region, names);
        }
        // Taken in both cases and after the region's own step, so that whatever this step adds to
        // the list is taken too.
        leftovers = m_Regions.TakeLeftovers();
        return S_OK;
    });
}

STDMETHODIMP CZelTitleServerRegion::SetParameters(CZelTitleRegionPlacementFlds flds,
                                                  CZelTitleRegionPlacementFlds* prtflds, CRegionInfo* pRegionInfo) {
    return m_Access.UnderTargetLock([&](CRegion& region) {
        // Checked inside the lock, so a disconnected region is refused as such before a null
        // pointer is reported.
        if (zel::AnyNull(prtflds, pRegionInfo)) {
            return E_POINTER;
        }
        // Starts at zero and is handed back whatever the result, so the caller can read the
        // refused fields after a failure too.
        ULONG refused = 0;
        const HRESULT result = region.SetParameters(flds, *pRegionInfo, &refused);
        *prtflds = static_cast<CZelTitleRegionPlacementFlds>(refused);
        return result;
    });
}

STDMETHODIMP CZelTitleServerRegion::GetParameters(CRegionInfo* pRegionInfo) {
    return m_Access.UnderTargetLock([&](CRegion& region) { return zel::Answer(pRegionInfo, region.GetParameters()); });
}

STDMETHODIMP CZelTitleServerRegion::SetActive(LONG Active, LONG Running, LONG AtShot) {
    return m_Access.UnderTargetLock([&](CRegion& region) { return region.SetActive(Active, Running, AtShot); });
}

STDMETHODIMP CZelTitleServerRegion::GetActive(LONG* pActive, LONG* pRunning) {
    // The region's lock is enough here, so a client asking for the state does not wait for the
    // target's. Both pointers are checked before either is written.
    return m_Access.UnderRegionLock([&](CRegion& region) {
        if (zel::AnyNull(pActive, pRunning)) {
            return E_POINTER;
        }
        *pActive = region.Placement().Active();
        *pRunning = region.Placement().Running();
        return S_OK;
    });
}

STDMETHODIMP CZelTitleServerRegion::FlushShots(LONG UntilShot) {
    const HRESULT result = m_Access.UnderTargetLock([&](CRegion& region) { return region.FlushShots(UntilShot); });
    // Done after the lock and also after a failed flush, since a flush can drop shots and still
    // fail: CShotQueue::Flush pops the shots before a malformed entry and then returns E_FAIL.
    m_Access.Region().FreeDroppedCustomData();
    return result;
}

STDMETHODIMP CZelTitleServerRegion::FlushAllShots() {
    const HRESULT result = m_Access.UnderTargetLock([](CRegion& region) { return region.FlushAllShots(); });
    m_Access.Region().FreeDroppedCustomData();
    return result;
}

STDMETHODIMP CZelTitleServerRegion::KeepPictureAlive(signed char KeepAlive, LONG AtShot) {
    return m_Access.UnderTargetLock([&](CRegion& region) {
        CNamedRegionSavedState* record = m_Names.RecordOf(region);
        // Without a name record there is nothing to keep the picture under, so the call is denied.
        return record != nullptr ? m_Names.KeepPictureAlive(*record, KeepAlive != 0, AtShot) : E_ACCESSDENIED;
    });
}

STDMETHODIMP CZelTitleServerRegion::ResetRegion() {
    // The name is freed after the lock.
    CNameLeftovers leftovers;
    bool rebound = false;
    ZEL_RETURN_IF_NOT_OK(m_Access.UnderTargetLock([&](CRegion& region) {
        const uint64_t bindings = region.Naming().m_nBindings;
        // A region held by its name is left as it is, and the client still gets S_OK.
        if (!region.Naming().m_bHeldByName) {
            m_Names.Unname(region, leftovers);
            region.ResetRegion();
        }
        // Comparing the counter shows whether Unname changed the binding, without knowing how it
        // went about it.
        rebound = region.Naming().m_nBindings != bindings;
        return S_OK;
    }));
    // Told with the lock released, because TellOwnerTheName takes the target's lock itself and
    // calls the owner outside it.
    if (rebound) {
        TellOwnerTheName();
    }
    return S_OK;
}

STDMETHODIMP CZelTitleServerRegion::SetBackground(BSTR Name, LONG z, ULONG BackgroundRegionFlags) {
    return Rename(Name, [&](CRegion& region, const CNameLookup& name, CNameLeftovers& leftovers) {
        return m_Names.SetBackground(region, name, z, BackgroundRegionFlags, leftovers);
    });
}

STDMETHODIMP CZelTitleServerRegion::SetSignalState(CZelTitleRegionSignalQuality SignalQuality, ULONG TimeoutInFrames) {
    return m_Access.UnderTargetLock([&](CRegion& region) {
        // The cast turns a negative value into a huge one, so one comparison refuses both ends: -1
        // becomes 4294967295, which is above Good.
        if (static_cast<ULONG>(SignalQuality) > ZelTitleRegionSignalState_Good) {
            return E_INVALIDARG;
        }
        region.SetSignalState(SignalQuality, TimeoutInFrames);
        return S_OK;
    });
}

STDMETHODIMP CZelTitleServerRegion::GetSecondaryVolume(double* pVolume) {
    return m_Access.UnderTargetLock([&](CRegion& region) { return zel::Answer(pVolume, region.SecondaryVolume()); });
}

STDMETHODIMP CZelTitleServerRegion::SetTitleRegionName(BSTR Name) {
    return Rename(Name, [&](CRegion& region, const CNameLookup& name, CNameLeftovers& leftovers) {
        return m_Names.SetTitleRegionName(region, name, leftovers);
    });
}

// The copy is made without the target's lock, from the name that the region has shared.
STDMETHODIMP CZelTitleServerRegion::GetTitleRegionName(BSTR* pName) {
    // Holding this pointer keeps the name alive after the lock, even if another call renames the
    // region before the copy is made.
    NamePtr name;
    ZEL_RETURN_IF_NOT_OK(m_Access.UnderTargetLock([&](CRegion& region) {
        name = region.Naming().m_pName;
        return S_OK;
    }));
    return name ? name->CopyTo(pName) : zel::Answer(pName, nullptr);
}

STDMETHODIMP CZelTitleServerRegion::SetTitleRegionProperty(CZelTitleRegionProperty PropertyIndex, LONGLONG Val) {
    if (PropertyIndex != ZelTitleRegionProperty_CustomDataSource) {
        return E_INVALIDARG;
    }
    // Any value but zero counts as true, so a client that sets 5 reads back a truth value and not
    // 5.
    m_Access.Region().SetCustomDataSource(Val != 0);
    return S_OK;
}

STDMETHODIMP CZelTitleServerRegion::GetTitleRegionProperty(CZelTitleRegionProperty PropertyIndex, LONGLONG* pVal) {
    if (PropertyIndex != ZelTitleRegionProperty_CustomDataSource) {
        return E_INVALIDARG;
    }
    return zel::Answer(pVal, m_Access.Region().IsCustomDataSource());
}

STDMETHODIMP CZelTitleServerRegion::GetPreviewShot(LONG dx, LONG dy, CTitleShotDataType DataType, LONG cb, BYTE* Buff) {
    return m_Access.UnderTargetLock(
        [&](CRegion& region) { return region.GetPreviewShot({dx, dy}, DataType, cb, Buff); });
}

STDMETHODIMP CZelTitleServerRegion::GetSoundLevels(LONG MaxLevelsNmb, LONG* pRtLevelsNmb, LONG* pChannelsNmb,
                                                   LONG* pLevelsShot, double* pLevels) {
    return m_Access.UnderTargetLock([&](CRegion& region) {
        if (zel::AnyNull(pRtLevelsNmb, pChannelsNmb, pLevelsShot, pLevels)) {
            return E_POINTER;
        }
        *pRtLevelsNmb = *pChannelsNmb = *pLevelsShot = 0;
        // The three counts are zero by now, so they claim no levels if the sound cannot be
        // reached. The pLevels array is not cleared here.
        return region.WithSound([&](CRegionSound& sound) {
            // Levels come from channel 0 and its input alone, however many languages the region
            // has.
            return sound.Channel(0)->GetLevels(MaxLevelsNmb, pRtLevelsNmb, pChannelsNmb, pLevelsShot, pLevels,
                                               region.SoundInput(0));
        });
    });
}

STDMETHODIMP CZelTitleServerRegion::SetNoWaitShot(signed char NoWait) {
    return m_Access.UnderRegionLock([&](CRegion& region) {
        region.SetNoWaitShot(NoWait != 0);
        return S_OK;
    });
}

// The lock is taken twice: to find what the name is to be compared with, and, once the comparisons are made, to name.
template <class Naming>
HRESULT CZelTitleServerRegion::Rename(BSTR text, Naming naming) {
    CNameLookup name;
    // The client's text is copied before any lock is taken, and a failure here leaves region and
    // registry untouched.
    ZEL_RETURN_IF_NOT_OK(zel::Guarded([&] {
        name.name = CName::CopyOf(text);
        return S_OK;
    }));
    ZEL_RETURN_IF_NOT_OK(m_Access.UnderTargetLock([&](const CRegion& region) {
        m_Names.PlanNaming(region, name);
        return S_OK;
    }));
    // Long names are compared here without holding up the target. The region's name may change
    // before the lock is taken again.
    name.comparisons.Compare();
    // The former name too is freed after the lock.
    CNameLeftovers leftovers;
    bool rebound = false;
    const HRESULT result = m_Access.UnderTargetLock([&](CRegion& region) {
        const uint64_t bindings = region.Naming().m_nBindings;
        const HRESULT answer = naming(region, name, leftovers);
        // The counter decides and not the answer, so the owner is told of a changed binding even
        // when naming returns a failure.
        rebound = region.Naming().m_nBindings != bindings;
        return answer;
    });
    if (rebound) {
        TellOwnerTheName();
    }
    return result;
}

// The name that the region is bound to, or none. Whoever changes the binding meanwhile has the owner told again, so
// that what the owner was told last is true.
void CZelTitleServerRegion::TellOwnerTheName() {
    // Repeats until the binding stood still during the call. If the count was 7 when the name was
    // read and 8 after SetName, another call has rebound the region, and the next pass tells the
    // owner the newer name.
    for (bool told = false; !told;) {
        OwnerPtr owner;
        NamePtr name;
        uint64_t bindings = 0;
        // The lambda returns S_OK, so another result means the lock was refused, as for a
        // disconnected region, and there is nothing left to tell.
        if (m_Access.UnderTargetLock([&](CRegion& region) {
                owner = region.Owner();
                // A name without a record is not a binding, so the owner is then told null
                // although the region has a name.
                name = region.Naming().m_pRecord != nullptr ? region.Naming().m_pName : nullptr;
                bindings = region.Naming().m_nBindings;
                return S_OK;
            }) != S_OK) {
            return;
        }
        // Called without the lock. The two local pointers keep owner and name alive meanwhile.
        owner->SetName(name ? name->Get() : nullptr);
        // If this lock is refused, told stays false and the next pass ends at the refusal above.
        m_Access.UnderTargetLock([&](CRegion& region) {
            told = region.Naming().m_nBindings == bindings;
            return S_OK;
        });
    }
}

}  // namespace zeltv
