// The DLLs registered for this host's bitness are of that bitness, and their version resources say so.

#include "ComponentFixture.h"

#include <winver.h>

#include <filesystem>
#include <fstream>

namespace wintest {
namespace {

#if OSTREL_BITNESS == 64
constexpr const wchar_t* kBitness = L"64-bit (x64)";
constexpr WORD kMachine = IMAGE_FILE_MACHINE_AMD64;
#else
constexpr const wchar_t* kBitness = L"32-bit (x86)";
constexpr WORD kMachine = IMAGE_FILE_MACHINE_I386;
#endif

// The DLL this process's view of the registry names for a class.
std::wstring serverOf(REFCLSID clsid) {
    wchar_t guid[40] = {};
    StringFromGUID2(clsid, guid, 40);
    std::wstring key = std::wstring(L"CLSID\\") + guid + L"\\InprocServer32";
    wchar_t path[MAX_PATH] = {};
    DWORD size = sizeof(path);
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, path, &size) !=
        ERROR_SUCCESS)
        return {};
    return path;
}

std::wstring fileDescriptionOf(const std::wstring& path) {
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    if (size == 0) return {};
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return {};
    void* text = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\StringFileInfo\\040904B0\\FileDescription", &text, &length))
        return {};
    return static_cast<const wchar_t*>(text);
}

// The processor in the DLL's own header: after "PE\0\0", at the offset the DOS header gives at 0x3C.
WORD machineOf(const std::wstring& path) {
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    LONG header = 0;
    WORD machine = 0;
    file.seekg(0x3C);
    file.read(reinterpret_cast<char*>(&header), sizeof(header));
    file.seekg(header + 4);
    file.read(reinterpret_cast<char*>(&machine), sizeof(machine));
    return file ? machine : 0;
}

TEST(VersionResource, EachRegisteredDllIsOfThisBitnessAndSaysSo) {
    struct Case {
        const char* server;
        const CLSID& clsid;
        const wchar_t* name;
    };
    const Case cases[] = {
        {"component", CLSID_CCheck, L"XOstrelHeader_Check: stop-diagnosis window, "},
        {"stand-in kit", CLSID_KitVariables, L"HmiKitStandIn: test stand-in for the HMI kit's services, "},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.server);
        const std::wstring path = serverOf(entry.clsid);
        ASSERT_FALSE(path.empty()) << "not registered in this process's view of the registry";
        EXPECT_EQ(machineOf(path), kMachine);
        EXPECT_EQ(fileDescriptionOf(path), std::wstring(entry.name) + kBitness);
    }
}

} // namespace
} // namespace wintest
