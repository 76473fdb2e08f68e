#pragma once

// The version of the module and the tool: acGetVersion's text and the version
// resources of both binaries come from these numbers. Plain macros, as the
// resource compiler reads this file too.

#define QUENLOW_VERSION_MAJOR 1
#define QUENLOW_VERSION_MINOR 0
#define QUENLOW_VERSION_PATCH 0
#define QUENLOW_VERSION_BUILD 1

#define QUENLOW_STRINGIZE_(x) #x
#define QUENLOW_STRINGIZE(x) QUENLOW_STRINGIZE_(x)
#define QUENLOW_VERSION_TEXT                                                                         \
    QUENLOW_STRINGIZE(QUENLOW_VERSION_MAJOR)                                                         \
    "." QUENLOW_STRINGIZE(QUENLOW_VERSION_MINOR) "." QUENLOW_STRINGIZE(QUENLOW_VERSION_PATCH) "." \
        QUENLOW_STRINGIZE(QUENLOW_VERSION_BUILD)
#define QUENLOW_VERSION_NUMBERS QUENLOW_VERSION_MAJOR, QUENLOW_VERSION_MINOR, QUENLOW_VERSION_PATCH, QUENLOW_VERSION_BUILD
