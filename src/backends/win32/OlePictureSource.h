#pragma once
// The platform's picture source on Windows: every load goes to the OLE picture loader, which opens
// the file by its name, so it keeps nothing between loads and has no use for rounds or the files
// the kit opened.

#include "backends/win32/OlePictureLoader.h"
#include "platform/toolkit/PictureSource.h"

namespace platform {

class OlePictureSource : public PictureSource {
  public:
    PictureRef load(const std::string& fileName) override { return loadOlePicture(fileName); }
    void beginRound() override {}
    void endRound() override {}
    uint64_t round() const override { return 0; }
    void offer(const std::string&, OpenedFile) override {}
};

} // namespace platform
