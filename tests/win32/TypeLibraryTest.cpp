// The registered type library as a host's development tools read it back.

#include "ComponentFixture.h"

namespace wintest {
namespace {

// Reads the component's type library through the COM type-info interfaces and compares it with the
// binary contract that clients rely on: version, interface flags, vtable layout, parameter types
// and class registration. The fixture loads the registered library afresh for each test, and the
// tests walk from it to an ITypeInfo and then to attribute or function records. Those records
// belong to the type info and go back through the matching Release call, while returned strings
// are the caller's to free. This helper yields an empty string when no name comes back, so a
// failed lookup shows up as a mismatch in the comparison.
std::wstring nameOf(ITypeInfo* info, MEMBERID member) {
    BSTR name = nullptr;
    info->GetDocumentation(member, &name, nullptr, nullptr, nullptr);
    std::wstring text = name ? name : L"";
    SysFreeString(name);
    return text;
}

class TypeLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        // An ASSERT in SetUp keeps the test body from running, so no test dereferences an empty
        // library pointer.
        ASSERT_EQ(LoadRegTypeLib(LIBID_XOstrelHeader_Check, 7, 0, LOCALE_NEUTRAL, library.out()), S_OK)
            << "the type library is not registered (regsvr32 XOstrelHeader_Check.dll)";
    }
    Com<ITypeLib> library;
};

TEST_F(TypeLibrary, IsNamedAndVersionedAsTheComponent) {
    BSTR name = nullptr, help = nullptr;
    // Index -1 asks for the documentation of the library itself instead of one of its types.
    ASSERT_EQ(library->GetDocumentation(-1, &name, &help, nullptr, nullptr), S_OK);
    EXPECT_STREQ(name, L"XOstrelHeader_Check");
    EXPECT_STREQ(help, L"XOstrelHeader_Check");
    SysFreeString(name);
    SysFreeString(help);
    TLIBATTR* attributes = nullptr;
    ASSERT_EQ(library->GetLibAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->wMajorVerNum, 7);
    EXPECT_EQ(attributes->wMinorVerNum, 0);
    // Made for the processor of the DLL it is embedded in.
    EXPECT_EQ(attributes->syskind, sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32);
    library->ReleaseTLibAttr(attributes);
}

TEST_F(TypeLibrary, DefaultInterfaceIsAHiddenNonextensibleDualInterfaceForAutomation) {
    Com<ITypeInfo> dispatchView, vtableView;
    ASSERT_EQ(library->GetTypeInfoOfGuid(IID__CCheck, dispatchView.out()), S_OK);
    EXPECT_EQ(nameOf(dispatchView.get(), MEMBERID_NIL), L"_CCheck");
    HREFTYPE reference = 0;
    // A dual interface is described twice under one IID, and the lookup by GUID gives the dispatch
    // half. Index -1 asks that half for a reference to its vtable partner, which GetRefTypeInfo
    // then resolves.
    ASSERT_EQ(dispatchView->GetRefTypeOfImplType(static_cast<UINT>(-1), &reference), S_OK);
    ASSERT_EQ(dispatchView->GetRefTypeInfo(reference, vtableView.out()), S_OK);

    // The dispatch view of a dual interface; automation compatibility shows on its vtable view.
    const WORD common = TYPEFLAG_FDUAL | TYPEFLAG_FHIDDEN | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FDISPATCHABLE;
    struct View {
        ITypeInfo* info;
        TYPEKIND kind;
        WORD flags;
    };
    for (const View& view :
         {View{dispatchView.get(), TKIND_DISPATCH, common},
          View{vtableView.get(), TKIND_INTERFACE, WORD(common | TYPEFLAG_FOLEAUTOMATION)}}) {
        TYPEATTR* attributes = nullptr;
        ASSERT_EQ(view.info->GetTypeAttr(&attributes), S_OK);
        EXPECT_EQ(attributes->typekind, view.kind);
        // Only the expected bits are compared, so additional flags do not fail the test; the
        // actual flags are printed in hex when it does.
        EXPECT_EQ(attributes->wTypeFlags & view.flags, view.flags) << std::hex << attributes->wTypeFlags;
        EXPECT_TRUE(IsEqualIID(attributes->guid, IID__CCheck));
        view.info->ReleaseTypeAttr(attributes);
    }
}

TEST_F(TypeLibrary, MethodsFollowTheSevenSlotsOfIDispatchInOrder) {
    Com<ITypeInfo> dispatchView, vtableView, base;
    ASSERT_EQ(library->GetTypeInfoOfGuid(IID__CCheck, dispatchView.out()), S_OK);
    HREFTYPE reference = 0;
    ASSERT_EQ(dispatchView->GetRefTypeOfImplType(static_cast<UINT>(-1), &reference), S_OK);
    ASSERT_EQ(dispatchView->GetRefTypeInfo(reference, vtableView.out()), S_OK);

    // The vtable view derives from IDispatch itself.
    ASSERT_EQ(vtableView->GetRefTypeOfImplType(0, &reference), S_OK);
    ASSERT_EQ(vtableView->GetRefTypeInfo(reference, base.out()), S_OK);
    TYPEATTR* baseAttributes = nullptr;
    ASSERT_EQ(base->GetTypeAttr(&baseAttributes), S_OK);
    EXPECT_TRUE(IsEqualIID(baseAttributes->guid, IID_IDispatch));
    base->ReleaseTypeAttr(baseAttributes);

    struct Slot {
        const wchar_t* name;
        SHORT parameters;
    };
    // Declaration order is the contract here: early-bound clients call by slot position, so
    // swapping two entries breaks them even though the names stay the same.
    const Slot slots[] = {{L"CloseMe", 0}, {L"Werte", 5}, {L"ShowMe", 5}};
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(vtableView->GetTypeAttr(&attributes), S_OK);
    // Has to stop the test on a mismatch, because the loop below indexes both the functions and
    // the slots up to 3.
    ASSERT_EQ(attributes->cFuncs, 3);
    vtableView->ReleaseTypeAttr(attributes);
    for (UINT i = 0; i < 3; ++i) {
        FUNCDESC* function = nullptr;
        ASSERT_EQ(vtableView->GetFuncDesc(i, &function), S_OK);
        SCOPED_TRACE(slots[i].name);
        EXPECT_EQ(nameOf(vtableView.get(), function->memid), slots[i].name);
        // oVft is a byte offset, and IDispatch with IUnknown fills slots 0 to 6. Werte (i = 1)
        // therefore sits at 8 * 8 = 64 in a 64-bit build and at 8 * 4 = 32 in a 32-bit one.
        EXPECT_EQ(function->oVft, static_cast<SHORT>((7 + i) * sizeof(void*)));
        EXPECT_EQ(function->elemdescFunc.tdesc.vt, VT_HRESULT);
        ASSERT_EQ(function->cParams, slots[i].parameters);
        for (SHORT p = 0; p < function->cParams; ++p) {
            const ELEMDESC& parameter = function->lprgelemdescParam[p];
            ASSERT_EQ(parameter.tdesc.vt, VT_PTR);
            // Parameters 0 to 3 point to 16-bit integers and parameter 4 points to a BSTR,
            // matching the by-reference arguments that callers pass.
            EXPECT_EQ(parameter.tdesc.lptdesc->vt, p < 4 ? VT_I2 : VT_BSTR);
            EXPECT_EQ(parameter.paramdesc.wParamFlags & (PARAMFLAG_FIN | PARAMFLAG_FOUT),
                      PARAMFLAG_FIN | PARAMFLAG_FOUT);
        }
        vtableView->ReleaseFuncDesc(function);
    }
}

TEST_F(TypeLibrary, ClassIsACreatableApplicationObjectFoundByItsProgId) {
    Com<ITypeInfo> info;
    ASSERT_EQ(library->GetTypeInfoOfGuid(CLSID_CCheck, info.out()), S_OK);
    EXPECT_EQ(nameOf(info.get(), MEMBERID_NIL), L"CCheck");
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->typekind, TKIND_COCLASS);
    EXPECT_EQ(attributes->wTypeFlags & (TYPEFLAG_FAPPOBJECT | TYPEFLAG_FCANCREATE),
              TYPEFLAG_FAPPOBJECT | TYPEFLAG_FCANCREATE);
    info->ReleaseTypeAttr(attributes);
    INT flags = 0;
    ASSERT_EQ(info->GetImplTypeFlags(0, &flags), S_OK);
    // The class's first listed interface must be the default one, which clients get when they name
    // only the class.
    EXPECT_TRUE(flags & IMPLTYPEFLAG_FDEFAULT);

    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(L"XOstrelHeader_Check.CCheck", &clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_CCheck));

    wchar_t key[80] = L"CLSID\\";
    // The GUID text starts after the six characters of the prefix. It takes 38 characters plus the
    // terminator, so 40 is enough, and the finished key of 59 characters fits the buffer of 80.
    StringFromGUID2(CLSID_CCheck, key + 6, 40);
    wcscat(key, L"\\InprocServer32");
    wchar_t model[32] = {};
    // The size is in bytes, not characters: 64 for these 32 wide characters.
    DWORD size = sizeof(model);
    ASSERT_EQ(RegGetValueW(HKEY_CLASSES_ROOT, key, L"ThreadingModel", RRF_RT_REG_SZ, nullptr, model, &size),
              ERROR_SUCCESS);
    // Apartment threading lets an object created on a single-threaded apartment's thread live
    // there and be called directly, without a proxy.
    EXPECT_STREQ(model, L"Apartment");
}

// What a host's development tools read from the DLL itself: an application object with a
// predeclared instance, so the host may call its methods without naming an instance.
TEST_F(TypeLibrary, ClassInTheDllIsAPredeclaredCreatableApplicationObject) {
    BSTR path = nullptr;
    ASSERT_EQ(QueryPathOfRegTypeLib(LIBID_XOstrelHeader_Check, 7, 0, LOCALE_NEUTRAL, &path), S_OK);
    std::wstring dll = path;
    SysFreeString(path);
    ASSERT_NE(dll.find(L"XOstrelHeader_Check.dll"), std::wstring::npos) << "not the DLL: " << dll.c_str();
    Com<ITypeLib> embedded;
    // REGKIND_NONE loads the library from the DLL without writing to the registry, so the test
    // leaves the registration as it found it.
    ASSERT_EQ(LoadTypeLibEx(dll.c_str(), REGKIND_NONE, embedded.out()), S_OK);
    Com<ITypeInfo> info;
    ASSERT_EQ(embedded->GetTypeInfoOfGuid(CLSID_CCheck, info.out()), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    // Compared exactly, unlike the masked check on the registered library: here a surplus flag
    // fails as well as a missing one.
    EXPECT_EQ(attributes->wTypeFlags, TYPEFLAG_FAPPOBJECT | TYPEFLAG_FCANCREATE | TYPEFLAG_FPREDECLID)
        << std::hex << attributes->wTypeFlags;
    info->ReleaseTypeAttr(attributes);
}

} // namespace
} // namespace wintest
