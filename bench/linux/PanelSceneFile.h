#pragma once
// The panel scene as a text file, for a bare window program of its own: the same rectangles,
// colours and texts, and the GIF file each lamp shows.

#include "PanelScene.h"

#include <string>

namespace linuxbench {

void writePanelScene(const PanelScene& scene, const std::string& path);
// Each distinct picture file is decoded once, with giflib itself. Fails naming the file.
PanelScene readPanelScene(const std::string& path);

} // namespace linuxbench
