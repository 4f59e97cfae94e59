// The kit's language texts come from HmiKit.lang beside the component DLL, when there is one.

#include "ComponentFixture.h"

#include <algorithm>

namespace wintest {
namespace {

// The right end of the white heading's ink (left-aligned text: its width).
int headingExtent(HWND window) {
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    HDC dc = GetDC(window);
    int extent = -1;
    for (int y = 8; y < 30; y += 2)
        for (int x = 3; x < 557; ++x)
            if (GetPixel(dc, x, y) == RGB(255, 255, 255)) extent = std::max(extent, x);
    ReleaseDC(window, dc);
    return extent;
}

class Language : public ComponentTest {
  protected:
    void TearDown() override {
        ComponentTest::TearDown();
        if (!languageFile.empty()) DeleteFileW(languageFile.c_str());
    }
    std::wstring languageFile;
};

TEST_F(Language, AFileBesideTheDllGivesTheLabelsTheirTexts) {
    ASSERT_EQ(showMe(check(), 0, 0), S_OK);
    const int german = headingExtent(componentWindow());
    EXPECT_GT(german, 3);
    ASSERT_EQ(check().CloseMe(), S_OK);
    releaseChecks();
    ASSERT_EQ(componentCanUnloadNow(), S_OK);

    wchar_t dll[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(GetModuleHandleW(L"XOstrelHeader_Check.dll"), dll, MAX_PATH), 0u);
    std::wstring folder(dll);
    folder.erase(folder.find_last_of(L'\\') + 1);
    languageFile = folder + L"HmiKit.lang";
    std::wstring english = assetsFolder() + L"\\lang\\en.lang";
    ASSERT_TRUE(CopyFileW(english.c_str(), languageFile.c_str(), FALSE)) << "cannot copy " << english;

    // "Stop diagnosis" instead of "Stoppdiagnose".
    ASSERT_EQ(showMe(check(), 0, 0), S_OK);
    const int englishExtent = headingExtent(componentWindow());
    EXPECT_GT(englishExtent, 3);
    EXPECT_NE(englishExtent, german);
}

} // namespace
} // namespace wintest
