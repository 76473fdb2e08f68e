#pragma once

#include <istream>

// The orientation (1 to 8) that the EXIF block of a JPEG stream gives, read
// from the segments before the image data; 1 when there is none or the block
// is damaged. For codecs that expose no metadata of a JPEG file.
int JpegExifOrientation(std::istream& jpeg);
