/*
 * Each handle owns one reference and gives it back through its library's release function, so the
 * object itself lives on while others still hold references.
 */
#pragma once
// Owning handles for the cairo, pango and GLib objects the backend keeps.

#include <cairo.h>
#include <glib-object.h>

#include <memory>

namespace platform {

struct CairoSurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoContextRelease {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
struct CairoRegionRelease {
    void operator()(cairo_region_t* region) const { cairo_region_destroy(region); }
};
// Taking void* lets one deleter serve every GObject type; unique_ptr skips it for null, which
// g_object_unref rejects.
struct GObjectRelease {
    void operator()(void* object) const { g_object_unref(object); }
};

using SurfaceHandle = std::unique_ptr<cairo_surface_t, CairoSurfaceRelease>;
using CairoHandle = std::unique_ptr<cairo_t, CairoContextRelease>;
using RegionHandle = std::unique_ptr<cairo_region_t, CairoRegionRelease>;
// A borrowed pointer needs g_object_ref before it is wrapped, or its owner's reference is dropped.
template <class T> using GObjectHandle = std::unique_ptr<T, GObjectRelease>;

} // namespace platform
