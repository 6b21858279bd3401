// The librsvg and cairo functions the SVG renderer calls, forwarded to librsvg
// opened on first use (cairo comes with it; see LazyLibrary.h). GLib's two are
// looked up in SpriteRaster.cpp instead: GLib is loaded with the text library.
#include <librsvg/rsvg.h>

#include "backends/lazy/LazyLibrary.h"

// Forwards both librsvg's and cairo's functions through the one librsvg handle, because dlsym also
// searches what that library depends on. A drawing runs from a handle made of SVG bytes, through a
// cairo surface and a context on it, to rsvg_handle_render_document. A surface is flushed before
// its pixels are read directly and marked dirty after they are changed, or cairo may work from
// stale content. Rows are stepped by the surface's stride, which may exceed the width in bytes.
// Creation returns an error object instead of null, so cairo_surface_status tells whether it
// worked.
CARROM_LAZY_CALL(Svg, RsvgHandle*, rsvg_handle_new_from_data,
                 (const guint8* data, gsize length, GError** error), (data, length, error))
CARROM_LAZY_CALL(Svg, gboolean, rsvg_handle_get_intrinsic_size_in_pixels,
                 (RsvgHandle * handle, gdouble* width, gdouble* height), (handle, width, height))
CARROM_LAZY_CALL(Svg, void, rsvg_handle_get_intrinsic_dimensions,
                 (RsvgHandle * handle, gboolean* hasWidth, RsvgLength* width, gboolean* hasHeight,
                  RsvgLength* height, gboolean* hasViewBox, RsvgRectangle* viewBox),
                 (handle, hasWidth, width, hasHeight, height, hasViewBox, viewBox))
CARROM_LAZY_CALL(Svg, gboolean, rsvg_handle_render_document,
                 (RsvgHandle * handle, cairo_t* cr, const RsvgRectangle* viewport, GError** error),
                 (handle, cr, viewport, error))

CARROM_LAZY_CALL(Svg, cairo_t*, cairo_create, (cairo_surface_t * target), (target))
CARROM_LAZY_CALL(Svg, void, cairo_destroy, (cairo_t * cr), (cr))
CARROM_LAZY_CALL(Svg, cairo_pattern_t*, cairo_get_source, (cairo_t * cr), (cr))
CARROM_LAZY_CALL(Svg, void, cairo_scale, (cairo_t * cr, double sx, double sy), (cr, sx, sy))
CARROM_LAZY_CALL(Svg, void, cairo_paint, (cairo_t * cr), (cr))
CARROM_LAZY_CALL(Svg, void, cairo_set_source_surface,
                 (cairo_t * cr, cairo_surface_t* surface, double x, double y), (cr, surface, x, y))
CARROM_LAZY_CALL(Svg, void, cairo_pattern_set_filter, (cairo_pattern_t * pattern, cairo_filter_t filter),
                 (pattern, filter))
CARROM_LAZY_CALL(Svg, cairo_surface_t*, cairo_image_surface_create,
                 (cairo_format_t format, int width, int height), (format, width, height))
CARROM_LAZY_CALL(Svg, cairo_surface_t*, cairo_image_surface_create_for_data,
                 (unsigned char* data, cairo_format_t format, int width, int height, int stride),
                 (data, format, width, height, stride))
CARROM_LAZY_CALL(Svg, void, cairo_set_operator, (cairo_t * cr, cairo_operator_t op), (cr, op))
CARROM_LAZY_CALL(Svg, unsigned char*, cairo_image_surface_get_data, (cairo_surface_t * surface), (surface))
CARROM_LAZY_CALL(Svg, int, cairo_image_surface_get_width, (cairo_surface_t * surface), (surface))
CARROM_LAZY_CALL(Svg, int, cairo_image_surface_get_height, (cairo_surface_t * surface), (surface))
CARROM_LAZY_CALL(Svg, int, cairo_image_surface_get_stride, (cairo_surface_t * surface), (surface))
CARROM_LAZY_CALL(Svg, void, cairo_surface_destroy, (cairo_surface_t * surface), (surface))
CARROM_LAZY_CALL(Svg, void, cairo_surface_flush, (cairo_surface_t * surface), (surface))
CARROM_LAZY_CALL(Svg, void, cairo_surface_mark_dirty, (cairo_surface_t * surface), (surface))
CARROM_LAZY_CALL(Svg, cairo_status_t, cairo_surface_status, (cairo_surface_t * surface), (surface))
CARROM_LAZY_CALL(Svg, void, cairo_rectangle, (cairo_t * cr, double x, double y, double width, double height),
                 (cr, x, y, width, height))
CARROM_LAZY_CALL(Svg, void, cairo_clip, (cairo_t * cr), (cr))
