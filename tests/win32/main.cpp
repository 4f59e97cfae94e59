// The C++ test host: a single-threaded apartment on the UI thread, as a panel's host has.

#include <gtest/gtest.h>

#include <objbase.h>
#include <windows.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    int result = RUN_ALL_TESTS();
    CoUninitialize();
    return result;
}
