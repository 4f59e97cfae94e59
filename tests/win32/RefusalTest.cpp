// Every call the COM edge refuses: the call, its bad argument, the HRESULT it must give. A refused
// call never faults and never reaches the window.

#include "ComponentFixture.h"

#include <functional>

namespace wintest {
namespace {

constexpr UINT kPosX = 4; // slots count from the last argument
constexpr UINT kMaschineStr = 0;
const GUID kOtherGuid = {0x3f2a1c55, 0x0e1b, 0x4c7e, {0x9a, 0x41, 0x5b, 0x21, 0x7d, 0x66, 0x08, 0xc3}};

class Refusals : public ComponentTest {
  protected:
    // ShowMe's five arguments, the host's variables by reference, last to first.
    void resetArguments() {
        for (UINT i = 0; i < 4; ++i) {
            VariantInit(&arguments[4 - i]);
            V_VT(&arguments[4 - i]) = VT_BYREF | VT_I2;
            V_I2REF(&arguments[4 - i]) = &numbers[i];
        }
        VariantInit(&arguments[kMaschineStr]);
        V_VT(&arguments[kMaschineStr]) = VT_BYREF | VT_BSTR;
        V_BSTRREF(&arguments[kMaschineStr]) = prefix.address();
    }

    DISPID idOf(const wchar_t* name) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(check().GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        return id;
    }

    HRESULT invoke(DISPID member, DISPPARAMS* params, REFIID riid = IID_NULL) {
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO exception{};
        UINT argumentError = 0;
        HRESULT hr = check().Invoke(member, riid, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params, &result,
                                    &exception, &argumentError);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        VariantClear(&result);
        return hr;
    }
    // ShowMe with one argument replaced.
    HRESULT showMeWith(UINT slot, VARIANT bad) {
        resetArguments();
        arguments[slot] = bad;
        DISPPARAMS params{arguments, nullptr, 5, 0};
        return invoke(showMeId, &params);
    }
    static VARIANT typed(VARTYPE type, void* reference = nullptr) {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = type;
        V_BYREF(&v) = reference;
        return v;
    }
    static VARIANT integer(LONG value) {
        VARIANT v = typed(VT_I4);
        V_I4(&v) = value;
        return v;
    }
    // A script's variable by reference, holding `held`.
    VARIANT variableHolding(VARIANT held) {
        inner = held;
        return typed(VT_BYREF | VT_VARIANT, &inner);
    }

    Com<IClassFactory> factory() {
        Com<IClassFactory> object;
        CoGetClassObject(CLSID_CCheck, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                         reinterpret_cast<void**>(object.out()));
        return object;
    }
    static HRESULT dllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
        auto entry = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"XOstrelHeader_Check.dll"), "DllGetClassObject")));
        return entry(clsid, riid, out);
    }

    short numbers[4] = {100, 200, 3, 1};
    Text prefix{L"M1"};
    VARIANT arguments[5];
    VARIANT inner;
    VARIANT innermost;
    Text tooLarge{L"70000"};
    DISPID showMeId{DISPID_UNKNOWN};
    DISPID closeMeId{DISPID_UNKNOWN};
};

TEST_F(Refusals, EachBadCallGetsItsHResultAndRunsNothing) {
    ASSERT_TRUE(factory()); // the DLL is loaded
    showMeId = idOf(L"ShowMe");
    closeMeId = idOf(L"CloseMe");
    void* out = nullptr;
    DISPID id = 0;
    LPOLESTR showMe[] = {const_cast<LPOLESTR>(L"ShowMe")};
    LPOLESTR nullName[] = {nullptr};
    short value = 1;
    DISPID named = 0;

    struct Row {
        const char* call;
        const char* badArgument;
        std::function<HRESULT()> run;
        HRESULT expected;
        bool nullsOut = false; // the call took `out` and must have nulled it
    };
    const Row rows[] = {
        {"QueryInterface", "null out pointer", [&] { return check().QueryInterface(IID__CCheck, nullptr); },
         E_POINTER},
        {"QueryInterface", "an interface it has not",
         [&] { return check().QueryInterface(kOtherGuid, &out); }, E_NOINTERFACE, true},
        {"GetTypeInfoCount", "null out pointer", [&] { return check().GetTypeInfoCount(nullptr); },
         E_POINTER},
        {"GetTypeInfo", "null out pointer", [&] { return check().GetTypeInfo(0, 0, nullptr); }, E_POINTER},
        {"GetTypeInfo", "index 1",
         [&] { return check().GetTypeInfo(1, 0, reinterpret_cast<ITypeInfo**>(&out)); }, DISP_E_BADINDEX,
         true},
        {"GetIDsOfNames", "an interface other than IID_NULL",
         [&] { return check().GetIDsOfNames(kOtherGuid, showMe, 1, 0, &id); }, DISP_E_UNKNOWNINTERFACE},
        {"GetIDsOfNames", "null name array",
         [&] { return check().GetIDsOfNames(IID_NULL, nullptr, 1, 0, &id); }, E_INVALIDARG},
        {"GetIDsOfNames", "null id array",
         [&] { return check().GetIDsOfNames(IID_NULL, showMe, 1, 0, nullptr); }, E_INVALIDARG},
        {"GetIDsOfNames", "a null name", [&] { return check().GetIDsOfNames(IID_NULL, nullName, 1, 0, &id); },
         DISP_E_UNKNOWNNAME},

        {"Invoke", "an interface other than IID_NULL",
         [&] {
             DISPPARAMS none{nullptr, nullptr, 0, 0};
             return invoke(closeMeId, &none, kOtherGuid);
         },
         DISP_E_UNKNOWNINTERFACE},
        {"Invoke", "null DISPPARAMS", [&] { return invoke(showMeId, nullptr); }, E_INVALIDARG},
        {"Invoke ShowMe", "null rgvarg with cArgs 5",
         [&] {
             DISPPARAMS params{nullptr, nullptr, 5, 0};
             return invoke(showMeId, &params);
         },
         E_INVALIDARG},
        {"Invoke", "an unknown member",
         [&] {
             DISPPARAMS none{nullptr, nullptr, 0, 0};
             return invoke(77, &none);
         },
         DISP_E_MEMBERNOTFOUND},
        {"Invoke ShowMe", "a named argument, null names",
         [&] {
             resetArguments();
             DISPPARAMS params{arguments, nullptr, 5, 1};
             return invoke(showMeId, &params);
         },
         DISP_E_NONAMEDARGS},
        {"Invoke ShowMe", "a named argument",
         [&] {
             resetArguments();
             DISPPARAMS params{arguments, &named, 5, 1};
             return invoke(showMeId, &params);
         },
         DISP_E_NONAMEDARGS},
        {"Invoke ShowMe", "two arguments",
         [&] {
             resetArguments();
             DISPPARAMS params{arguments, nullptr, 2, 0};
             return invoke(showMeId, &params);
         },
         DISP_E_BADPARAMCOUNT},
        {"Invoke CloseMe", "one argument",
         [&] {
             resetArguments();
             DISPPARAMS params{arguments, nullptr, 1, 0};
             return invoke(closeMeId, &params);
         },
         DISP_E_BADPARAMCOUNT},

        {"Invoke ShowMe", "PosX: null VT_BYREF|VT_VARIANT",
         [&] { return showMeWith(kPosX, typed(VT_BYREF | VT_VARIANT)); }, DISP_E_TYPEMISMATCH},
        {"Invoke ShowMe", "PosX: null VT_BYREF|VT_BSTR",
         [&] { return showMeWith(kPosX, typed(VT_BYREF | VT_BSTR)); }, DISP_E_TYPEMISMATCH},
        {"Invoke ShowMe", "PosX: null VT_BYREF|VT_I4",
         [&] { return showMeWith(kPosX, typed(VT_BYREF | VT_I4)); }, DISP_E_TYPEMISMATCH},
        {"Invoke ShowMe", "PosX: null VT_BYREF|VT_DISPATCH",
         [&] { return showMeWith(kPosX, typed(VT_BYREF | VT_DISPATCH)); }, DISP_E_TYPEMISMATCH},
        {"Invoke ShowMe", "MaschineStr: null VT_BYREF|VT_I2",
         [&] { return showMeWith(kMaschineStr, typed(VT_BYREF | VT_I2)); }, DISP_E_TYPEMISMATCH},
        {"Invoke ShowMe", "MaschineStr: null VT_BYREF|VT_VARIANT",
         [&] { return showMeWith(kMaschineStr, typed(VT_BYREF | VT_VARIANT)); }, DISP_E_TYPEMISMATCH},
        {"Invoke ShowMe", "PosX: a variable holding a null VT_BYREF|VT_I2",
         [&] { return showMeWith(kPosX, variableHolding(typed(VT_BYREF | VT_I2))); }, DISP_E_TYPEMISMATCH},
        {"Invoke ShowMe", "PosX: a variable holding a variable",
         [&] {
             innermost = integer(1);
             return showMeWith(kPosX, variableHolding(typed(VT_BYREF | VT_VARIANT, &innermost)));
         },
         E_INVALIDARG},
        {"Invoke ShowMe", "PosX: VT_RECORD", [&] { return showMeWith(kPosX, typed(VT_RECORD)); },
         DISP_E_TYPEMISMATCH},
        {"Invoke ShowMe", "PosX: VT_ARRAY|VT_I2 (null array)",
         [&] { return showMeWith(kPosX, typed(VT_ARRAY | VT_I2)); }, DISP_E_TYPEMISMATCH},
        {"Invoke ShowMe", "PosX: VT_VARIANT by value", [&] { return showMeWith(kPosX, typed(VT_VARIANT)); },
         DISP_E_TYPEMISMATCH},

        {"Invoke ShowMe", "PosX: type 0x7FFF", [&] { return showMeWith(kPosX, typed(0x7FFF)); },
         DISP_E_BADVARTYPE},
        {"Invoke ShowMe", "PosX: VT_BYREF|VT_EMPTY",
         [&] { return showMeWith(kPosX, typed(VT_BYREF, &value)); }, DISP_E_BADVARTYPE},
        {"Invoke ShowMe", "PosX: VT_VECTOR|VT_I2",
         [&] { return showMeWith(kPosX, typed(VT_VECTOR | VT_I2)); }, DISP_E_BADVARTYPE},
        {"Invoke ShowMe", "PosX: VT_HRESULT", [&] { return showMeWith(kPosX, typed(VT_HRESULT)); },
         DISP_E_BADVARTYPE},
        {"Invoke ShowMe", "MaschineStr: type 0x00FF", [&] { return showMeWith(kMaschineStr, typed(0x00FF)); },
         DISP_E_BADVARTYPE},
        {"Invoke ShowMe", "PosX: a variable holding type 0x7FFF",
         [&] { return showMeWith(kPosX, variableHolding(typed(0x7FFF))); }, DISP_E_BADVARTYPE},

        {"Invoke ShowMe", "PosX: VT_I4 70000", [&] { return showMeWith(kPosX, integer(70000)); },
         DISP_E_OVERFLOW},
        {"Invoke ShowMe", "PosX: a variable holding VT_I4 -40000",
         [&] { return showMeWith(kPosX, variableHolding(integer(-40000))); }, DISP_E_OVERFLOW},
        {"Invoke ShowMe", "PosX: VT_BSTR \"70000\"",
         [&] {
             VARIANT text = typed(VT_BSTR);
             V_BSTR(&text) = tooLarge.get();
             return showMeWith(kPosX, text);
         },
         DISP_E_OVERFLOW},
        {"Invoke ShowMe", "PosX: null VT_BYREF|VT_I2, the declared type",
         [&] { return showMeWith(kPosX, typed(VT_BYREF | VT_I2)); }, DISP_E_EXCEPTION},

        {"ShowMe", "null PosX",
         [&] { return check().ShowMe(nullptr, &value, &value, &value, prefix.address()); }, E_POINTER},
        {"Werte", "null MaschineStr", [&] { return check().Werte(&value, &value, &value, &value, nullptr); },
         E_POINTER},

        {"DllGetClassObject", "null out pointer",
         [&] { return dllGetClassObject(CLSID_CCheck, IID_IClassFactory, nullptr); }, E_POINTER},
        {"DllGetClassObject", "another class",
         [&] { return dllGetClassObject(kOtherGuid, IID_IClassFactory, &out); }, CLASS_E_CLASSNOTAVAILABLE,
         true},
        {"DllGetClassObject", "an interface it has not",
         [&] { return dllGetClassObject(CLSID_CCheck, IID_IDispatch, &out); }, E_NOINTERFACE, true},
        {"IClassFactory::QueryInterface", "null out pointer",
         [&] { return factory()->QueryInterface(IID_IClassFactory, nullptr); }, E_POINTER},
        {"IClassFactory::QueryInterface", "an interface it has not",
         [&] { return factory()->QueryInterface(IID_IDispatch, &out); }, E_NOINTERFACE, true},
        {"CreateInstance", "null out pointer",
         [&] { return factory()->CreateInstance(nullptr, IID__CCheck, nullptr); }, E_POINTER},
        {"CreateInstance", "an outer object (aggregation)",
         [&] { return factory()->CreateInstance(factory().get(), IID_IUnknown, &out); },
         CLASS_E_NOAGGREGATION, true},
        {"CreateInstance", "an interface it has not",
         [&] { return factory()->CreateInstance(nullptr, IID_IClassFactory, &out); }, E_NOINTERFACE, true},
        // Nothing to release; the lock count stays at zero (the fixture's unload query checks that).
        {"LockServer", "FALSE without a lock", [&] { return factory()->LockServer(FALSE); }, S_OK},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.call) + ", " + row.badArgument);
        out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(row.run(), row.expected);
        if (row.nullsOut) {
            EXPECT_EQ(out, nullptr);
        }
        EXPECT_EQ(componentWindow(), nullptr);
    }
}

// The kit's objects share the component's IUnknown and IDispatch part, its refusals with it.
TEST_F(Refusals, TheKitsObjectsRefuseNullNameAndIdArraysToo) {
    DISPID id = 0;
    LPOLESTR read[] = {const_cast<LPOLESTR>(L"Read")};
    IDispatch* const services[] = {variables.get(), fileNames.get(), errors.get()};
    for (IDispatch* service : services) {
        EXPECT_EQ(service->GetIDsOfNames(IID_NULL, nullptr, 1, 0, &id), E_INVALIDARG);
        EXPECT_EQ(service->GetIDsOfNames(IID_NULL, read, 1, 0, nullptr), E_INVALIDARG);
    }
}

} // namespace
} // namespace wintest
