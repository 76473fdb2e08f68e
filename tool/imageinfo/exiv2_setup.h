#pragma once

#include <shared_mutex>
#include <string>

// Exiv2's process-wide set-up, done once before the library is used, by
// whichever thread comes first: its reading of HEIF, AVIF and CR3 files is
// off until switched on, its XMP parser must be initialised and the namespace
// of extended XMP's note registered before threads could race to do it, and
// its log goes to ThreadExiv2Log.
void PrepareExiv2();

// What Exiv2 logged on the calling thread since ClearExiv2Log: the library
// tells of some problems only there. Nothing is printed.
struct Exiv2Log {
    bool any = false;
    std::string last;  // the last message
};
void ClearExiv2Log();
const Exiv2Log& ThreadExiv2Log();

// Exiv2's XMP toolkit is safe to use from several threads only in part:
// encoding a packet walks Exiv2's list of namespaces without a lock and
// registers each again with the toolkit, while decoding one (inside an image's
// readMetadata too) registers a namespace it has not met. So whoever decodes
// or encodes a packet of their own holds this exclusively, and image reads
// hold it shared.
std::shared_mutex& Exiv2XmpMutex();
