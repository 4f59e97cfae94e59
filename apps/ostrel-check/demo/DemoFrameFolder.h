#pragma once
// The folder the headless demo writes its PNG frames to, frame-0000.png on. An earlier run's frames
// in it go first, so that the folder holds one run; nothing else in it is touched.

#include <filesystem>
#include <string>

namespace player {

class DemoFrameFolder {
  public:
    // Makes the folder with its parents and removes the frames a run left there; a
    // std::runtime_error says which folder or file and why, and what to do.
    explicit DemoFrameFolder(std::filesystem::path folder);

    std::string frameFile(int index) const;
    const std::filesystem::path& folder() const { return m_folder; }
    // Frames of an earlier run that were removed.
    int removed() const { return m_removed; }

    // Whether a file name is one the demo writes: "frame-" with four or more digits, then ".png".
    static bool isFrameName(const std::string& name);

  private:
    void make();
    void removeEarlierFrames();

    std::filesystem::path m_folder;
    int m_removed{0};
};

} // namespace player
