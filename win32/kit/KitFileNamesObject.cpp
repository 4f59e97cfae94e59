// The file-name service: a relative picture name to a full file name in the picture folder.

#include "HmiKitStandIn.h"
#include "KitObject.h"
#include "KitObjects.h"

#include "platform/kit/KitFileNames.h"
#include "platform/services/FileNameService.h"
#include "platform/services/Host.h"
#include "platform/utf16/Utf16.h"

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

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

// Windows spells folders with backslashes, also in what the operator reads.
std::wstring windowsName(std::string name) {
    std::replace(name.begin(), name.end(), '/', '\\');
    return platform::toUtf16(name);
}

void dropTrailingSeparators(std::wstring& name) {
    while (!name.empty() && name.back() == L'\\')
        name.pop_back();
}

// Where a file or folder really lies once links and junctions are followed; empty when it cannot
// be opened.
std::wstring finalPathOf(const std::wstring& name) {
    HANDLE handle = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    constexpr DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), kFlags);
    if (length >= path.size()) { // too small: the length asked for counts the terminating null
        path.resize(length);
        length = GetFinalPathNameByHandleW(handle, path.data(), length, kFlags);
    }
    CloseHandle(handle);
    if (length == 0 || length >= path.size()) return {};
    path.resize(length);
    dropTrailingSeparators(path);
    return path;
}

// The name of the file where it really lies, spelled below the folder as the host set it, so the
// loader opens what was checked here; refused where the file lies outside the folder. A name that
// leads to no file stays as it is: the loader fails on it.
std::wstring beneathFolder(const std::string& folder, const std::string& relativeName, std::wstring name) {
    const std::wstring file = finalPathOf(name);
    if (file.empty()) return name;
    const std::wstring base = finalPathOf(windowsName(folder));
    const int length = static_cast<int>(base.size());
    const bool inside = !base.empty() && file.size() > base.size() + 1 && file[base.size()] == L'\\' &&
                        CompareStringOrdinal(file.data(), length, base.data(), length, TRUE) == CSTR_EQUAL;
    if (!inside) throw platform::linkLeavesFolder(relativeName);
    std::wstring spelled = windowsName(folder);
    dropTrailingSeparators(spelled);
    return spelled + file.substr(base.size());
}

HRESULT STDMETHODCALLTYPE fileNames_FullName(IKitFileNames* iface, BSTR RelativeName, BSTR* FullName) {
    if (!FullName) return E_POINTER;
    *FullName = nullptr;
    return kitCall(IID_IKitFileNames, [&](KitStore& store) {
        const std::string relativeName = bstrToUtf8(RelativeName);
        std::wstring wide = windowsName(Base::impl(iface)->service->fullName(relativeName));
        wide = beneathFolder(store.kit().pictureFolder(), relativeName, std::move(wide));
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
                   [&](KitStore& store) { *Count = static_cast<LONG>(store.rehearsal().fileNameCalls()); });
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
