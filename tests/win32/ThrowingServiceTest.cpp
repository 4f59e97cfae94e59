// Nothing escapes the COM edge: a host service that throws (what a controller client naturally
// does) ends no call with a failure, neither through the vtable nor through IDispatch::Invoke.

#include "ComponentFixture.h"

#include <stdexcept>

namespace wintest {
namespace {

// Stands in for the kit's variable service; every call it answers throws a C++ exception, which
// stands for anything the portable code does not expect.
class ThrowingVariables : public IDispatch {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        *out = IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) override {
        for (UINT i = 0; i < count; ++i)
            ids[i] = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        ++calls;
        throw std::runtime_error("controller not reachable");
    }
    int calls{0};
};

class ThrowingVariablesFactory : public IClassFactory {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        *out = IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory) ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID riid, void** out) override {
        return service.QueryInterface(riid, out);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
    ThrowingVariables service;
};

class ThrowingService : public ComponentTest {
  protected:
    void SetUp() override {
        ComponentTest::SetUp();
        // Created before the kit's own class from here on, for this thread's apartment.
        ASSERT_EQ(CoRegisterClassObject(CLSID_KitVariables, &factory, CLSCTX_INPROC_SERVER,
                                        REGCLS_MULTIPLEUSE, &cookie),
                  S_OK);
    }
    void TearDown() override {
        CoRevokeClassObject(cookie);
        ComponentTest::TearDown();
    }
    ThrowingVariablesFactory factory;
    DWORD cookie{0};
};

TEST_F(ThrowingService, EveryCallStillSucceeds) {
#if OSTREL_BITNESS == 32
    // On x86, mingw-w64 unwinds with DWARF tables, each module with its own unwinder: an exception
    // thrown in this program cannot pass the DLL's frames and ends the process. Only x64 unwinds
    // through the system's tables, which every module shares.
    GTEST_SKIP() << "a C++ exception cannot cross from another module into the x86 DLL";
#endif
    EXPECT_EQ(showMe(check(), 100, 200), S_OK);
    EXPECT_EQ(werte(check(), 100, 200), S_OK);

    DISPID id = DISPID_UNKNOWN;
    LPOLESTR name[] = {const_cast<LPOLESTR>(L"Werte")};
    ASSERT_EQ(check().GetIDsOfNames(IID_NULL, name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    short numbers[4] = {100, 200, 3, 1};
    Text prefix(L"M1");
    VARIANT arguments[5];
    for (UINT i = 0; i < 4; ++i) {
        VariantInit(&arguments[4 - i]);
        V_VT(&arguments[4 - i]) = VT_BYREF | VT_I2;
        V_I2REF(&arguments[4 - i]) = &numbers[i];
    }
    VariantInit(&arguments[0]);
    V_VT(&arguments[0]) = VT_BYREF | VT_BSTR;
    V_BSTRREF(&arguments[0]) = prefix.address();
    DISPPARAMS params{arguments, nullptr, 5, 0};
    EXCEPINFO exception{};
    EXPECT_EQ(check().Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, &exception,
                             nullptr),
              S_OK);

    EXPECT_EQ(check().CloseMe(), S_OK);
    EXPECT_GT(factory.service.calls, 0) << "the component never asked the throwing service";
}

} // namespace
} // namespace wintest
