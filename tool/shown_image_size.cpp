// Windows: image sizes come from the imaging component, as the image is shown.

#include "image_size.h"

#include "imageinfo/image_header.h"

ImageSizeResult ReadImageSize(const std::filesystem::path& file) {
    const ImageHeaderResult read = ReadImageHeader(file);
    ImageSizeResult result;
    if (read.header)
        result.size = ShownSize(*read.header);
    else
        result.error = read.error;
    return result;
}
