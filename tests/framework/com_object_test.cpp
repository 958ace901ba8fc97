#include "framework/com_object.h"

#include <malloc.h>

#include <string>
#include <thread>

#include "framework/com_module.h"
#include "framework/git_wrapper.h"
#include "tests/support/child_process.h"
#include "tests/support/results.h"

namespace zel {
namespace {

constexpr _CLINFO CLINFO_Probe{{0x5A1E0001, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}}, "Tests", "Probe"};

struct ProbeLife {
    HRESULT construction = S_OK;
    bool throws = false;
    int finalReleases = 0;
    bool referencedWhileGoing = false;
} life;

// Takes and drops a reference to itself at both ends of its life, as a real class may.
class CProbe : public ZelComObjectRoot<CProbe, &CLINFO_Probe>, public IPersist {
public:
    using Interfaces = InterfaceList<IPersist>;

    HRESULT FinalConstruct() {
        const ZelComPtr<IPersist> self(this);
        return life.throws ? throw std::bad_alloc() : life.construction;
    }

    void FinalRelease() {
        const ZelComPtr<IPersist> self(this);
        ++life.finalReleases;
        life.referencedWhileGoing = static_cast<bool>(TryReference());
    }

    STDMETHODIMP GetClassID(CLSID* clsid) override { return Answer(clsid, kClassRecord->clsid); }
};

class COuter : public ZelComObjectRoot<COuter, &CLINFO_NULL>, public IUnknown {
    ZelComPtr<IUnknown> m_pInner;

public:
    using Interfaces = InterfaceList<Aggregated<IStream, &COuter::m_pInner>, Aggregated<IPersist, &COuter::m_pInner>>;

    HRESULT FinalConstruct() {
        return ZelComObject<CProbe>::CreateInstance(GetControllingUnknown(), IID_IUnknown, m_pInner.PutVoid());
    }

    void FinalRelease() { m_pInner.Release(); }
};

class ComObject : public testing::Test {
    void SetUp() override { life = {}; }
};

TEST_F(ComObject, HasOneIdentityAndIsDestroyedOnce) {
    ZelComPtr<IPersist> probe;
    ASSERT_OK(ZelComObject<CProbe>::CreateInstance(nullptr, IID_IPersist, probe.PutVoid()));
    EXPECT_EQ(ZelComPtr<IUnknown>(probe), ZelComPtr<IUnknown>(ZelComPtr<IMarshal>(probe)));

    void* answer = &answer;
    EXPECT_RESULT(probe->QueryInterface(IID_IStream, &answer), E_NOINTERFACE);
    EXPECT_EQ(answer, nullptr);
    EXPECT_RESULT(probe->QueryInterface(IID_IPersist, nullptr), E_POINTER);

    EXPECT_EQ(probe.Detach()->Release(), 0U);
    EXPECT_EQ(life.finalReleases, 1);
}

TEST_F(ComObject, FailedCreationLeavesNothingAndDestroysOnce) {
    const struct {
        ProbeLife life;
        IID asked;
        HRESULT expected;
    } cases[] = {
        {{.construction = E_FAIL}, IID_IPersist, E_FAIL},
        {{.construction = S_FALSE}, IID_IPersist, S_FALSE},
        {{.throws = true}, IID_IPersist, E_OUTOFMEMORY},
        {{}, IID_IStream, E_NOINTERFACE},
    };
    for (const auto& failure : cases) {
        life = failure.life;
        void* object = &object;
        EXPECT_RESULT(ZelComObject<CProbe>::CreateInstance(nullptr, failure.asked, &object), failure.expected);
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(life.finalReleases, 1);
    }
}

TEST_F(ComObject, ComesBackWithoutAReferenceWhenCreatedInside) {
    ZelComObject<CProbe>* probe = nullptr;
    ASSERT_OK(ZelComObject<CProbe>::CreateInstance(&probe));
    EXPECT_EQ(probe->Release(), 1U);
    EXPECT_EQ(probe->AddRef(), 1U);
    EXPECT_EQ(probe->AddRef(), 1U);
    EXPECT_EQ(life.finalReleases, 0);
    EXPECT_EQ(probe->Release(), 0U);
    EXPECT_EQ(life.finalReleases, 1);
}

TEST_F(ComObject, GivesAReferenceToOneThatHoldsNoneOnlyWhileItLives) {
    ZelComObject<CProbe>* probe = nullptr;
    ASSERT_OK(ZelComObject<CProbe>::CreateInstance(&probe));
    EXPECT_FALSE(probe->TryReference());
    probe->AddRef();
    ZelComPtr<IUnknown> reference = probe->TryReference();
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference, ZelComPtr<IUnknown>(static_cast<IPersist*>(probe)));
    probe->Release();
    EXPECT_EQ(life.finalReleases, 0);
    reference.Release();
    EXPECT_EQ(life.finalReleases, 1);
    EXPECT_FALSE(life.referencedWhileGoing);
}

// Holds a proxy to the test's object, and calls it whenever it is told to.
const zeltest::CChildRole kCaller("caller", [](zeltest::CChannel& parent, const zeltest::Arguments& /*arguments*/) {
    const ZelComPtr<IPersist> object(parent.ReceiveObject());
    for (std::string order = parent.Receive(); !order.empty(); order = parent.Receive()) {
        CLSID clsid{};
        parent.Send(std::to_string(object->GetClassID(&clsid)));
    }
});

TEST_F(ComObject, IsLetGoByTheStubsOfAnotherProcessWhenItDisconnectsThem) {
    ObjectPtr<CProbe> probe;
    ASSERT_OK(CreateObject(probe));
    zeltest::CChildProcess caller(kCaller);
    caller.Channel().SendObject(probe->GetControllingUnknown());
    caller.Channel().Send("call");
    EXPECT_EQ(caller.Channel().Receive(), "0");

    probe->DisconnectStubs();
    probe.Release();
    EXPECT_EQ(life.finalReleases, 1);
    caller.Channel().Send("call");
    EXPECT_NE(caller.Channel().Receive(), "0");
}

size_t LiveHeapBlocks() {
    size_t blocks = 0;
    for (_HEAPINFO block{}; _heapwalk(&block) == _HEAPOK;) {
        blocks += block._useflag == _USEDENTRY ? 1 : 0;
    }
    return blocks;
}

TEST_F(ComObject, LeavesNothingOfItsLockBehind) {
    // So many, because a checked heap holds on to the last thousand blocks that were freed.
    const auto lockObjects = [] {
        for (int i = 0; i < 2000; ++i) {
            ObjectPtr<CProbe> probe;
            ASSERT_OK(CreateObject(probe));
            const std::lock_guard lock(*probe);
        }
    };
    lockObjects();
    const size_t blocks = LiveHeapBlocks();
    lockObjects();
    EXPECT_EQ(LiveHeapBlocks(), blocks);
}

TEST_F(ComObject, AggregatedObjectSharesItsOuterIdentityAndLife) {
    ObjectPtr<COuter> outer;
    ASSERT_OK(CreateObject(outer));
    ZelComPtr<IPersist> inner(outer);
    ASSERT_TRUE(inner);
    EXPECT_EQ(ZelComPtr<IUnknown>(inner), ZelComPtr<IUnknown>(outer));
    EXPECT_FALSE(ZelComPtr<IStream>(outer));

    ZelComPtr<IPersist> refused;
    EXPECT_RESULT(ZelComObject<CProbe>::CreateInstance(outer.Get(), IID_IPersist, refused.PutVoid()),
                  CLASS_E_NOAGGREGATION);

    outer.Release();
    EXPECT_EQ(life.finalReleases, 0);
    inner.Release();
    EXPECT_EQ(life.finalReleases, 1);
}

TEST_F(ComObject, ModuleHandsOutANewClassObjectForEachRequest) {
    static constexpr _CLMAP_ENTRY kClasses[] = {kClassMapEntry<CProbe>};
    const ZelComModule server(kClasses);
    ZelComPtr<IClassFactory> first;
    ZelComPtr<IClassFactory> second;
    ASSERT_OK(server.DllGetClassObject(CLINFO_Probe.clsid, IID_IClassFactory, first.PutVoid()));
    ASSERT_OK(server.DllGetClassObject(CLINFO_Probe.clsid, IID_IClassFactory, second.PutVoid()));
    EXPECT_NE(first, second);
    EXPECT_FALSE(ZelComPtr<IMarshal>(first));

    ZelComPtr<IPersist> probe;
    EXPECT_OK(first->CreateInstance(nullptr, IID_IPersist, probe.PutVoid()));
    EXPECT_RESULT(server.DllGetClassObject(CLINFO_Probe.clsid, IID_IPersist, probe.PutVoid()), E_NOINTERFACE);
    EXPECT_RESULT(server.DllGetClassObject(IID_IStream, IID_IUnknown, probe.PutVoid()), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_RESULT(server.DllCanUnloadNow(), S_FALSE);
}

TEST_F(ComObject, CookieGivesAnotherApartmentTheObjectItself) {
    ObjectPtr<CProbe> probe;
    ASSERT_OK(CreateObject(probe));
    const CGITWrapper table;
    DWORD cookie = 0;
    EXPECT_RESULT(table.RegisterInterface(nullptr, &cookie), E_POINTER);
    ASSERT_OK(table.RegisterInterface(probe.Get(), &cookie));
    EXPECT_RESULT(table.RegisterInterface(probe.Get(), &cookie), E_INVALIDARG);

    std::thread([&] {
        ASSERT_OK(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        ZelComPtr<IPersist> fetched;
        EXPECT_OK(table.GetInterface(cookie, fetched));
        EXPECT_EQ(fetched.Get(), probe.Get());
        ZelComPtr<IStream> lacking;
        EXPECT_RESULT(table.GetInterface(cookie, lacking), E_NOINTERFACE);
        CoUninitialize();
    }).join();

    probe.Release();
    EXPECT_EQ(life.finalReleases, 0);
    table.RevokeInterface(&cookie);
    EXPECT_EQ(cookie, 0U);
    EXPECT_EQ(life.finalReleases, 1);
}

TEST_F(ComObject, WrapperMadeOutsideComAnswersWhyItHasNoTable) {
    CoUninitialize();
    const CGITWrapper table;
    ASSERT_OK(CoInitializeEx(nullptr, COINIT_MULTITHREADED));

    ObjectPtr<CProbe> probe;
    ASSERT_OK(CreateObject(probe));
    DWORD cookie = 0;
    ZelComPtr<IPersist> fetched;
    EXPECT_RESULT(table.RegisterInterface(probe.Get(), &cookie), CO_E_NOTINITIALIZED);
    EXPECT_RESULT(table.GetInterface(1, fetched), CO_E_NOTINITIALIZED);
}

}  // namespace
}  // namespace zel
