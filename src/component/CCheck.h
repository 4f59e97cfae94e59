#pragma once
// The component's one public class: shows, updates and closes the stop-diagnosis window.
// It holds no state of its own; every object acts on the library's one window object.

#include "component/LoadedLibrary.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Dispatchable.h"

#include <array>
#include <cstdint>
#include <string>

namespace ostrel {

inline constexpr const char* kCCheckProgId = "XOstrelHeader_Check.CCheck";

// The methods a host calls by name.
inline constexpr const char* kShowMe = "ShowMe";
inline constexpr const char* kWerte = "Werte";
inline constexpr const char* kCloseMe = "CloseMe";
inline constexpr std::array<const char*, 3> kCCheckMethoden{kShowMe, kWerte, kCloseMe};

class CCheck : public platform::Dispatchable {
  public:
    explicit CCheck(LoadedLibrary& library);
    ~CCheck() override;

    // Parameters by reference as the interface declares them; only read.
    void ShowMe(int16_t& PosX, int16_t& PosY, int16_t& FNr, int16_t& Maschine, std::string& MaschineStr);
    void Werte(int16_t& PosX, int16_t& PosY, int16_t& FNr, int16_t& Maschine, std::string& MaschineStr);
    void CloseMe();

    // Late-bound calls of kCCheckMethoden by name, ignoring case; arguments are converted as the
    // platform converts a call's arguments (13 when one does not convert, 438 for another name).
    platform::Variant call(std::string_view name, std::span<platform::Variant* const> arguments) override;

  private:
    LoadedLibrary& m_library;
};

// Registers CCheck under its ProgID.
void registerCCheck(platform::ComponentRegistry& registry, LoadedLibrary& library);

} // namespace ostrel
