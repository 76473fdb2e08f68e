#pragma once

#include <string>
#include <string_view>

// The MD5 digest of the bytes: 16 bytes, as the Photoshop IPTC digest holds it.
std::string Md5(std::string_view bytes);

// The same as 32 upper-case hex digits, as extended XMP names its packet.
std::string Md5Hex(std::string_view bytes);
