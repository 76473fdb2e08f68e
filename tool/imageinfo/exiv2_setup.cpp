#include "exiv2_setup.h"

#include <exiv2/exiv2.hpp>

void PrepareExiv2() {
    static const bool prepared = [] {
        Exiv2::XmpParser::initialize();
        Exiv2::enableBMFF(true);
        // The property that ties a JPEG's XMP to its extended XMP.
        Exiv2::XmpProperties::registerNs("http://ns.adobe.com/xmp/note/", "xmpNote");
        return true;
    }();
    (void)prepared;
}
