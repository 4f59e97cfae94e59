// The lamp picture that is shown is the file the kit checked, on every backend: the kit opens each
// name beneath the picture folder with links refused and hands that very file to the picture
// source, so nothing opens a lamp by its name, which a link put in after the check could redirect.
// Every open of a path by name in this process is counted (the libraries are linked in statically,
// so the definitions below are the ones they call).

#include "component/CCheck.h"
#include "component/LoadedLibrary.h"
#include "ostrel-check/BackendChoice.h"
#include "ostrel-check/PlayerHost.h"
#include "platform/runtime/Variant.h"
#include "window/CheckForm.h"
#include "window/StatusVariable.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstring>
#include <string>

namespace {

std::atomic<long> lampOpensByName{0};

void opening(const char* path) {
    if (path && std::strstr(path, "OstrelHeader_Check_")) ++lampOpensByName;
}

mode_t modeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int))
                                                                 : 0;
}

template <class Real> Real next(const char* name) {
    return reinterpret_cast<Real>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    opening(path);
    static const auto real = next<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    opening(path);
    static const auto real = next<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

extern "C" int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    opening(path);
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
    return real(folder, path, flags, mode);
}

namespace {

class PictureReads : public ::testing::TestWithParam<const char*> {};

TEST_P(PictureReads, OnXwayland_TheLampsAreReadFromTheFilesTheKitOpened) {
    player::PlayerHost host(
        [](const player::FaultSwitches& faults) { return player::makeScenarioBackend(GetParam(), faults); },
        OSTREL_ASSETS_DIR);
    host.kit().store().set(ostrel::kAufloesungVariable, int32_t(1280));
    host.kit().store().set(ostrel::kArabischVariable, int32_t(0));
    // Both pictures: lamps lit and dark in each column.
    host.kit().store().set(ostrel::StatusVariable("2", ostrel::kSpalteAktuell), int32_t(0b0101));
    host.kit().store().set(ostrel::StatusVariable("2", ostrel::kSpalteAusloeser), int32_t(0b0100));
    ostrel::LoadedLibrary library(host);
    ostrel::registerCCheck(host.registry(), library);
    auto check = host.registry().create(ostrel::kCCheckProgId);
    std::array<platform::Variant, 5> stop{int32_t(900), int32_t(700), int32_t(12), int32_t(2), "2"};

    const long opensBefore = lampOpensByName;
    const long loadsBefore = host.scenarioBackend().pictureLoads();
    platform::callByName(*check, "ShowMe", stop);
    platform::callByName(*check, "CloseMe", {});
    platform::callByName(*check, "ShowMe", stop); // the re-show: nothing to decode
    platform::callByName(*check, "CloseMe", {});

    EXPECT_EQ(host.scenarioBackend().pictureLoads() - loadsBefore, 32);
    EXPECT_EQ(lampOpensByName - opensBefore, 0) << "a lamp file was opened by its name on " << GetParam();
    EXPECT_TRUE(host.kit().reports().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryBackend, PictureReads, ::testing::Values("headless", "linux", "wayland"),
                         [](const ::testing::TestParamInfo<const char*>& backend) {
                             return std::string(backend.param);
                         });

} // namespace
