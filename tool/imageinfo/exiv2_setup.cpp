#include "exiv2_setup.h"

#include <exiv2/exiv2.hpp>

#include <mutex>

#include "tool/platform/thread_object.h"

namespace {

void KeepMessage(int, const char* message) {
    Exiv2Log& log = ThreadObject<Exiv2Log>();
    log.any = true;
    log.last = message;
}

// Serialises the toolkit's namespace registrations that Exiv2 makes.
void LockRegistrations(void* mutex, bool lock) {
    if (lock)
        static_cast<std::mutex*>(mutex)->lock();
    else
        static_cast<std::mutex*>(mutex)->unlock();
}

}  // namespace

void PrepareExiv2() {
    static const bool prepared = [] {
        static std::mutex registrations;
        Exiv2::XmpParser::initialize(LockRegistrations, &registrations);
        Exiv2::enableBMFF(true);
        Exiv2::LogMsg::setHandler(KeepMessage);
        // The property that ties a JPEG's XMP to its extended XMP.
        Exiv2::XmpProperties::registerNs("http://ns.adobe.com/xmp/note/", "xmpNote");
        return true;
    }();
    (void)prepared;
}

void ClearExiv2Log() {
    Exiv2Log& log = ThreadObject<Exiv2Log>();
    log.any = false;
    log.last.clear();
}

const Exiv2Log& ThreadExiv2Log() { return ThreadObject<Exiv2Log>(); }

std::shared_mutex& Exiv2XmpMutex() {
    static std::shared_mutex mutex;
    return mutex;
}
