// The in-process server's unload query: only with no live object and no server lock.

#include "ComponentFixture.h"

namespace wintest {
namespace {

using ServerUnload = ComponentTest;

// Checks what keeps the DLL loaded: live component objects, locks taken through the class factory,
// and the window on screen. The tests set up one such reason at a time, expect S_FALSE while it
// lasts, and release it before they end. That release matters because the answer covers the whole
// DLL in this process, so a leftover lock would spoil later checks.
TEST_F(ServerUnload, WaitsForEveryObjectAndEveryLock) {
    EXPECT_EQ(componentCanUnloadNow(), S_OK);

    Com<_CCheck> first = newCheck();
    Com<_CCheck> second = newCheck();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(componentCanUnloadNow(), S_FALSE);
    first.reset();
    EXPECT_EQ(componentCanUnloadNow(), S_FALSE);
    second.reset();
    EXPECT_EQ(componentCanUnloadNow(), S_OK);

    // This pointer stays held through the last check, which still expects S_OK: a reference to the
    // factory does not count, only LockServer does.
    Com<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_CCheck, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(factory.out())),
              S_OK);
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(componentCanUnloadNow(), S_FALSE);
    ASSERT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(componentCanUnloadNow(), S_OK);
}

TEST_F(ServerUnload, KeepsTheLibraryWhileItsWindowIsOnScreen) {
    {
        Com<_CCheck> object = newCheck();
        ASSERT_EQ(showMe(*object.get(), 0, 0), S_OK);
    }
    // No object is left, but the window's procedure lives in the DLL.
    EXPECT_EQ(componentCanUnloadNow(), S_FALSE);
    // The object that opened the window is gone; another one can close it, since objects share one
    // window.
    ASSERT_EQ(check().CloseMe(), S_OK);
}

TEST_F(ServerUnload, AnUnlockWithoutALockLeavesTheLibraryFreeToUnload) {
    Com<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_CCheck, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(factory.out())),
              S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(componentCanUnloadNow(), S_OK);
    // If the stray unlocks had driven the count to -2, this lock would only reach -1 and not hold
    // the library.
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(componentCanUnloadNow(), S_FALSE);
    ASSERT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(componentCanUnloadNow(), S_OK);
}

} // namespace
} // namespace wintest
