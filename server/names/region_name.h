#pragma once

#include <string_view>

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

}  // namespace zeltv
