#include <stb/stb_image.h>

#include <climits>
#include <cstring>

#include "readers.h"

ImageHeaderResult ReadWithStb(FileBytes& bytes) {
    int width = 0, height = 0, components = 0;
    if (bytes.Size() > INT_MAX ||
        !stbi_info_from_memory(bytes.Data(), static_cast<int>(bytes.Size()), &width, &height, &components))
        return UnreadableHeader();
    std::int64_t shownHeight = height;
    // A BMP stored top-down gives its height as a negative number, which stb
    // passes on as it is.
    if (bytes.Size() >= 2 && std::memcmp(bytes.Data(), "BM", 2) == 0 && shownHeight < 0) shownHeight = -shownHeight;
    return CheckedHeader(width, shownHeight, 1);
}
