#pragma once
// A small form for the backend tests: a light panel carrying a label and two lamps, a timer, a
// fixed size that its Resize restores, and the anchor drag on every part (press: remember where;
// move with the left button: Top -= anchorY - Y, Left -= anchorX - X).
//
// At 15 twips per pixel: window 300 x 200, frame 3, panel at (23, 23) 240 x 140, label at
// (33, 33) 120 x 30, lamps at (33, 83) and (83, 83).

#include "platform/controls/KitLabel.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/Image.h"
#include "platform/toolkit/PictureBox.h"
#include "platform/toolkit/Timer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace linuxtest {

class TestForm : public platform::Form {
  public:
    static constexpr float kWidth = 4500;
    static constexpr float kHeight = 3000;
    static constexpr uint32_t kBackColor = 0x00808080;
    static constexpr uint32_t kPanelColor = 0x00E0C0A0; // shows as 0xA0C0E0
    static constexpr uint32_t kLabelFore = 0x00000080;  // 0x800000
    static constexpr uint32_t kLabelBack = 0x0080FFFF;  // 0xFFFF80

    TestForm(platform::Backend& backend, const platform::LanguageDatabase& language)
        : Form(backend, "TestForm"), m_language(language) {}

    platform::PictureBox& panel() { return controlAs<platform::PictureBox>("Panel"); }
    platform::KitLabel& caption() { return controlAs<platform::KitLabel>("Caption"); }
    platform::Image& lamp(int16_t index) { return controlAs<platform::Image>("Lamp", index); }
    platform::Timer& ticker() { return controlAs<platform::Timer>("Ticker"); }

    int resizes{0};
    // The qualified name of each pressed control and of each that heard a move ("" for the form's
    // own surface).
    std::vector<std::string> pressed;
    std::vector<std::string> moved;
    std::function<void()> onTick;

  protected:
    void createControls() override {
        using namespace platform;
        setDesignGeometry(1500, 1500, kWidth, kHeight, kBorderFixedDialog);
        setBackColor(kBackColor);
        auto& box = add(std::make_unique<PictureBox>("Panel", kPanelColor), nullptr);
        box.setLeft(300);
        box.setTop(300);
        box.setWidth(3600);
        box.setHeight(2100);
        KitLabel::Design design;
        design.left = 150;
        design.top = 150;
        design.width = 1800;
        design.height = 450;
        design.textKey = "Hello";
        design.fontSize = 12;
        design.foreColor = kLabelFore;
        design.backColor = kLabelBack;
        auto& label = add(std::make_unique<KitLabel>("Caption", Control::kNoIndex, design, m_language), &box);
        auto& first = add(std::make_unique<Image>("Lamp", 0), &box);
        first.setLeft(150);
        first.setTop(900);
        auto& second = add(std::make_unique<Image>("Lamp", 1), &box);
        second.setLeft(900);
        second.setTop(900);
        auto& timer = add(std::make_unique<Timer>("Ticker", 50), nullptr);
        timer.onTick = [this] {
            if (onTick) onTick();
        };

        dragBy(mouse, "");
        for (Control* part : std::initializer_list<Control*>{&box, &label, &first, &second})
            dragBy(part->mouse, part->qualifiedName());
    }

    void Form_Resize() override {
        ++resizes;
        setHeight(kHeight);
        setWidth(kWidth);
    }

  private:
    void dragBy(platform::MouseHandlers& handlers, std::string name) {
        handlers.onMouseDown = [this, name](int16_t, int16_t, float x, float y) {
            pressed.push_back(name);
            m_anchorX = x;
            m_anchorY = y;
        };
        handlers.onMouseMove = [this, name](int16_t button, int16_t, float x, float y) {
            moved.push_back(name);
            if (button != 1) return;
            setTop(top() - (m_anchorY - y));
            setLeft(left() - (m_anchorX - x));
        };
    }

    const platform::LanguageDatabase& m_language;
    float m_anchorX{0};
    float m_anchorY{0};
};

// A picture of one colour (0xAARRGGBB), optionally with its right half transparent.
inline platform::PictureRef solidPicture(uint32_t argb, int width = 35, int height = 35,
                                         bool rightHalfClear = false) {
    std::vector<uint32_t> pixels(static_cast<std::size_t>(width * height), argb);
    if (rightHalfClear)
        for (int y = 0; y < height; ++y)
            for (int x = width / 2; x < width; ++x)
                pixels[static_cast<std::size_t>(y * width + x)] = 0;
    return std::make_shared<platform::Picture>("solid", width, height, std::move(pixels));
}

} // namespace linuxtest
