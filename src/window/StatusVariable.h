#pragma once
/// @file
/// The names of a machine's two status words in the host's variables: one bit per lamp of a column.

#include <string>
#include <string_view>

namespace ostrel {

/// The column of the current state, in the status word's name.
inline constexpr std::string_view kSpalteAktuell = "aktuell";
/// The column of what triggered the stop, in the status word's name.
inline constexpr std::string_view kSpalteAusloeser = "ausloeser";

/// The name of a status word in the host's variables, one bit a lamp:
/// "Ch1.2_T_status<.m2_st_check_aktuell>" for MaschineStr "2" and the column "aktuell".
inline std::string StatusVariable(std::string_view MaschineStr, std::string_view Spalte) {
    using namespace std::string_view_literals;
    std::string Name;
    Name.reserve(2 * MaschineStr.size() + Spalte.size() + 32);
    Name.append("Ch1."sv).append(MaschineStr).append("_T_status<.m"sv).append(MaschineStr);
    return Name.append("_st_check_"sv).append(Spalte).append(">"sv);
}

/// @cond internal
// Both names for the machine the window shows, built again only when MaschineStr changes, so a
// refresh of the same machine allocates nothing.
class StatusNamen {
  public:
    const std::string& Aktuell(const std::string& MaschineStr) {
        Folge(MaschineStr);
        return NameAktuell;
    }
    const std::string& Ausloeser(const std::string& MaschineStr) {
        Folge(MaschineStr);
        return NameAusloeser;
    }

  private:
    void Folge(const std::string& MaschineStr) {
        if (!Gebaut || MaschineStr != GebautFuer) Baue(MaschineStr);
    }
    void Baue(const std::string& MaschineStr) {
        Gebaut = false; // a build that fails half way is done again on the next call
        NameAktuell = StatusVariable(MaschineStr, kSpalteAktuell);
        NameAusloeser = StatusVariable(MaschineStr, kSpalteAusloeser);
        GebautFuer = MaschineStr;
        Gebaut = true;
    }

    std::string NameAktuell;
    std::string NameAusloeser;
    std::string GebautFuer;
    bool Gebaut{false};
};
/// @endcond

} // namespace ostrel
