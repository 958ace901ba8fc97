#include <map>
#include <string>

#include "framework/com_bstr.h"
#include "framework/com_ptr.h"
#include "interfaces/title_interfaces.h"
#include "tests/library/library_file.h"
#include "tests/support/results.h"

namespace zeltest {
namespace {

using zel::ZelComPtr;

std::string Narrow(const zel::ZelComBSTR& text) {
    const std::wstring_view wide = text.View();
    return {wide.begin(), wide.end()};
}

std::string NameOf(const ZelComPtr<ITypeInfo>& type, MEMBERID member = MEMBERID_NIL) {
    zel::ZelComBSTR name;
    EXPECT_OK(type->GetDocumentation(member, name.Put(), nullptr, nullptr, nullptr));
    return Narrow(name);
}

TYPEATTR AttributesOf(const ZelComPtr<ITypeInfo>& type) {
    TYPEATTR* attributes = nullptr;
    EXPECT_OK(type->GetTypeAttr(&attributes));
    const TYPEATTR copy = *attributes;
    type->ReleaseTypeAttr(attributes);
    return copy;
}

// The embedded type library, read from the DLL as an application's build would read it.
class TypeLibrary : public testing::Test {
protected:
    using Numbers = std::map<std::string, int>;

    void SetUp() override { ASSERT_OK(LoadTypeLibEx(LibraryPath().c_str(), REGKIND_NONE, m_pLibrary.Put())); }

    // One figure for each type of a kind, by the type's name.
    template <class Field>
    Numbers Survey(TYPEKIND kind, Field TYPEATTR::* field) const {
        Numbers found;
        for (UINT i = 0; i < m_pLibrary->GetTypeInfoCount(); ++i) {
            ZelComPtr<ITypeInfo> type;
            EXPECT_OK(m_pLibrary->GetTypeInfo(i, type.Put()));
            if (const TYPEATTR attributes = AttributesOf(type); attributes.typekind == kind) {
                found[NameOf(type)] = static_cast<int>(attributes.*field);
            }
        }
        return found;
    }

    ZelComPtr<ITypeLib> m_pLibrary;
};

TEST_F(TypeLibrary, NamesItselfAndHoldsNothingButItsFourKindsOfType) {
    zel::ZelComBSTR name;
    zel::ZelComBSTR help;
    ASSERT_OK(m_pLibrary->GetDocumentation(-1, name.Put(), help.Put(), nullptr, nullptr));
    EXPECT_EQ(Narrow(name), "ZelTavrixLib");
    EXPECT_EQ(Narrow(help), "ZelTavrix 1.0 Type Library");

    TLIBATTR* attributes = nullptr;
    ASSERT_OK(m_pLibrary->GetLibAttr(&attributes));
    EXPECT_EQ(std::tuple(attributes->guid, attributes->syskind, attributes->wMajorVerNum, attributes->wMinorVerNum),
              std::tuple(LIBID_ZelTavrixLib, SYS_WIN64, 1, 0));
    m_pLibrary->ReleaseTLibAttr(attributes);

    EXPECT_EQ(m_pLibrary->GetTypeInfoCount(), 43U + 7 + 14 + 9);
}

TEST_F(TypeLibrary, HoldsTheClientInterfacesWithTheirMethodCounts) {
    const Numbers expected{{"IZelTitleTarget", 4},
                           {"IZelTitleTargetProperties", 1},
                           {"IZelTitleTargetTimes", 2},
                           {"IZelTitleTargetTimesEx", 2},
                           {"IZelTitleTargetName", 1},
                           {"IZelTitleSoundTarget", 1},
                           {"IZelTitleSoundTargetLng", 3},
                           {"IZelTitleSoundTargetLngM", 3},
                           {"IZelTitleTargetCustomData2", 4},
                           {"IZelTitleTargetBGSound", 6},
                           {"IZelTitlePreview", 2},
                           {"IZelTitleTargetWatchDog", 2},
                           {"IZelTitleIOSettings", 17},
                           {"IZelTitleIOLevels", 2},
                           {"IZelTitleDefaults", 3},
                           {"IZelTitleNamedRegionsCallbacks", 2},
                           {"IZelTitleTargetVideoFormats", 1},
                           {"IZelTitleSurface", 3},
                           {"IZelTitleSurface2", 3},
                           {"IZelTitleSurfaceBackground", 2},
                           {"IZelTitleNamedRegions", 10},
                           {"IZelTitleNamedRegions2", 3},
                           {"IZelTitleNamedRegions3", 1},
                           {"IZelTitleNamedRegions4", 3},
                           {"IZelTitleNamedRegions5", 1},
                           {"IZelTitleRegion", 8},
                           {"IZelTitleRegionEx", 1},
                           {"IZelTitleRegionEx2", 3},
                           {"IZelTitleRegionEx3", 2},
                           {"IZelTitleRegionSound", 10},
                           {"IZelTitleRegionSoundLng", 12},
                           {"IZelTitleRegionSoundLngM", 1},
                           {"IZelTitleRegionCustomData2", 6},
                           {"IZelTitleRegionName", 2},
                           {"IZelTitleRegionProperties", 2},
                           {"IZelTitleRegionSoundCallback", 3},
                           {"IZelTitleRegionSoundCallbackLng", 3},
                           {"IZelTitleRegionVideoCallback", 1},
                           {"IZelTitleRegionCustomDataCallback", 1},
                           {"IZelTitleRegionInitCallback", 1},
                           {"IZelTitleNamedRegionsNotificationCallback", 1},
                           {"IZelTitleServerTargetMgr", 2},
                           {"IZelTitleServerTargetMgrExt", 5}};
    EXPECT_EQ(Survey(TKIND_INTERFACE, &TYPEATTR::cFuncs), expected);

    // An automation flag would hand an interface to the system's marshaller, which knows no array sizes.
    for (const auto& [name, flags] : Survey(TKIND_INTERFACE, &TYPEATTR::wTypeFlags)) {
        EXPECT_EQ(flags, 0) << name;
    }
}

TEST_F(TypeLibrary, DescribesAnInProcessMethodAsCallersSeeIt) {
    ZelComPtr<ITypeInfo> region;
    FUNCDESC* method = nullptr;
    ASSERT_OK(m_pLibrary->GetTypeInfoOfGuid(IID_IZelTitleRegion, region.Put()));
    ASSERT_OK(region->GetFuncDesc(4, &method));
    EXPECT_EQ(std::tuple(NameOf(region, method->memid), method->cParams, method->oVft),
              std::tuple("GetShotBuff", 5, (3 + 4) * 8));
    region->ReleaseFuncDesc(method);
}

TEST_F(TypeLibrary, HoldsTheRecordsEnumerationsAndClasses) {
    const Numbers recordSizes{{"CTargetParams", 40},    {"CSoundTargetParams", 32}, {"CSoundTargetParamsM", 32},
                              {"CRegionInfo", 48},      {"CTitleShotInfo", 16},     {"CTitleShotInfoEx", 28},
                              {"CNamedRegionStats", 56}};
    EXPECT_EQ(Survey(TKIND_RECORD, &TYPEATTR::cbSizeInstance), recordSizes);

    const Numbers enumerators{{"CTitleShotDataType", 12},          {"CTitleShotDataTypeMasks", 12},
                              {"CZelTitleRegionPlacementFlds", 7}, {"CTitleLayers", 11},
                              {"CTitleTargetProperty", 15},        {"CSoundSampleType", 2},
                              {"CZelTitleLngSoundFormat", 14},     {"CSoundTransitionType", 2},
                              {"ZelTitleTargetWatchDogState", 3},  {"CNamedRegionCallbackType", 3},
                              {"CNamedRegionOptionsMasks", 10},    {"CNamedRegionIOStateMasks", 5},
                              {"CZelTitleRegionSignalQuality", 4}, {"CZelTitleRegionProperty", 1}};
    EXPECT_EQ(Survey(TKIND_ENUM, &TYPEATTR::cVars), enumerators);

    const Numbers interfacesOfClasses{
        {"ZelTitleTarget", 25},         {"ZelTitleRegion", 11},          {"KovExtTitleTargetMgr_", 2},
        {"RaskTitleTargetMgr_", 1},     {"ZelmoTitleTargetMgr_", 1},     {"ZelmoTitleNoPremultTargetMgr_", 1},
        {"ZelmoTitleArtTargetMgr_", 1}, {"ZelmoTitleBackTargetMgr_", 1}, {"ZelVideoProcessorTitleTargetMgr_", 2}};
    EXPECT_EQ(Survey(TKIND_COCLASS, &TYPEATTR::cImplTypes), interfacesOfClasses);
}

}  // namespace
}  // namespace zeltest
