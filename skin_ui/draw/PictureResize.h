#pragma once
// Resizing a picture smoothly, for a display scale the picture was not drawn for: each new
// pixel is the weighted mean of the source pixels around its centre (a tent as wide as one
// source pixel when enlarging, as wide as the pixels it covers when reducing), so enlarged
// edges blend instead of stepping and reduced ones keep every line's share instead of dropping
// rows. Works on premultiplied pixels, where a mean is the right blend of colour and alpha.

#include <cstdint>

#include "skin_ui/draw/ImageDecoder.h"

namespace SkinUI {

// `picture` at `width` × `height` (each at least 1 and within the decoder's limits); the
// picture itself when the size is unchanged, an empty picture when the size is refused.
UIPixelImage ResizePicture(const UIPixelImage& picture, int32_t width, int32_t height);

}  // namespace SkinUI
