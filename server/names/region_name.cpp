/*
 * Splits a name into its text, up to the first zero character, and its key, up to the source mark,
 * and hashes both, so that names with different hashes need no reading. Pairs of names are noted
 * first, then compared and sorted in one pass. After that Order looks the answer up, and reads the
 * characters only for a pair that it does not find.
 */
#include "server/names/region_name.h"

#include <algorithm>
#include <functional>

namespace zeltv {

// A record may outlive the region whose name made it, and keeps only the key.
NamePtr CName::Of(zel::ZelComBSTR string) {
    const auto name = std::make_shared<CName>(std::move(string));
    // Both sides are in bytes: "Cam#1" has a key of 8 and a string of 10, so it gets a key name.
    // "Cam#" has 8 and 8, which ends the recursion.
    if (name->m_Key.size() * sizeof(wchar_t) != zel::SysStringByteLenDyn(name->Get())) {
        name->m_pKeyName = Of(zel::ZelComBSTR(name->m_Key));
    }
    return name;
}

// The views point into the characters of m_bstrString, which is therefore declared, and so
// initialised, before them.
CName::CName(zel::ZelComBSTR string)
    : m_bstrString(std::move(string)),
      m_Text(zel::TextOf(m_bstrString.Get())),
      m_Key(KeyOf(m_Text)),
      m_nTextHash(std::hash<std::wstring_view>{}(m_Text)),
      m_nKeyHash(std::hash<std::wstring_view>{}(m_Key)) {
    if (!m_Text.empty() && zel::SysStringByteLenDyn(m_bstrString.Get()) != m_Text.size() * sizeof(wchar_t)) {
        m_bstrText = zel::ZelComBSTR(m_Text);
    }
}

BSTR CName::TextString() const {
    if (m_Text.empty()) {
        return nullptr;
    }
    return m_bstrText.Get() != nullptr ? m_bstrText.Get() : m_bstrString.Get();
}

bool CName::MayHaveTextOf(const CName& other) const {
    return m_Text.size() == other.m_Text.size() && m_nTextHash == other.m_nTextHash;
}

void CNameComparisons::NoteSameness(const NamePtr& first, const NamePtr& second) {
    if (first != second && first->MayHaveTextOf(*second)) {
        NoteOrder(first, second);
    }
}

void CNameComparisons::NoteOrder(const NamePtr& first, const NamePtr& second) {
    m_Comparisons.push_back({first, second});
}

// Sorted by the names' addresses, so that a region that joins a name with thousands of others finds each answer
// under the lock without a walk through them all.
void CNameComparisons::Compare() {
    for (Comparison& comparison : m_Comparisons) {
        comparison.order = ThreeWay(*comparison.first, *comparison.second);
    }
    // Find relies on this order, so every pair must be noted before it. The records hold their
    // names, so no address in them can pass to a new name.
    std::ranges::sort(m_Comparisons, {}, &Comparison::Key);
    m_bCompared = true;
}

bool CNameComparisons::AreSame(const CName& first, const CName& second) const {
    return &first == &second || (first.MayHaveTextOf(second) && Order(first, second) == 0);
}

int CNameComparisons::Order(const CName& first, const CName& second) const {
    if (m_bCompared) {
        if (const Comparison* found = Find(first, second)) {
            return found->order;
        }
        // A pair noted the other way round has the opposite sign.
        if (const Comparison* found = Find(second, first)) {
            return -found->order;
        }
    }
    return ThreeWay(first, second);
}

const CNameComparisons::Comparison* CNameComparisons::Find(const CName& first, const CName& second) const {
    const std::pair key(&first, &second);
    const auto found = std::ranges::lower_bound(m_Comparisons, key, {}, &Comparison::Key);
    return found != m_Comparisons.end() && found->Key() == key ? &*found : nullptr;
}

int CNameComparisons::ThreeWay(const CName& first, const CName& second) {
    const int order = first.Text().compare(second.Text());
    // Cut to -1, 0 or 1, which Order can negate without overflow.
    return (order > 0 ? 1 : 0) - (order < 0 ? 1 : 0);
}

}  // namespace zeltv
