#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "sidecar_options.h"

std::filesystem::path SidecarPath(const std::filesystem::path& image, SidecarName form);

struct SidecarContents {
    std::string text;
    mode_t mode = 0;  // permission bits, kept when the file is replaced
};

// The sidecar's text, or nothing when there is no such file. Throws
// SidecarError when it exists but cannot be read.
std::optional<SidecarContents> ReadSidecar(const std::filesystem::path& file);

// Writes the text to a new file in the same folder, flushes it to the disk
// and renames it over the sidecar, so that a crash or a full disk leaves the
// old sidecar whole. A new sidecar gets the permissions the umask allows.
// Throws SidecarError, leaving no temporary file behind.
void WriteSidecar(const std::filesystem::path& file, const std::string& text, std::optional<mode_t> mode);
