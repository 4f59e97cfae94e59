#pragma once
// The stop-diagnosis window: a heading, two column headings, eight stop causes and two columns of
// eight lamps on a light grey panel, kept topmost beside the fault arrow without taking the focus.

#include "display/MGlobal.h"
#include "platform/controls/KitLabel.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/Image.h"
#include "platform/toolkit/PictureBox.h"
#include "platform/toolkit/PictureSource.h"
#include "platform/toolkit/Timer.h"
#include "window/StatusVariable.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

struct Steuerelement;

class CheckForm : public platform::Form {
  public:
    explicit CheckForm(MGlobal& global);

    // Public members, written by the component's calls.
    int16_t PfeilPosX{0};
    int16_t PfeilPosY{0};
    int16_t FehlerNr{0};
    int16_t Maschine{0};
    std::string MaschineStr;

    // WertChange: places the window beside the fault arrow (PfeilPosX, PfeilPosY), on its roomier sides.
    void WertChange();
    // Timer_Timer: the lamp refresh; each lamp whose status bit changed gets its on or off picture.
    void Timer_Timer();

    // Private state, readable for the host's diagnosis (the scenario player's state line).
    int16_t formHoehe() const { return FormHoehe; }
    int16_t formBreite() const { return FormBreite; }
    int16_t altAktuell() const { return AltAktuell; }
    int16_t altAusloeser() const { return AltAusloeser; }
    bool aktualisiert() const { return Aktualisiert; }
    float mausX() const { return MausX; }
    float mausY() const { return MausY; }
    int16_t letztLeft() const { return LetztLeft; }
    int16_t letztTop() const { return LetztTop; }
    // Placements that moved the window (WertChange's moves), for diagnosis.
    long platzierungen() const { return Platzierungen; }

  protected:
    // The window's controls at their design places and sizes (names in CheckFormControls.h).
    void createControls() override;
    // The window object's creation: its first start-up.
    void Form_Initialize() override;
    // The window loads: starts the timer, and a window loaded again after CloseMe starts up again.
    void Form_Load() override;
    // Any size change: the window goes back to its fixed size at the panel's scale.
    void Form_Resize() override;

  private:
    // Anlauf: the start-up; scales window and controls, fills in texts, places the window, shows it topmost.
    void Anlauf();
    // AufDemBildschirmHalten: a computed place moved so that the window stands on the panel's screen
    // of `Breite` twips across (left and top edges win over right and bottom ones).
    void AufDemBildschirmHalten(int16_t& NeuLeft, int16_t& NeuTop, double Breite) const;
    // Sprachwechsel: the kit switched its language while the window shows; a label whose key the new
    // language lacks shows its German default.
    void Sprachwechsel(const platform::LanguageDatabase& Sprache);
    // Maus_Druck: remembers where a press on the window began, the anchor of a drag.
    void Maus_Druck(int16_t Button, int16_t Shift, float X, float Y);
    // Maus_Bewegung: a move with the left button held drags the window.
    void Maus_Bewegung(int16_t Button, int16_t Shift, float X, float Y);
    // VerschiebeForm: moves the window by the pointer's way from the drag's anchor.
    void VerschiebeForm(float X, float Y);
    // SpalteFaellig: whether a lamp of a column is due, a bit of 0 to 7 changed or the first refresh.
    bool SpalteFaellig(int16_t StatusWort, int16_t AltWort) const {
        return !Aktualisiert || ((StatusWort ^ AltWort) & 0xFF) != 0;
    }
    // SpalteAuffrischen: one column of eight lamps following its status word (Timer_Timer's step);
    // opens the picture round with the first lamp it sets. False when the window `Fenster` (its
    // loading) is gone after a picture message: the refresh stops there.
    bool SpalteAuffrischen(const Steuerelement& Spalte, int16_t StatusWort, int16_t AltWort, uint64_t Fenster,
                           std::optional<platform::PictureRound>& Bildrunde);

    MGlobal& m_global;

    int16_t FormHoehe{0};
    int16_t FormBreite{0};
    int16_t AltAktuell{0};
    int16_t AltAusloeser{0};
    bool Aktualisiert{false};
    float MausX{0};
    float MausY{0};
    int16_t LetztLeft{0};
    int16_t LetztTop{0};

    bool AuffrischungLaeuft{false};
    StatusNamen Statusnamen;
    bool Initialisiert{false};
    bool ImAnlauf{false};
    long Platzierungen{0};
    platform::LanguageDatabase::Subscription Sprachfolge;
};

} // namespace ostrel
