#pragma once
// A picture source that counts every load and fails the files whose "picture:NAME" fault is on,
// on top of the source the host would hand the component anyway.

#include "ostrel-check/Rehearsal.h"
#include "platform/toolkit/PictureSource.h"

#include <cstdint>
#include <string>
#include <utility>

namespace player {

class RehearsedPictures : public platform::PictureSource {
  public:
    RehearsedPictures(Rehearsal& rehearsal, platform::PictureSource& pictures)
        : m_rehearsal(rehearsal), m_pictures(pictures) {}

    platform::PictureRef load(const std::string& fileName) override {
        m_rehearsal.loadingPicture(fileName);
        return m_pictures.load(fileName);
    }
    void beginRound() override { m_pictures.beginRound(); }
    void endRound() override { m_pictures.endRound(); }
    uint64_t round() const override { return m_pictures.round(); }
    void offer(const std::string& fileName, platform::OpenedFile file) override {
        m_pictures.offer(fileName, std::move(file));
    }

  private:
    Rehearsal& m_rehearsal;
    platform::PictureSource& m_pictures;
};

} // namespace player
