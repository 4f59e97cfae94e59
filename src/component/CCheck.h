#pragma once
/// @file
/// The component's one public class, `ostrel::CCheck`, and its registration under its ProgID.

#include "component/LoadedLibrary.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Dispatchable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace ostrel {

/// The ProgID a host creates a `CCheck` by: "XOstrelHeader_Check.CCheck".
inline constexpr const char* kCCheckProgId = "XOstrelHeader_Check.CCheck";

/// The name a host calls `CCheck::ShowMe` by (`platform::callByName`).
inline constexpr const char* kShowMe = "ShowMe";
/// The name a host calls `CCheck::Werte` by.
inline constexpr const char* kWerte = "Werte";
/// The name a host calls `CCheck::CloseMe` by.
inline constexpr const char* kCloseMe = "CloseMe";
/// The three method names, for tables that list them.
inline constexpr std::array<const char*, 3> kCCheckMethoden{kShowMe, kWerte, kCloseMe};

/// Shows, updates and closes the stop-diagnosis window.
///
/// A `CCheck` holds no state of its own: every object acts on the one window of the
/// `LoadedLibrary` it was made with, which must outlive it. The three methods never throw what
/// the window's steps fail with (those go to the kit's error-message service); they throw a
/// `platform::Failure` (91) only when the `LoadedLibrary` is already gone.
class CCheck : public platform::Dispatchable {
  public:
    /// An object of `library`, which the caller keeps alive for as long as the object.
    explicit CCheck(LoadedLibrary& library);
    ~CCheck() override;

    /// Shows the window for the stop at the arrow (`PosX`, `PosY` in pixels) of station `FNr` on
    /// side `Maschine` of the machine `MaschineStr`, starting it up on the first call, and
    /// lights the lamps from the machine's status words.
    void ShowMe(int16_t PosX, int16_t PosY, int16_t FNr, int16_t Maschine, const std::string& MaschineStr);
    /// Takes the new values, refreshes the lamps and places the window beside the arrow.
    void Werte(int16_t PosX, int16_t PosY, int16_t FNr, int16_t Maschine, const std::string& MaschineStr);
    /// Stops the lamps' timer, hides the window and unloads it; a window that is not open stays closed.
    void CloseMe();

    /// `ShowMe` with the arguments by reference, as the COM interface declares them; only read.
    void ShowMe(int16_t& PosX, int16_t& PosY, int16_t& FNr, int16_t& Maschine, std::string& MaschineStr);
    /// `Werte` with the arguments by reference, as the COM interface declares them; only read.
    void Werte(int16_t& PosX, int16_t& PosY, int16_t& FNr, int16_t& Maschine, std::string& MaschineStr);

    /// A late-bound call of one of `kCCheckMethoden` by name, ignoring case. The arguments are
    /// converted as the platform converts a call's arguments; throws `platform::Failure` 438 for
    /// another name, 450 for a wrong number of arguments, 13 for one that does not convert and 6
    /// for one that does not fit 16 bits.
    platform::Variant call(std::string_view name, std::span<platform::Variant* const> arguments) override;

  private:
    // The library, or a failure that says it was destroyed first.
    LoadedLibrary& library();

    LoadedLibrary& m_library;
    std::weak_ptr<const LoadedLibrary::Token> m_alive;
};

/// Registers `CCheck` under `kCCheckProgId`; the objects `registry` creates act on `library`,
/// which must outlive them.
void registerCCheck(platform::ComponentRegistry& registry, LoadedLibrary& library);

} // namespace ostrel
