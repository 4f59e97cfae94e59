/*
 * Supplies the portable component with its Windows surroundings: factories for the COM-based
 * services and an optional language file. The constructor registers the factories and loads the
 * texts, while variable services are made separately on request.
 */
#include "WindowsHost.h"

#include "DispatchServices.h"
#include "TypedInvoke.h"

#include "platform/utf16/Utf16.h"

namespace win32 {

namespace {

// Wraps a fresh COM object; the wrapper holds the only reference.
template <class Wrapper> std::shared_ptr<Wrapper> wrapNew(const char* progId) {
    // The reference received here is released on both paths: the wrapper has its own by then, or
    // its construction failed and nobody else would release it.
    IDispatch* object = createByProgId(progId);
    try {
        auto wrapper = std::make_shared<Wrapper>(object);
        IDispatch_Release(object);
        return wrapper;
    } catch (...) {
        IDispatch_Release(object);
        throw;
    }
}

std::wstring folderOf(const std::wstring& path) {
    // The separator is kept so a file name can be appended directly: "C:\a\b.dll" gives "C:\a\".
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

} // namespace

WindowsHost::WindowsHost(HINSTANCE module) : m_backend(module) {
    m_registry.add(platform::progid::kFileNames,
                   [] { return wrapNew<DispatchFileNames>(platform::progid::kFileNames); });
    m_registry.add(platform::progid::kErrorMessages,
                   [] { return wrapNew<DispatchObject>(platform::progid::kErrorMessages); });

    std::wstring languageFile = folderOf(modulePath(module)) + kLanguageFileName;
    // A missing language file is normal and passes without a message; only a failed load is
    // reported.
    if (GetFileAttributesW(languageFile.c_str()) != INVALID_FILE_ATTRIBUTES) {
        try {
            m_language.loadFile(platform::toUtf8(languageFile));
        } catch (const std::exception& failure) {
            // The panel shows the built-in texts then; the reason is for whoever looks.
            m_language.clear();
            OutputDebugStringW((L"XOstrelHeader_Check: language file " + languageFile + L" not used: " +
                                platform::toUtf16(failure.what()) + L"\n")
                                   .c_str());
        }
    }
}

std::shared_ptr<platform::VariableService> WindowsHost::variableService() {
    // Each call creates a new COM object, without going through the registry.
    return wrapNew<DispatchVariables>(kVariablesProgId);
}

} // namespace win32
