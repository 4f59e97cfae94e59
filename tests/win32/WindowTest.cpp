// The real window on a 1280 screen at 96 dpi (15 twips per pixel).

#include "ComponentFixture.h"

#include <tuple>
#include <utility>

namespace wintest {
namespace {

constexpr int kWidth = 567;  // 8505 twips
constexpr int kHeight = 359; // 5385 twips

// Inside-area pixels of the middle of lamp `row` of the current-state and trigger columns: the
// panel starts 3 pixels in, the lamps at 4965 and 6975 twips, rows 525 twips apart from 795.
POINT currentLamp(int row) {
    return {(45 + 4965) / 15 + 17, (45 + 795 + 525 * row) / 15 + 17};
}
POINT triggerLamp(int row) {
    return {(45 + 6975) / 15 + 17, (45 + 795 + 525 * row) / 15 + 17};
}

class Window : public ComponentTest {
  protected:
    HWND shown() {
        EXPECT_EQ(showMe(check(), 0, 0), S_OK);
        HWND window = componentWindow();
        EXPECT_NE(window, nullptr);
        return window;
    }
    COLORREF lamp(HWND window, POINT where) { return pixelAt(window, where.x, where.y); }
};

TEST_F(Window, FirstCallShowsATopmostPopupBesideTheArrowAtZeroWithoutTakingTheFocus) {
    HWND window = shown();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_EQ(style & WS_CAPTION, WS_DLGFRAME) << "a fixed dialog frame and no caption";
    EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_NE(GetForegroundWindow(), window);
    EXPECT_EQ(GetForegroundWindow(), hostWindow);

    // Placed for the arrow at (0, 0): Left 10695 and Top 8355 twips.
    RECT rect = windowRect(window);
    EXPECT_EQ(rect.left, 713);
    EXPECT_EQ(rect.top, 557);
    EXPECT_EQ(rect.right - rect.left, kWidth);
    EXPECT_EQ(rect.bottom - rect.top, kHeight);
}

TEST_F(Window, WerteMovesItBesideTheArrowAndShowMeDoesNot) {
    HWND window = shown();
    ASSERT_EQ(werte(check(), 900, 700), S_OK);
    RECT rect = windowRect(window);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 149); // 2240 twips
    ASSERT_EQ(showMe(check(), 100, 100), S_OK);
    EXPECT_EQ(windowRect(window).left, 0);
    EXPECT_EQ(windowRect(window).top, 149);
}

TEST_F(Window, KeepsItsFixedSizeWhateverResizesIt) {
    HWND window = shown();
    RECT before = windowRect(window);
    SetWindowPos(window, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT rect = windowRect(window);
    EXPECT_EQ(rect.right - rect.left, kWidth);
    EXPECT_EQ(rect.bottom - rect.top, kHeight);
    MoveWindow(window, 20, 30, 800, 600, TRUE);
    rect = windowRect(window);
    EXPECT_EQ(rect.right - rect.left, kWidth);
    EXPECT_EQ(rect.bottom - rect.top, kHeight);
    // A move alone stays where it was put.
    EXPECT_EQ(rect.left, 20);
    EXPECT_EQ(rect.top, 30);
    EXPECT_NE(before.left, rect.left);
}

TEST_F(Window, DraggingMovesItAndTheNextWerteBringsItBack) {
    HWND window = shown();
    ASSERT_EQ(werte(check(), 900, 700), S_OK);
    RECT start = windowRect(window);
    // Pressed at (100, 50) inside, moved by (40, 30) on the screen: the message's coordinates
    // are relative to where the window stands when it is posted.
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 50));
    pumpMessages(20);
    PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(120, 65));
    pumpMessages(20);
    RECT half = windowRect(window);
    PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON,
                 MAKELPARAM(100 + 40 - (half.left - start.left), 50 + 30 - (half.top - start.top)));
    pumpMessages(20);
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(100, 50));
    pumpMessages(20);
    RECT dragged = windowRect(window);
    EXPECT_EQ(dragged.left, start.left + 40);
    EXPECT_EQ(dragged.top, start.top + 30);

    // A move without the button pressed does not drag.
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(200, 100));
    pumpMessages(20);
    EXPECT_EQ(windowRect(window).left, dragged.left);

    ASSERT_EQ(werte(check(), 900, 700), S_OK);
    EXPECT_EQ(windowRect(window).left, start.left);
    EXPECT_EQ(windowRect(window).top, start.top);
}

TEST_F(Window, LampsFollowTheStatusWordsOnCallsAndOnTimerTicks) {
    HWND window = shown();
    const COLORREF off = lamp(window, currentLamp(0));
    EXPECT_EQ(lamp(window, currentLamp(1)), off);
    EXPECT_EQ(lamp(window, triggerLamp(0)), off);

    setStatusWords(0x0001, 0x0002);
    ASSERT_EQ(werte(check(), 900, 700), S_OK);
    const COLORREF on = lamp(window, currentLamp(0));
    EXPECT_NE(on, off);
    EXPECT_EQ(lamp(window, currentLamp(1)), off);
    EXPECT_EQ(lamp(window, triggerLamp(0)), off);
    EXPECT_EQ(lamp(window, triggerLamp(1)), on);

    // No call: the 500 ms timer reads the words on the UI thread.
    setStatusWords(0x0080, 0x0000);
    pumpMessages(1300);
    EXPECT_EQ(lamp(window, currentLamp(0)), off);
    EXPECT_EQ(lamp(window, currentLamp(7)), on);
    EXPECT_EQ(lamp(window, triggerLamp(1)), off);
}

// White heading pixels in the left and in the right half of the heading's row.
std::pair<int, int> headingInk(HWND window) {
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    HDC dc = GetDC(window);
    std::pair<int, int> ink{0, 0};
    for (int y = 8; y < 30; y += 2)
        for (int x = 3; x < 557; ++x)
            if (GetPixel(dc, x, y) == RGB(255, 255, 255)) (x < 280 ? ink.first : ink.second)++;
    ReleaseDC(window, dc);
    return ink;
}

TEST_F(Window, LabelsReadFromTheLeftOrForRightToLeftClientsFromTheRight) {
    HWND window = shown();
    auto [left, right] = headingInk(window);
    EXPECT_GT(left, 20);
    EXPECT_EQ(right, 0);
    ASSERT_EQ(check().CloseMe(), S_OK);
    releaseChecks();
    ASSERT_EQ(componentCanUnloadNow(), S_OK); // the next window is made afresh

    setVariable(L"Ch-1.param_client<.arabisch>", -1);
    window = shown();
    std::tie(left, right) = headingInk(window);
    EXPECT_EQ(left, 0);
    EXPECT_GT(right, 20);
}

TEST_F(Window, TwoObjectsShareTheOneWindow) {
    Com<_CCheck> other = newCheck();
    ASSERT_TRUE(other);
    HWND window = shown();
    ASSERT_EQ(werte(*other.get(), 900, 700), S_OK);
    EXPECT_EQ(componentWindow(), window);
    EXPECT_EQ(windowRect(window).left, 0);
    ASSERT_EQ(other->CloseMe(), S_OK);
    EXPECT_EQ(componentWindow(), nullptr);
}

} // namespace
} // namespace wintest
