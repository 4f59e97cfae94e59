// Calls by name, as script hosts and late-bound hosts make them.

#include "ComponentFixture.h"

namespace wintest {
namespace {

// Drives the check through IDispatch alone: idOf turns a name into an id, and invoke builds the
// argument array and calls by that id. The helpers reference and number make the VARIANTs that
// script hosts would pass.
class ByName : public ComponentTest {
  protected:
    // The result of the lookup goes to lastResult, which each call overwrites, also those made by
    // invoke. For an unknown name the id stays DISPID_UNKNOWN.
    DISPID idOf(const wchar_t* name) {
        Com<IDispatch> dispatch;
        EXPECT_EQ(check().QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch.out())), S_OK);
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = DISPID_UNKNOWN;
        lastResult = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        return id;
    }

    // Arguments in the order of the call; DISPPARAMS wants them last to first.
    HRESULT invoke(const wchar_t* name, std::vector<VARIANT> arguments, UINT* argumentError = nullptr) {
        DISPID id = idOf(name);
        // This copies the VARIANT structs bit by bit, so a BSTR inside is shared and not
        // duplicated. The caller keeps ownership and clears its own VARIANT after the call.
        std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
        DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO exception{};
        UINT error = 0;
        HRESULT hr = check().Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                                    &exception, &error);
        // Holds 0 when the call reported no argument, since error starts there; a caller's earlier
        // value is overwritten either way.
        if (argumentError) *argumentError = error;
        VariantClear(&result);
        return hr;
    }

    // Points at the caller's VARIANT, which must outlive the call; the result owns nothing and
    // needs no clearing.
    static VARIANT reference(VARIANT* variable) {
        VARIANT byReference;
        VariantInit(&byReference);
        V_VT(&byReference) = VT_BYREF | VT_VARIANT;
        V_VARIANTREF(&byReference) = variable;
        return byReference;
    }
    // Starts from a double and converts in place, so one helper serves every numeric type:
    // number(VT_I4, 40000) ends as a VT_I4 holding 40000.
    static VARIANT number(VARTYPE type, double value) {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = VT_R8;
        V_R8(&v) = value;
        VariantChangeType(&v, &v, 0, type);
        return v;
    }

    HRESULT lastResult{S_OK};
};

TEST_F(ByName, NamesAreFoundWhateverTheirCase) {
    DISPID closeMe = idOf(L"CloseMe");
    EXPECT_EQ(lastResult, S_OK);
    EXPECT_EQ(idOf(L"closeme"), closeMe);
    EXPECT_NE(idOf(L"Werte"), closeMe);
    EXPECT_NE(idOf(L"SHOWME"), closeMe);
    idOf(L"Verschwinde");
    EXPECT_EQ(lastResult, DISP_E_UNKNOWNNAME);
}

TEST_F(ByName, ScriptVariablesByReferenceAreCoercedAndKeepTheirValuesAndTypes) {
    VARIANT x = number(VT_I4, 900), y = number(VT_R8, 700), fault = number(VT_I2, 3),
            machine = number(VT_I2, 1);
    VARIANT prefix;
    VariantInit(&prefix);
    V_VT(&prefix) = VT_BSTR;
    V_BSTR(&prefix) = SysAllocString(L"M1");

    ASSERT_EQ(invoke(L"ShowMe", {reference(&x), reference(&y), reference(&fault), reference(&machine),
                                 reference(&prefix)}),
              S_OK);
    EXPECT_NE(componentWindow(), nullptr);
    ASSERT_EQ(invoke(L"Werte", {reference(&x), reference(&y), reference(&fault), reference(&machine),
                                reference(&prefix)}),
              S_OK);
    // The method takes 16-bit numbers while x is VT_I4 and y VT_R8; the coercion must not write
    // the converted type or value back into the script's variables.
    EXPECT_EQ(V_VT(&x), VT_I4);
    EXPECT_EQ(V_I4(&x), 900);
    EXPECT_EQ(V_VT(&y), VT_R8);
    EXPECT_EQ(V_R8(&y), 700.0);
    EXPECT_EQ(V_VT(&prefix), VT_BSTR);
    EXPECT_STREQ(V_BSTR(&prefix), L"M1");
    // Werte placed the window beside the arrow that the variables gave.
    EXPECT_EQ(windowRect(componentWindow()).left, 0);
    VariantClear(&prefix);
    EXPECT_EQ(invoke(L"CloseMe", {}), S_OK);
}

// The numbers come as four different types and must all reach the method as 16-bit values. The
// prefix goes by value, yet its string is still freed here.
TEST_F(ByName, LiteralsByValueAreCoerced) {
    VARIANT prefix;
    VariantInit(&prefix);
    V_VT(&prefix) = VT_BSTR;
    V_BSTR(&prefix) = SysAllocString(L"M1");
    EXPECT_EQ(invoke(L"Werte",
                     {number(VT_I2, 900), number(VT_I4, 700), number(VT_R4, 3), number(VT_UI1, 1), prefix}),
              S_OK);
    VariantClear(&prefix);
}

// The error index counts in the reversed array, from 0 at the last argument: of five, the second
// is index 3 and the fourth index 1. Text that is no number gives a type mismatch, while 40000 is
// a number beyond the 16-bit maximum of 32767 and gives an overflow.
TEST_F(ByName, WrongCallsAreRefusedAsThePlatformRefusesThem) {
    VARIANT text;
    VariantInit(&text);
    V_VT(&text) = VT_BSTR;
    V_BSTR(&text) = SysAllocString(L"no number");
    UINT argumentError = 99;
    EXPECT_EQ(invoke(L"ShowMe",
                     {number(VT_I2, 1), text, number(VT_I2, 1), number(VT_I2, 1), number(VT_I2, 1)},
                     &argumentError),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argumentError, 3u); // PosY, counted from the last argument
    VariantClear(&text);
    EXPECT_EQ(
        invoke(L"ShowMe",
               {number(VT_I2, 1), number(VT_I2, 1), number(VT_I2, 1), number(VT_I4, 40000), number(VT_I2, 1)},
               &argumentError),
        DISP_E_OVERFLOW);
    EXPECT_EQ(argumentError, 1u); // Maschine
}

} // namespace
} // namespace wintest
