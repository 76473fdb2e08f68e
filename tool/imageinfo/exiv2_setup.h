#pragma once

// Exiv2's process-wide set-up, done once before the library is used: its
// reading of HEIF, AVIF and CR3 files is off until switched on, and its XMP
// parser must be initialised before threads could race to do it, and its
// namespaces registered.
void PrepareExiv2();
