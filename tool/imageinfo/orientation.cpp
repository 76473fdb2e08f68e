#include "image_header.h"

ImageSize ShownSize(const ImageHeader& header) {
    const bool quarterTurn = header.orientation >= 5 && header.orientation <= 8;
    if (quarterTurn) return ImageSize{header.stored.height, header.stored.width};
    return header.stored;
}
