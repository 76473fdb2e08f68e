#pragma once

// The module as the host sees it: loaded by name, every entry resolved by its
// plain export name.

#include <windows.h>

#include <gtest/gtest.h>

#include "plugin/quenlow.h"

class Module {
public:
    Module() : _handle(LoadLibraryA("quenlow.dll")) {}
    ~Module() {
        if (_handle) FreeLibrary(_handle);
    }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    bool Loaded() const { return _handle != nullptr; }

    // Resolves an entry, typed like its declaration: Entry<decltype(&acGetAC)>("acGetAC").
    template <typename Function>
    Function Entry(const char* name) const {
        FARPROC address = GetProcAddress(_handle, name);
        EXPECT_NE(address, nullptr) << name;
        return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
    }

private:
    HMODULE _handle;
};
