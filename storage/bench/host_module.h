/*
 * Loads the module and resolves its three rule-set entries in the constructor, so callers can use
 * the pointers of a finished object without checking them. A missing module or entry ends the
 * process with exit code 2 and a message on stderr.
 */
#pragma once

// The module's rule-set entries reached as the host reaches them: the module
// loaded by name, the entries looked up by their plain export names.

#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "plugin/quenlow.h"

class HostModule {
public:
    HostModule() {
#if defined(_WIN32)
        _handle = LoadLibraryA("quenlow.dll");
#else
        // RTLD_NOW binds the module's undefined functions at once, so an unresolved one fails here
        // and not in the middle of a measurement.
        _handle = dlopen("libquenlow.so", RTLD_NOW);
#endif
        if (!_handle) Fail("the module");
        loadConfig = Entry<decltype(&acLoadConfig)>("acLoadConfig");
        saveConfig = Entry<decltype(&acSaveConfig)>("acSaveConfig");
        releaseConfig = Entry<decltype(&acReleaseConfig)>("acReleaseConfig");
    }

    decltype(&acLoadConfig) loadConfig;
    decltype(&acSaveConfig) saveConfig;
    decltype(&acReleaseConfig) releaseConfig;

private:
    // Never returning lets the constructor and Entry go on without an error path.
    [[noreturn]] static void Fail(const char* what) {
        std::fprintf(stderr, "cannot load %s\n", what);
        std::exit(2);
    }

    template <typename Function>
    Function Entry(const char* name) const {
#if defined(_WIN32)
        void* address = reinterpret_cast<void*>(GetProcAddress(_handle, name));
#else
        void* address = dlsym(_handle, name);
#endif
        if (!address) Fail(name);
        return reinterpret_cast<Function>(address);
    }

#if defined(_WIN32)
    HMODULE _handle;
#else
    void* _handle;
#endif
};
