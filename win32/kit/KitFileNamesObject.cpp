// The file-name service: a relative picture name to a full file name in the picture folder.

#include "HmiKitStandIn.h"
#include "KitObject.h"
#include "KitObjects.h"

#include "platform/backends/win32/Utf16.h"
#include "platform/kit/FileNameService.h"
#include "platform/kit/Host.h"

#include <algorithm>
#include <memory>
#include <type_traits>

namespace win32 {

namespace {

struct KitFileNamesObject {
    IKitFileNames iface;
    LONG refs;
    ITypeInfo* typeInfo;
    std::shared_ptr<platform::FileNameService> service;

    static constexpr const IID& kIid = IID_IKitFileNames;
    static void destroy(KitFileNamesObject* object) { delete object; }
};
static_assert(std::is_standard_layout_v<KitFileNamesObject>);
using Base = KitObject<KitFileNamesObject, IKitFileNames>;

HRESULT STDMETHODCALLTYPE fileNames_FullName(IKitFileNames* iface, BSTR RelativeName, BSTR* FullName) {
    if (!FullName) return E_POINTER;
    *FullName = nullptr;
    return kitCall(IID_IKitFileNames, [&](KitStore&) {
        std::string full = Base::impl(iface)->service->fullName(bstrToUtf8(RelativeName));
        // Windows spells folders with backslashes, also in what the operator reads.
        std::replace(full.begin(), full.end(), '/', '\\');
        std::wstring wide = platform::toUtf16(full);
        *FullName = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
        if (!*FullName) throw std::bad_alloc();
    });
}

HRESULT STDMETHODCALLTYPE fileNames_SetFolder(IKitFileNames*, BSTR Folder) {
    return kitCall(IID_IKitFileNames,
                   [&](KitStore& store) { store.kit().setPictureFolder(bstrToUtf8(Folder)); });
}

HRESULT STDMETHODCALLTYPE fileNames_CallCount(IKitFileNames*, LONG* Count) {
    if (!Count) return E_POINTER;
    *Count = 0;
    return kitCall(IID_IKitFileNames,
                   [&](KitStore& store) { *Count = static_cast<LONG>(store.kit().fileNameCalls()); });
}

const IKitFileNamesVtbl fileNamesVtbl = {
    Base::QueryInterface, Base::AddRef, Base::Release,      Base::GetTypeInfoCount, Base::GetTypeInfo,
    Base::GetIDsOfNames,  Base::Invoke, fileNames_FullName, fileNames_SetFolder,    fileNames_CallCount,
};

} // namespace

HRESULT createKitFileNames(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* object = new (std::nothrow) KitFileNamesObject{{&fileNamesVtbl}, 0, nullptr, nullptr};
    if (!object) return E_OUTOFMEMORY;
    HRESULT hr = kitCall(IID_IKitFileNames, [&](KitStore& store) {
        object->service = store.services().createAs<platform::FileNameService>(platform::progid::kFileNames);
    });
    if (FAILED(hr)) {
        delete object;
        return CO_E_CLASS_CREATE_FAILED;
    }
    return Base::create(object, riid, out);
}

} // namespace win32
