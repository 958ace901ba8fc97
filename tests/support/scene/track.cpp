/*
 * Wraps a region's sound interface for a single language, which is passed along with each call; a
 * result that Require does not accept ends the call with an exception.
 */
#include "tests/support/scene/track.h"

namespace zeltest {

Track::Track(const Region& region, LONG language, LONG ringShots, Frames frames)
    : m_pSound(region.As<IZelTitleRegionSoundLngM>()), m_nLanguage(language) {
    Require(m_pSound->CreateSoundFifo(language, ringShots), "CreateSoundFifo");
    if (frames == Frames::kWhole) {
        Require(m_pSound->EnableMChannelMode(language), "EnableMChannelMode");
    }
}

void Track::AddSilence(ULONG bytes) const {
    Require(m_pSound->AddSilence(m_nLanguage, bytes), "AddSilence");
}

void Track::GoToShot(LONG shot) const {
    Require(m_pSound->SetSoundShot(m_nLanguage, shot), "SetSoundShot");
}

ULONG Track::FreeBytes() const {
    ULONG bytes = 0;
    Require(m_pSound->GetSoundFreeSpace(m_nLanguage, &bytes), "GetSoundFreeSpace");
    return bytes;
}

double Track::Volume() const {
    double volume = -1;
    Require(m_pSound->GetVolume(m_nLanguage, &volume), "GetVolume");
    return volume;
}

// A partial take is no failure here, because the count goes back to the caller. If 1200 of 2000
// bytes of int16_t samples are taken, Offer gives 600, and Add, which wanted 1000, throws.
ULONG Track::OfferBytes(std::span<const std::byte> bytes, LONG timeout) const {
    // The interface takes a pointer to bytes that it does not change.
    auto* buffer = reinterpret_cast<BYTE*>(const_cast<std::byte*>(bytes.data()));
    ULONG added = 0;
    Require(m_pSound->AddSound(m_nLanguage, static_cast<ULONG>(bytes.size()), buffer, &added, timeout), "AddSound");
    return added;
}

}  // namespace zeltest
