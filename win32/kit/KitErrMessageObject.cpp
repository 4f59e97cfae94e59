// The error-message service: takes the component's reports ("ErrMessage") and keeps them for the host.

#include "HmiKitStandIn.h"
#include "KitObject.h"
#include "KitObjects.h"

#include "platform/runtime/Conversions.h"
#include "platform/services/Host.h"
#include "platform/utf16/Utf16.h"

#include <array>
#include <memory>
#include <type_traits>

namespace win32 {

namespace {

constexpr int32_t kSubscriptOutOfRange = 9;

// The interface stands first, and the assertion below keeps the layout standard, so a pointer to
// `iface` and a pointer to the object hold the same address. COM callers hold only the interface
// pointer; the methods get back from it to `service`.
struct KitErrMessageObject {
    IKitErrMessage iface;
    LONG refs;
    ITypeInfo* typeInfo;
    std::shared_ptr<platform::Dispatchable> service;

    static constexpr const IID& kIid = IID_IKitErrMessage;
    static void destroy(KitErrMessageObject* object) { delete object; }
};
static_assert(std::is_standard_layout_v<KitErrMessageObject>);
using Base = KitObject<KitErrMessageObject, IKitErrMessage>;

HRESULT STDMETHODCALLTYPE errMessage_ErrMessage(IKitErrMessage* iface, VARIANT Nummer, VARIANT Beschreibung,
                                                VARIANT Quelle, VARIANT Prozedur, VARIANT ErsteMeldung) {
    // kitCall holds the store's lock for the whole body and turns exceptions into an HRESULT, so
    // none crosses the COM boundary. The VARIANTs are converted inside it for that reason.
    return kitCall(IID_IKitErrMessage, [&](KitStore&) {
        std::array<platform::Variant, 5> arguments{fromVariant(Nummer), fromVariant(Beschreibung),
                                                   fromVariant(Quelle), fromVariant(Prozedur),
                                                   fromVariant(ErsteMeldung)};
        platform::callByName(*Base::impl(iface)->service, "ErrMessage", arguments);
    });
}

HRESULT STDMETHODCALLTYPE errMessage_ReportCount(IKitErrMessage*, LONG* Count) {
    if (!Count) return E_POINTER;
    *Count = 0;
    // Count is already zero here, so a failing call leaves the caller a defined value.
    return kitCall(IID_IKitErrMessage,
                   [&](KitStore& store) { *Count = static_cast<LONG>(store.kit().reports().size()); });
}

// "number|description|source|procedure|first report", the first report being True or False.
HRESULT STDMETHODCALLTYPE errMessage_Report(IKitErrMessage*, LONG Index, BSTR* Line) {
    if (!Line) return E_POINTER;
    *Line = nullptr;
    return kitCall(IID_IKitErrMessage, [&](KitStore& store) {
        const auto& reports = store.kit().reports();
        // Index counts from zero: with two reports, 0 and 1 are valid, while -1 and 2 raise error
        // 9. The sign is tested before the cast, which would turn -1 into a huge size_t.
        if (Index < 0 || static_cast<size_t>(Index) >= reports.size())
            throw platform::Failure::standard(kSubscriptOutOfRange, "HmiKitLib.KitErrMessage");
        const platform::ErrorReport& report = reports[static_cast<size_t>(Index)];
        std::string text = platform::toText(platform::Variant(report.number)) + "|" + report.description +
                           "|" + report.source + "|" + report.procedure + "|" +
                           platform::toText(platform::Variant(report.firstReport));
        // SysAllocStringLen takes the length without the terminating null and adds one itself. The
        // caller owns the returned string and frees it with SysFreeString.
        std::wstring wide = platform::toUtf16(text);
        *Line = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
        // kitCall catches this and returns E_OUTOFMEMORY; Line stays null.
        if (!*Line) throw std::bad_alloc();
    });
}

// The order is the binary contract: three IUnknown entries, four of IDispatch, then the
// interface's own methods. A swapped pair with matching signatures would still compile and call
// the wrong method.
const IKitErrMessageVtbl errMessageVtbl = {
    Base::QueryInterface, Base::AddRef, Base::Release,         Base::GetTypeInfoCount, Base::GetTypeInfo,
    Base::GetIDsOfNames,  Base::Invoke, errMessage_ErrMessage, errMessage_ReportCount, errMessage_Report,
};

} // namespace

HRESULT createKitErrMessage(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* object = new (std::nothrow) KitErrMessageObject{{&errMessageVtbl}, 0, nullptr, nullptr};
    if (!object) return E_OUTOFMEMORY;
    // This lock must be released before Base::create runs, because that takes it again and an SRW
    // lock cannot be acquired recursively. Nesting the two would hang the thread.
    HRESULT hr = kitCall(IID_IKitErrMessage, [&](KitStore& store) {
        object->service = store.services().create(platform::progid::kErrorMessages);
    });
    if (FAILED(hr)) {
        // A plain delete, not Release: the object has not yet been added to the store's live
        // count, which Release would lower.
        delete object;
        return CO_E_CLASS_CREATE_FAILED;
    }
    return Base::create(object, riid, out);
}

} // namespace win32
