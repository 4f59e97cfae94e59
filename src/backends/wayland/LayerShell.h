#pragma once
// The generated layer-shell client code, whose C declarations name a parameter `namespace`. What
// it includes comes first, so that the rename reaches only its own lines.

#include <stdint.h>
#include <wayland-client.h>

#define namespace layer_namespace
#include "wlr-layer-shell-client-protocol.h"
#undef namespace
