#pragma once

#include <span>
#include <vector>

#include "tests/support/scene/region.h"

namespace zeltest {

// What an application writes for one sample frame of a target with more than two channels.
enum class Frames { kWhole, kStereoPairs };

// An application's way into the sound of one language of a region. Making it creates the language's ring.
class Track {
public:
    explicit Track(const Region& region, LONG language = 0, LONG ringShots = 8, Frames frames = Frames::kWhole);

    IZelTitleRegionSoundLngM* operator->() const { return m_pSound.Get(); }

    // Throws unless all of the samples fit.
    template <class Sample>
    void Add(const std::vector<Sample>& samples) const {
        Require(Offer(samples) == samples.size() ? S_OK : S_FALSE, "Adding all the sound");
    }
    // Gives the number of samples that were taken.
    template <class Sample>
    size_t Offer(const std::vector<Sample>& samples, LONG timeout = 0) const {
        return OfferBytes(std::as_bytes(std::span(samples)), timeout) / sizeof(Sample);
    }

    void AddSilence(ULONG bytes) const;
    void GoToShot(LONG shot) const;
    ULONG FreeBytes() const;
    double Volume() const;

private:
    ULONG OfferBytes(std::span<const std::byte> bytes, LONG timeout) const;

    zel::ZelComPtr<IZelTitleRegionSoundLngM> m_pSound;
    LONG m_nLanguage;
};

}  // namespace zeltest
