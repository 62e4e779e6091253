// The sliders' parts as the panel paints them over the trackbar: anti-aliased thumb and channel pictures,
// and where the tick marks go. Plain arithmetic on pixels, so the look is tested without a window.
#pragma once

#include <vector>

#include "panel/picture_scale.h"
#include "panel/visual_style.h"

namespace kiv::panel {

enum class ThumbState { Normal, Hot, Pressed, Disabled };

// The fill colour of the thumb in a state.
Colour thumbColour(const VisualStyle& style, ThumbState state);

// The thumb of a slider whose ticks are on its top side: a pentagon whose point touches the top edge of size,
// filled with a soft vertical shading of fill and outlined with edge, one design pixel wide at dpi.
PixelImage drawSliderThumb(PixelSize size, Colour fill, Colour edge, unsigned dpi);

// The channel: a groove with round ends, filled with fill and outlined with edge.
PixelImage drawSliderChannel(PixelSize size, Colour fill, Colour edge, unsigned dpi);

// The x of the tick of each position, as the thumb's centre stands at that position: the thumb of width
// thumbWidth runs along the channel from channelLeft to channelRight (right edge exclusive).
int sliderTickX(int channelLeft, int channelRight, int thumbWidth, int rangeMin, int rangeMax, int position);

}  // namespace kiv::panel
