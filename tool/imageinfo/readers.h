#pragma once

#include "file_bytes.h"
#include "header_checks.h"

// The readers behind ReadImageHeader, one per library or format family. Each
// is handed the bytes of a file whose signature it owns and answers with a
// header or an error.

// JPEG, PNG, WebP, TIFF and the camera RAW formats, with their EXIF orientation.
ImageHeaderResult ReadWithExiv2(FileBytes& bytes);
// HEIF, HEIC and AVIF.
ImageHeaderResult ReadWithLibheif(FileBytes& bytes);
// JPEG XL, bare codestream or in its container.
ImageHeaderResult ReadWithLibjxl(FileBytes& bytes);
// BMP, GIF, PSD, HDR and TGA.
ImageHeaderResult ReadWithStb(FileBytes& bytes);
// PBM, PGM and PPM, plain (ASCII) and raw.
ImageHeaderResult ReadPnm(FileBytes& bytes);

// Everything a file's content is tried as, by its signature.
ImageHeaderResult ReadHeaderFromBytes(FileBytes& bytes);
