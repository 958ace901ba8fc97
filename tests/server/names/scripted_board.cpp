/*
 * Hooks the scripted callbacks onto a board and works out the replies that need more than a note.
 * Names, counts and inputs come from the vectors that the test fills, and the result code comes
 * from the answer it has set. The board's own names and the capture object names are given without
 * leaving a line in calls, while the input counts go through Note.
 */
#include "tests/server/names/scripted_board.h"

#include <algorithm>

namespace zeltest {
namespace {

// Detach gives up the wrapper's ownership, so the string outlives this function and the receiver
// has to free it.
BSTR HandOut(const std::wstring& text) {
    return zel::ZelComBSTR(text).Detach();
}

}  // namespace

bool CScriptedBoard::Interfaces::Find(CScriptedBoard& board, REFIID riid, void** ppv) {
    using All = zel::InterfaceList<IZelTitleHardRegionsCallback, IZelTitleServerIOSettingsCallback,
                                   IZelTitleServerIOLevelsCallback, IZelTitleServerDefaultsCallback,
                                   IZelTitleServerTargetWatchDogCallback, IZelExternalCaptureObjectNameCallback>;
    // With m_Only set, another riid is refused before the list is searched.
    return (!board.m_Only || riid == *board.m_Only) && All::Find(board, riid, ppv);
}

zel::ObjectPtr<CScriptedBoard> CScriptedBoard::AttachTo(const Board& board, std::optional<IID> only) {
    zel::ObjectPtr<CScriptedBoard> callbacks;
    Require(zel::CreateObject(callbacks), "CreateObject");
    // This must precede SetExternalCallback, since the board may ask for interfaces as soon as it
    // has the object.
    callbacks->m_Only = only;
    Require(board.As<IZelTitleServerSetExternalCallback>()->SetExternalCallback(callbacks->GetControllingUnknown()),
            "SetExternalCallback");
    return callbacks;
}

STDMETHODIMP CScriptedBoard::GetNamedRegionCount(LONG* pVal) {
    *pVal = static_cast<LONG>(ownNames.size());
    return answer;
}

STDMETHODIMP CScriptedBoard::GetNamedRegionsList(LONG MaxRegionCount, BSTR* pNames, LONG* RegionsCount) {
    *RegionsCount = std::min(MaxRegionCount, static_cast<LONG>(ownNames.size()));
    std::transform(ownNames.begin(), ownNames.begin() + *RegionsCount, pNames, HandOut);
    return answer;
}

// Any answer but S_OK, a success code such as S_FALSE included, gives a null name.
STDMETHODIMP CScriptedBoard::GetExternalCaptureObjectName(BSTR Name, BSTR* pObjectName) {
    *pObjectName = answer == S_OK ? HandOut(L"Grabber of " + std::wstring(zel::TextOf(Name))) : nullptr;
    return answer;
}

HRESULT CScriptedBoard::CountInputs(const char* method, BSTR name, LONG* pCount) {
    *pCount = static_cast<LONG>(inputIds.size());
    return Note(method, name, pCount);
}

// For inputIds {7}, index 0 gives 7 and "Input 7", while index 1 leaves both outputs as they were.
void CScriptedBoard::DescribeInput(LONG index, BSTR* pName, LONG* pId) const {
    if (index < std::ssize(inputIds)) {
        *pId = inputIds[index];
        *pName = HandOut(L"Input " + std::to_wstring(*pId));
    }
}

}  // namespace zeltest
