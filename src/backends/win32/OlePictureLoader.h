#pragma once
// Pictures through the OLE picture loader: the file's first image as platform pixels.

#include "platform/toolkit/Picture.h"

#include <string>

namespace platform {

// Failure 53 when there is no such file, 481 when the loader does not take it.
PictureRef loadOlePicture(const std::string& fileName);

} // namespace platform
