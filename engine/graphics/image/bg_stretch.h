#pragma once
// Frame pictures of any size from a picture with fixed corners (nine-slice): the four corners are
// copied unscaled, the four edge bands and the centre are stretched or tiled. The new image is
// made by class id with the source's alpha mode and handed out with one reference.
#include <cstdint>

#include "engine/interfaces/bg.h"

// srcRect null: the whole picture. A band with a source or destination side of 0 or less is left
// out. E_FAIL for a null image or output, or when the new image cannot be made.
HRESULT StretchBgNineSlice(IKBg* image, const KivoRect* srcRect, std::int32_t width, std::int32_t height,
                           std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                           bool stretchEdges, bool stretchCentre, IKBg** out);

// The margins and modes from the picture's "%zoom" layer: its first rectangle is the stretchable
// area inside one cell ("LyrInfo/width" x "LyrInfo/height"); its option "edges;centre" says
// "false" (any case) to tile, anything else or nothing to stretch. Without the layer the whole
// area is stretched. E_FAIL without information.
HRESULT StretchBgByZoomLayer(IKBg* image, const KivoRect* srcRect, std::int32_t width, std::int32_t height,
                             IKBg** out);

// The two modes of a "%zoom" option text (true = stretch). Each word is at most 1023 bytes; an
// empty first word, or one that runs past that, leaves the second empty.
void ParseZoomOption(const char* option, bool* stretchEdges, bool* stretchCentre);
