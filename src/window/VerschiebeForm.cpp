#include "window/CheckForm.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/ErrorModes.h"

namespace ostrel {

using platform::skipOnFailure;

// Every control of the window but the timer and LineGroup presses and moves through these two.
void CheckForm::Maus_Druck(int16_t, int16_t, float X, float Y) {
    MausX = X;
    MausY = Y;
}

void CheckForm::Maus_Bewegung(int16_t Button, int16_t, float X, float Y) {
    if (Button == 1) VerschiebeForm(X, Y);
}

void CheckForm::VerschiebeForm(float X, float Y) {
    skipOnFailure([&] {
        setTop(platform::toSingle(platform::checkedDifference(top(), platform::checkedDifference(MausY, Y))));
    });
    skipOnFailure([&] {
        setLeft(
            platform::toSingle(platform::checkedDifference(left(), platform::checkedDifference(MausX, X))));
    });
}

} // namespace ostrel
