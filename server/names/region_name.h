#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/com_bstr.h"

// How the text of a name is read.
namespace zeltv {

// In front of a name, it addresses the secondary sound of that name.
inline constexpr std::wstring_view kAuxPrefix = L"RAux ";

// "Cam#1" and "Cam#2" are two sources of the one key "Cam#".
inline constexpr wchar_t kSourceMark = L'#';

inline std::wstring_view KeyOf(std::wstring_view name) {
    const size_t mark = name.find(kSourceMark);
    return mark == std::wstring_view::npos ? name : name.substr(0, mark + 1);
}

struct SoundName {
    explicit SoundName(std::wstring_view text)
        : soundIndex(text.starts_with(kAuxPrefix) ? 1 : 0),
          name(text.substr(soundIndex == 1 ? kAuxPrefix.size() : 0)) {}

    int soundIndex;
    std::wstring_view name;
};

class CName;
using NamePtr = std::shared_ptr<const CName>;

// A name as the target keeps it. A name may be millions of characters long, so it is read once, when it is given,
// without the target's lock. It never changes: the region that carries it, the record of its key and the frame share
// it, and nothing copies it again.
class CName : public std::enable_shared_from_this<CName> {
public:
    // Takes the string over. It throws std::bad_alloc, as the two that copy do.
    static NamePtr Of(zel::ZelComBSTR string);
    // Every character, by the string's byte length.
    static NamePtr CopyOf(BSTR string) { return Of(zel::ZelComBSTR::CopyOf(string)); }
    // The text; the empty text gives the null string.
    static NamePtr CopyOf(std::wstring_view text) { return Of(zel::ZelComBSTR(text)); }

    explicit CName(zel::ZelComBSTR string);
    CName(const CName&) = delete;
    CName& operator=(const CName&) = delete;

    // Every character that was given; null when null was given.
    BSTR Get() const { return m_bstrString.Get(); }
    HRESULT CopyTo(BSTR* out) const noexcept { return m_bstrString.CopyTo(out); }
    // The characters before the first zero, by which names are compared.
    std::wstring_view Text() const { return m_Text; }
    // The text as a string of its own, null for the empty text.
    BSTR TextString() const;
    std::wstring_view Key() const { return m_Key; }
    size_t KeyHash() const { return m_nKeyHash; }
    // The name whose string is the key and nothing more: this one, unless it holds more than its key.
    NamePtr KeyName() const { return m_pKeyName ? m_pKeyName : shared_from_this(); }

    // Whether the texts could be the same, by what is known of both.
    bool MayHaveTextOf(const CName& other) const;

private:
    zel::ZelComBSTR m_bstrString;
    zel::ZelComBSTR m_bstrText;  // Only for a string that holds more than its text.
    std::wstring_view m_Text;
    std::wstring_view m_Key;
    size_t m_nTextHash;
    size_t m_nKeyHash;
    NamePtr m_pKeyName;
};

// The order of names' texts, worked out before the target's lock is taken where that can be done. A request notes under
// the lock the pairs that it will compare, has them compared without it, and takes the lock again to use them. A pair
// that it did not foresee, because the names changed meanwhile, is compared when it is asked for.
class CNameComparisons {
public:
    // For a test of sameness: nothing to note when the texts cannot be the same.
    void NoteSameness(const NamePtr& first, const NamePtr& second);
    void NoteOrder(const NamePtr& first, const NamePtr& second);
    // Compares what was noted. It reads every character that the comparisons need.
    void Compare();

    bool AreSame(const CName& first, const CName& second) const;
    // As std::wstring_view::compare.
    int Order(const CName& first, const CName& second) const;

private:
    static int ThreeWay(const CName& first, const CName& second);

    struct Comparison {
        NamePtr first;
        NamePtr second;
        int order = 0;

        std::pair<const CName*, const CName*> Key() const { return {first.get(), second.get()}; }
    };

    const Comparison* Find(const CName& first, const CName& second) const;

    std::vector<Comparison> m_Comparisons;
    bool m_bCompared = false;
};

// A name that a request gives, read, and compared with the names that it may match, before the request takes the
// target's lock to use it.
struct CNameLookup {
    NamePtr name;
    CNameComparisons comparisons;
};

}  // namespace zeltv
