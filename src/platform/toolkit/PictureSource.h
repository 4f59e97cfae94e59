#pragma once
// Where a form's pictures come from: the platform's picture loader, which the host hands the
// component beside the backend. A backend draws pictures; it never finds or opens them.

#include "platform/toolkit/OpenedFile.h"
#include "platform/toolkit/Picture.h"

#include <cstdint>
#include <string>

namespace platform {

class PictureSource {
  public:
    virtual ~PictureSource() = default;

    // A picture, or failure 53 (no such file) / 481 (not a picture). Pictures never change, so a
    // source may hand out the same one for every load of an unchanged file.
    virtual PictureRef load(const std::string& fileName) = 0;
    // The loads of one refresh belong together: a source that keeps pictures may look at each file
    // once per round instead of once per load. Rounds nest.
    virtual void beginRound() = 0;
    virtual void endRound() = 0;
    // The open round's number, new for each outermost round; 0 outside one (and for a source that
    // keeps nothing).
    virtual uint64_t round() const = 0;
    // The file-name service checked `fileName` by opening it: the next load of that name in this
    // round (outside rounds: the next load of it) reads `file`. A source that opens names itself
    // lets it go.
    virtual void offer(const std::string& fileName, OpenedFile file) = 0;
};

// One round of picture loads for as long as it lives.
class PictureRound {
  public:
    explicit PictureRound(PictureSource& pictures) : m_pictures(pictures) { m_pictures.beginRound(); }
    ~PictureRound() { m_pictures.endRound(); }
    PictureRound(const PictureRound&) = delete;
    PictureRound& operator=(const PictureRound&) = delete;

  private:
    PictureSource& m_pictures;
};

} // namespace platform
