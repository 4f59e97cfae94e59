// Every call the COM edge refuses: the call, its bad argument, the HRESULT it must give. A refused
// call never faults and never reaches the window.

#include "ComponentFixture.h"

#include <cctype>
#include <ostream>
#include <string>

namespace wintest {
namespace {

// Each case hands the component one call with a single fault in it and compares the HRESULT with
// the one listed beside it. The table rows are plain functions of the fixture, which supplies a
// complete set of good arguments, the ids of the members and storage for whatever the bad argument
// points at. The parameterised test resolves the ids first, then runs its row, then looks at the
// out pointer and at whether a window has appeared. Arguments travel in DISPPARAMS order, so the
// first parameter of ShowMe sits in the highest slot. A last test puts null arrays to the kit's
// own objects.
constexpr UINT kPosX = 4; // slots count from the last argument
constexpr UINT kMaschineStr = 0;
// Serves both as an interface id and as a class id, so it must match neither an interface nor a
// class of the component.
const GUID kOtherGuid = {0x3f2a1c55, 0x0e1b, 0x4c7e, {0x9a, 0x41, 0x5b, 0x21, 0x7d, 0x66, 0x08, 0xc3}};

// The fixture's parts are the rows' too: each row is a function of it.
class Refusals : public ComponentTest {
  public:
    using ComponentTest::check;

    // ShowMe's five arguments, the host's variables by reference, last to first.
    void resetArguments() {
        // Parameter i lands in slot 4 - i: numbers[0], 100, is PosX in slot 4, and numbers[3], 1,
        // ends in slot 1. Slot 0 is left for the string.
        for (UINT i = 0; i < 4; ++i) {
            VariantInit(&arguments[4 - i]);
            V_VT(&arguments[4 - i]) = VT_BYREF | VT_I2;
            V_I2REF(&arguments[4 - i]) = &numbers[i];
        }
        // The slot refers to the BSTR inside prefix and does not own it, so nothing here may be
        // cleared with VariantClear.
        VariantInit(&arguments[kMaschineStr]);
        V_VT(&arguments[kMaschineStr]) = VT_BYREF | VT_BSTR;
        V_BSTRREF(&arguments[kMaschineStr]) = prefix.address();
    }

    // Goes through check(), so the first lookup also creates the CCheck that the row then uses. If
    // the lookup fails, the expectation is recorded and the test goes on with whatever id the call
    // left, at first DISPID_UNKNOWN.
    DISPID idOf(const wchar_t* name) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(check().GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        return id;
    }

    // Passes params on as given, null included, because some rows are about that very pointer. The
    // error argument index is taken but not compared; only the HRESULT counts.
    HRESULT invoke(DISPID member, DISPPARAMS* params, REFIID riid = IID_NULL) {
        VARIANT result;
        // A refused call may leave the result untouched, so it has to be a valid empty VARIANT
        // before VariantClear sees it below. The zeroed EXCEPINFO does the same for the three
        // strings, since SysFreeString accepts null.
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
        // Starting from the good set each time leaves the replaced slot as the only thing wrong
        // with the call, so the HRESULT can be put down to it.
        resetArguments();
        arguments[slot] = bad;
        DISPPARAMS params{arguments, nullptr, 5, 0};
        return invoke(showMeId, &params);
    }
    // Sets the type tag and the pointer independently, which allows combinations that no proper
    // caller would build, such as VT_BYREF | VT_I4 with a null reference. Without a second
    // argument the pointer is null. The value owns nothing.
    static VARIANT typed(VARTYPE type, void* reference = nullptr) {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = type;
        V_BYREF(&v) = reference;
        return v;
    }
    // The value is held directly in the VARIANT. ShowMe's numbers are shorts, from -32768 to
    // 32767, so 70000 and -40000 fit VT_I4 but not the parameter.
    static VARIANT integer(LONG value) {
        VARIANT v = typed(VT_I4);
        V_I4(&v) = value;
        return v;
    }
    // A script's variable by reference, holding `held`.
    VARIANT variableHolding(VARIANT held) {
        // The returned VARIANT points at this member, which therefore outlives the call; the
        // parameter itself would be gone by then. There is one such place, so a second level of
        // nesting needs innermost.
        inner = held;
        return typed(VT_BYREF | VT_VARIANT, &inner);
    }

    // Yields an empty Com if COM cannot supply the factory. As a temporary it lives to the end of
    // the full expression, so a row can call through it directly or pass factory().get() as the
    // outer object for the length of that call.
    Com<IClassFactory> factory() {
        Com<IClassFactory> object;
        CoGetClassObject(CLSID_CCheck, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                         reinterpret_cast<void**>(object.out()));
        return object;
    }
    // Calls the DLL's export directly, so the arguments arrive exactly as the row wrote them, with
    // no COM runtime call in between. GetModuleHandleW finds only a module that is already loaded
    // and adds no reference, so the DLL must be in the process before this runs.
    static HRESULT dllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
        auto entry = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"XOstrelHeader_Check.dll"), "DllGetClassObject")));
        return entry(clsid, riid, out);
    }

    // Good values for PosX and the three parameters after it. They are members because the
    // argument slots hold their addresses.
    short numbers[4] = {100, 200, 3, 1};
    Text prefix{L"M1"};
    VARIANT arguments[5];
    VARIANT inner;
    VARIANT innermost;
    // Above the short limit of 32767, but as text: it has to be converted to a number before the
    // overflow can show.
    Text tooLarge{L"70000"};
    // Both ids stay DISPID_UNKNOWN until the parameterised test looks them up; a row run before
    // that would ask for an unknown member instead of testing its own fault.
    DISPID showMeId{DISPID_UNKNOWN};
    DISPID closeMeId{DISPID_UNKNOWN};
    // What the rows pass for out pointers, names and values.
    void* out{nullptr};
    // A valid place for the id, so that in the GetIDsOfNames rows the fault lies in another
    // argument.
    DISPID someId{0};
    LPOLESTR showMe[1]{const_cast<LPOLESTR>(L"ShowMe")};
    // A real array whose one entry is null. That is a different fault from a null array, and it
    // has its own HRESULT: DISP_E_UNKNOWNNAME instead of E_INVALIDARG.
    LPOLESTR nullName[1]{nullptr};
    // Also the target of the VT_BYREF|VT_EMPTY row: the reference there is not null, so the type
    // alone must bring the refusal.
    short value{1};
    DISPID named{0};
};

// The function is a plain pointer, so a row's lambda cannot capture anything and takes all it
// needs from the fixture passed to it.
struct Row {
    const char* call;
    const char* badArgument;
    HRESULT (*run)(Refusals& t);
    HRESULT expected;
    bool nullsOut = false; // the call took `out` and must have nulled it
};

// To add a row, keep everything but the named fault correct, or another check may answer first.
// Set the last field only where the call is given t.out, since the test then expects to find it
// null. The rows' positions become part of the test names, so a row put in the middle renames
// those after it.
const Row kRows[] = {
    {"QueryInterface", "null out pointer",
     [](Refusals& t) { return t.check().QueryInterface(IID__CCheck, nullptr); }, E_POINTER},
    {"QueryInterface", "an interface it has not",
     [](Refusals& t) { return t.check().QueryInterface(kOtherGuid, &t.out); }, E_NOINTERFACE, true},
    {"GetTypeInfoCount", "null out pointer", [](Refusals& t) { return t.check().GetTypeInfoCount(nullptr); },
     E_POINTER},
    {"GetTypeInfo", "null out pointer", [](Refusals& t) { return t.check().GetTypeInfo(0, 0, nullptr); },
     E_POINTER},
    {"GetTypeInfo", "index 1",
     [](Refusals& t) { return t.check().GetTypeInfo(1, 0, reinterpret_cast<ITypeInfo**>(&t.out)); },
     DISP_E_BADINDEX, true},
    {"GetIDsOfNames", "an interface other than IID_NULL",
     [](Refusals& t) { return t.check().GetIDsOfNames(kOtherGuid, t.showMe, 1, 0, &t.someId); },
     DISP_E_UNKNOWNINTERFACE},
    {"GetIDsOfNames", "null name array",
     [](Refusals& t) { return t.check().GetIDsOfNames(IID_NULL, nullptr, 1, 0, &t.someId); }, E_INVALIDARG},
    {"GetIDsOfNames", "null id array",
     [](Refusals& t) { return t.check().GetIDsOfNames(IID_NULL, t.showMe, 1, 0, nullptr); }, E_INVALIDARG},
    {"GetIDsOfNames", "a null name",
     [](Refusals& t) { return t.check().GetIDsOfNames(IID_NULL, t.nullName, 1, 0, &t.someId); },
     DISP_E_UNKNOWNNAME},

    {"Invoke", "an interface other than IID_NULL",
     [](Refusals& t) {
         // CloseMe takes no arguments, so this empty list is right for it and only the interface
         // id is wrong.
         DISPPARAMS none{nullptr, nullptr, 0, 0};
         return t.invoke(t.closeMeId, &none, kOtherGuid);
     },
     DISP_E_UNKNOWNINTERFACE},
    {"Invoke", "null DISPPARAMS", [](Refusals& t) { return t.invoke(t.showMeId, nullptr); }, E_INVALIDARG},
    {"Invoke ShowMe", "null rgvarg with cArgs 5",
     [](Refusals& t) {
         // The count is the one ShowMe wants, so the missing array is what must be noticed, before
         // any slot is read.
         DISPPARAMS params{nullptr, nullptr, 5, 0};
         return t.invoke(t.showMeId, &params);
     },
     E_INVALIDARG},
    {"Invoke", "an unknown member",
     [](Refusals& t) {
         DISPPARAMS none{nullptr, nullptr, 0, 0};
         // The number must stay one that no member of the interface uses as its id.
         return t.invoke(77, &none);
     },
     DISP_E_MEMBERNOTFOUND},
    {"Invoke ShowMe", "a named argument, null names",
     [](Refusals& t) {
         t.resetArguments();
         // The count announces a named argument while the names pointer is null: the refusal has
         // to come from the count, without reading the names.
         DISPPARAMS params{t.arguments, nullptr, 5, 1};
         return t.invoke(t.showMeId, &params);
     },
     DISP_E_NONAMEDARGS},
    {"Invoke ShowMe", "a named argument",
     [](Refusals& t) {
         t.resetArguments();
         // Here the names pointer is valid, and the answer must be the same as with the null one.
         DISPPARAMS params{t.arguments, &t.named, 5, 1};
         return t.invoke(t.showMeId, &params);
     },
     DISP_E_NONAMEDARGS},
    {"Invoke ShowMe", "two arguments",
     [](Refusals& t) {
         t.resetArguments();
         // Only slots 0 and 1 are announced, although the array behind them is full.
         DISPPARAMS params{t.arguments, nullptr, 2, 0};
         return t.invoke(t.showMeId, &params);
     },
     DISP_E_BADPARAMCOUNT},
    {"Invoke CloseMe", "one argument",
     [](Refusals& t) {
         t.resetArguments();
         // The one argument is a good string by reference, so its number and not its type is at
         // fault.
         DISPPARAMS params{t.arguments, nullptr, 1, 0};
         return t.invoke(t.closeMeId, &params);
     },
     DISP_E_BADPARAMCOUNT},

    {"Invoke ShowMe", "PosX: null VT_BYREF|VT_VARIANT",
     [](Refusals& t) { return t.showMeWith(kPosX, Refusals::typed(VT_BYREF | VT_VARIANT)); },
     DISP_E_TYPEMISMATCH},
    {"Invoke ShowMe", "PosX: null VT_BYREF|VT_BSTR",
     [](Refusals& t) { return t.showMeWith(kPosX, Refusals::typed(VT_BYREF | VT_BSTR)); },
     DISP_E_TYPEMISMATCH},
    {"Invoke ShowMe", "PosX: null VT_BYREF|VT_I4",
     [](Refusals& t) { return t.showMeWith(kPosX, Refusals::typed(VT_BYREF | VT_I4)); }, DISP_E_TYPEMISMATCH},
    {"Invoke ShowMe", "PosX: null VT_BYREF|VT_DISPATCH",
     [](Refusals& t) { return t.showMeWith(kPosX, Refusals::typed(VT_BYREF | VT_DISPATCH)); },
     DISP_E_TYPEMISMATCH},
    {"Invoke ShowMe", "MaschineStr: null VT_BYREF|VT_I2",
     [](Refusals& t) { return t.showMeWith(kMaschineStr, Refusals::typed(VT_BYREF | VT_I2)); },
     DISP_E_TYPEMISMATCH},
    {"Invoke ShowMe", "MaschineStr: null VT_BYREF|VT_VARIANT",
     [](Refusals& t) { return t.showMeWith(kMaschineStr, Refusals::typed(VT_BYREF | VT_VARIANT)); },
     DISP_E_TYPEMISMATCH},
    {"Invoke ShowMe", "PosX: a variable holding a null VT_BYREF|VT_I2",
     [](Refusals& t) { return t.showMeWith(kPosX, t.variableHolding(Refusals::typed(VT_BYREF | VT_I2))); },
     DISP_E_TYPEMISMATCH},
    {"Invoke ShowMe", "PosX: a variable holding a variable",
     [](Refusals& t) {
         // The chain is slot 4 to inner to innermost, which holds 1. That value would fit PosX, so
         // the second level of reference is the only reason to refuse, and it gives E_INVALIDARG
         // where the null references give DISP_E_TYPEMISMATCH.
         t.innermost = Refusals::integer(1);
         return t.showMeWith(kPosX, t.variableHolding(Refusals::typed(VT_BYREF | VT_VARIANT, &t.innermost)));
     },
     E_INVALIDARG},
    {"Invoke ShowMe", "PosX: VT_RECORD",
     [](Refusals& t) { return t.showMeWith(kPosX, Refusals::typed(VT_RECORD)); }, DISP_E_TYPEMISMATCH},
    {"Invoke ShowMe", "PosX: VT_ARRAY|VT_I2 (null array)",
     [](Refusals& t) { return t.showMeWith(kPosX, Refusals::typed(VT_ARRAY | VT_I2)); }, DISP_E_TYPEMISMATCH},
    {"Invoke ShowMe", "PosX: VT_VARIANT by value",
     [](Refusals& t) { return t.showMeWith(kPosX, Refusals::typed(VT_VARIANT)); }, DISP_E_TYPEMISMATCH},

    {"Invoke ShowMe", "PosX: type 0x7FFF",
     [](Refusals& t) { return t.showMeWith(kPosX, Refusals::typed(0x7FFF)); }, DISP_E_BADVARTYPE},
    {"Invoke ShowMe", "PosX: VT_BYREF|VT_EMPTY",
     [](Refusals& t) { return t.showMeWith(kPosX, Refusals::typed(VT_BYREF, &t.value)); }, DISP_E_BADVARTYPE},
    {"Invoke ShowMe", "PosX: VT_VECTOR|VT_I2",
     [](Refusals& t) { return t.showMeWith(kPosX, Refusals::typed(VT_VECTOR | VT_I2)); }, DISP_E_BADVARTYPE},
    {"Invoke ShowMe", "PosX: VT_HRESULT",
     [](Refusals& t) { return t.showMeWith(kPosX, Refusals::typed(VT_HRESULT)); }, DISP_E_BADVARTYPE},
    {"Invoke ShowMe", "MaschineStr: type 0x00FF",
     [](Refusals& t) { return t.showMeWith(kMaschineStr, Refusals::typed(0x00FF)); }, DISP_E_BADVARTYPE},
    {"Invoke ShowMe", "PosX: a variable holding type 0x7FFF",
     [](Refusals& t) { return t.showMeWith(kPosX, t.variableHolding(Refusals::typed(0x7FFF))); },
     DISP_E_BADVARTYPE},

    {"Invoke ShowMe", "PosX: VT_I4 70000",
     [](Refusals& t) { return t.showMeWith(kPosX, Refusals::integer(70000)); }, DISP_E_OVERFLOW},
    {"Invoke ShowMe", "PosX: a variable holding VT_I4 -40000",
     [](Refusals& t) { return t.showMeWith(kPosX, t.variableHolding(Refusals::integer(-40000))); },
     DISP_E_OVERFLOW},
    {"Invoke ShowMe", "PosX: VT_BSTR \"70000\"",
     [](Refusals& t) {
         VARIANT text = Refusals::typed(VT_BSTR);
         // The string is lent: the fixture's Text frees it, and the VARIANT is never cleared.
         V_BSTR(&text) = t.tooLarge.get();
         return t.showMeWith(kPosX, text);
     },
     DISP_E_OVERFLOW},
    {"Invoke ShowMe", "PosX: null VT_BYREF|VT_I2, the declared type",
     [](Refusals& t) { return t.showMeWith(kPosX, Refusals::typed(VT_BYREF | VT_I2)); }, DISP_E_EXCEPTION},

    {"ShowMe", "null PosX",
     [](Refusals& t) { return t.check().ShowMe(nullptr, &t.value, &t.value, &t.value, t.prefix.address()); },
     E_POINTER},
    {"Werte", "null MaschineStr",
     [](Refusals& t) { return t.check().Werte(&t.value, &t.value, &t.value, &t.value, nullptr); }, E_POINTER},

    {"DllGetClassObject", "null out pointer",
     [](Refusals&) { return Refusals::dllGetClassObject(CLSID_CCheck, IID_IClassFactory, nullptr); },
     E_POINTER},
    {"DllGetClassObject", "another class",
     [](Refusals& t) { return Refusals::dllGetClassObject(kOtherGuid, IID_IClassFactory, &t.out); },
     CLASS_E_CLASSNOTAVAILABLE, true},
    {"DllGetClassObject", "an interface it has not",
     [](Refusals& t) { return Refusals::dllGetClassObject(CLSID_CCheck, IID_IDispatch, &t.out); },
     E_NOINTERFACE, true},
    {"IClassFactory::QueryInterface", "null out pointer",
     [](Refusals& t) { return t.factory()->QueryInterface(IID_IClassFactory, nullptr); }, E_POINTER},
    {"IClassFactory::QueryInterface", "an interface it has not",
     [](Refusals& t) { return t.factory()->QueryInterface(IID_IDispatch, &t.out); }, E_NOINTERFACE, true},
    {"CreateInstance", "null out pointer",
     [](Refusals& t) { return t.factory()->CreateInstance(nullptr, IID__CCheck, nullptr); }, E_POINTER},
    {"CreateInstance", "an outer object (aggregation)",
     [](Refusals& t) { return t.factory()->CreateInstance(t.factory().get(), IID_IUnknown, &t.out); },
     CLASS_E_NOAGGREGATION, true},
    {"CreateInstance", "an interface it has not",
     [](Refusals& t) { return t.factory()->CreateInstance(nullptr, IID_IClassFactory, &t.out); },
     E_NOINTERFACE, true},
    // Nothing to release; the lock count stays at zero (the fixture's unload query checks that).
    {"LockServer", "FALSE without a lock", [](Refusals& t) { return t.factory()->LockServer(FALSE); }, S_OK},
};

// One case a row: a row that crashes or hangs names itself and leaves the rows after it to run.
class Refusal : public Refusals, public ::testing::WithParamInterface<Row> {};

// Looking up the ids creates a CCheck, so a live object exists even in the rows that speak only to
// the DLL or its class factory.
TEST_P(Refusal, GetsItsHResultAndRunsNothing) {
    ASSERT_TRUE(factory()); // the DLL is loaded
    showMeId = idOf(L"ShowMe");
    closeMeId = idOf(L"CloseMe");
    const Row& row = GetParam();
    // A value that is not null and is never followed. Were it null from the start, a call that
    // forgot to clear its out pointer would pass unnoticed.
    out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(row.run(*this), row.expected);
    if (row.nullsOut) {
        EXPECT_EQ(out, nullptr);
    }
    // A ShowMe that got past the refusal would have opened the component's window.
    EXPECT_EQ(componentWindow(), nullptr);
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Row.
// Without it, a failing case would show its parameter as raw bytes.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.call << ", " << row.badArgument;
}

// "QueryInterface, null out pointer" as QueryInterface_null_out_pointer.
std::string rowName(const ::testing::TestParamInfo<Row>& info) {
    // GoogleTest allows only letters, digits and underscores here and wants each name once.
    // Everything else becomes an underscore, and the index keeps two rows apart whose texts come
    // out alike: the first row is QueryInterface_null_out_pointer_0.
    std::string name = std::string(info.param.call) + "_" + info.param.badArgument;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(EachBadCall, Refusal, ::testing::ValuesIn(kRows), rowName);

// The kit's objects share the component's IUnknown and IDispatch part, its refusals with it.
TEST_F(Refusals, TheKitsObjectsRefuseNullNameAndIdArraysToo) {
    DISPID id = 0;
    LPOLESTR read[] = {const_cast<LPOLESTR>(L"Read")};
    // Borrowed pointers; the fixture keeps the references.
    IDispatch* const services[] = {variables.get(), fileNames.get(), errors.get()};
    for (IDispatch* service : services) {
        EXPECT_EQ(service->GetIDsOfNames(IID_NULL, nullptr, 1, 0, &id), E_INVALIDARG);
        // The name array is good this time, so only the missing id array can cause the refusal.
        EXPECT_EQ(service->GetIDsOfNames(IID_NULL, read, 1, 0, nullptr), E_INVALIDARG);
    }
}

} // namespace
} // namespace wintest
