#pragma once

#include <filesystem>

#include "sidecar_options.h"

// The sidecar of an image in the form asked for. Sidecars are read and
// replaced with ReadWholeFile and ReplaceWholeFile (tool/platform/files.h).
std::filesystem::path SidecarPath(const std::filesystem::path& image, SidecarName form);
