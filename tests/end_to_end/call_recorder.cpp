#include "tests/end_to_end/call_recorder.h"

#include <list>
#include <mutex>

namespace zeltest {
namespace {

class CNamedObject : public zel::ZelComObjectRoot<CNamedObject, &zel::CLINFO_NULL>, public IZelTitleTargetName {
public:
    using Interfaces = zel::InterfaceList<IZelTitleTargetName>;

    explicit CNamedObject(const std::string& name) : m_bstrName(std::wstring(name.begin(), name.end())) {}

    STDMETHODIMP GetTargetName(BSTR* name) override { return m_bstrName.CopyTo(name); }

private:
    zel::ZelComBSTR m_bstrName;
};

// One interface of a facade, laid out as C sees it: a pointer to a table of functions.
struct RecordingInterface {
    void** table;
    IUnknown* facade;
    IID iid;
    std::array<void*, 32> functions;
};

HRESULT QueryFacade(RecordingInterface* self, REFIID riid, void** ppv) {
    return self->facade->QueryInterface(riid, ppv);
}

ULONG CountNothing() {
    return 1;
}

// The answer of a method that the client has no business calling.
HRESULT Unrecorded() {
    return E_NOTIMPL;
}

std::list<RecordingInterface> interfaces;
std::mutex callsLock;
std::string calls;
HRESULT nextAnswer = S_OK;

}  // namespace

std::string Describe(BSTR text) {
    const std::wstring_view wide = zel::TextOf(text);
    return {wide.begin(), wide.end()};
}

std::string Describe(IUnknown* object) {
    if (const zel::ZelComPtr<IZelTitleTargetName> named(object); named) {
        zel::ZelComBSTR name;
        named->GetTargetName(name.Put());
        return Describe(name.Get());
    }
    return zel::ZelComPtr<IZelResourceHolder>(object) ? "holder" : "null";
}

zel::ZelComPtr<IUnknown> NamedObject(const std::string& name) {
    zel::ObjectPtr<CNamedObject> object;
    Require(zel::CreateObject(object, name), "CreateObject");
    return zel::ZelComPtr<IUnknown>(object->GetControllingUnknown());
}

std::string DescribeCall(const std::string& method, std::initializer_list<std::string> arguments) {
    std::string list;
    for (const std::string& argument : arguments) {
        list += (list.empty() ? "" : ", ") + argument;
    }
    return method + "(" + list + ")";
}

std::string CCallRecorder::TakeCalls() {
    const std::scoped_lock lock(callsLock);
    return std::exchange(calls, {});
}

void CCallRecorder::SetAnswer(HRESULT answer) {
    const std::scoped_lock lock(callsLock);
    nextAnswer = answer;
}

HRESULT CCallRecorder::Write(const std::string& call) {
    const std::scoped_lock lock(callsLock);
    calls += (calls.empty() ? "" : " ") + call;
    return nextAnswer;
}

void CCallRecorder::Install(CFacade& facade, REFIID iid, size_t position, void* function) {
    IUnknown* const identity = facade.GetControllingUnknown();
    auto found = std::ranges::find_if(interfaces,
                                      [&](const auto& known) { return known.facade == identity && known.iid == iid; });
    if (found == interfaces.end()) {
        found = interfaces.insert(found, {nullptr, identity, iid, {}});
        found->table = found->functions.data();
        found->functions.fill(reinterpret_cast<void*>(Unrecorded));
        found->functions[0] = reinterpret_cast<void*>(QueryFacade);
        found->functions[1] = found->functions[2] = reinterpret_cast<void*>(CountNothing);
        facade.Replace(iid, reinterpret_cast<IUnknown*>(&*found));
    }
    found->functions.at(position) = function;
}

}  // namespace zeltest
