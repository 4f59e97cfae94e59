#pragma once
// The kernel's check of a name beneath the picture folder: one openat2(2) call that resolves the
// name below the folder and refuses every link on its way (RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS),
// and gives the opened file itself. Linux 5.6 and later; elsewhere, or where the call is refused
// (ENOSYS, or a sandbox's EPERM), it says so, and the file-name service walks the name itself.

#include "platform/toolkit/OpenedFile.h"

#include <string>

namespace platform {

struct BeneathLook {
    enum Kind {
        Opened,      // the file, opened read-only
        Missing,     // nothing there, or nothing that may be opened
        LinkMet,     // a link lies on the name's way
        Leaves,      // the name would resolve above the folder
        Unavailable, // the kernel can not check names this way
    } kind{Missing};
    OpenedFile file;
};

class KitFileNamesBeneath {
  public:
    // Opens the folder itself (links in the folder's own name are the host's choice).
    explicit KitFileNamesBeneath(const std::string& folder);
    ~KitFileNamesBeneath();
    KitFileNamesBeneath(const KitFileNamesBeneath&) = delete;
    KitFileNamesBeneath& operator=(const KitFileNamesBeneath&) = delete;

    // Whether the folder could be opened: a folder that was missing may be there by the next name.
    bool opened() const { return m_folder >= 0; }
    // `relative`: elements separated by '/', none of them empty, "." or "..".
    BeneathLook open(const std::string& relative) const;

  private:
    int m_folder{-1};
};

} // namespace platform
