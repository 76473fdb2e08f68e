#pragma once

#include "file_bytes.h"
#include "header_checks.h"

// The readers behind ReadImageHeader, one per library or format family. Each
// is handed the bytes of a file whose signature it owns and answers with a
// header or an error.

// JPEG, PNG, WebP, TIFF and the camera RAW formats, with their EXIF orientation.
ImageHeaderResult ReadWithExiv2(FileBytes& bytes);
// BigTIFF, which Exiv2 does not read.
ImageHeaderResult ReadBigTiff(FileBytes& bytes);
// HEIF, HEIC and AVIF.
ImageHeaderResult ReadWithLibheif(FileBytes& bytes);
// JPEG XL, bare codestream or in its container.
ImageHeaderResult ReadWithLibjxl(FileBytes& bytes);
// The formats whose header is read by our own code, one reader each: a
// library's reader takes only some of their variants.
ImageHeaderResult ReadBmp(FileBytes& bytes);
ImageHeaderResult ReadGif(FileBytes& bytes);
// Radiance RGBE, with the orientation its resolution line gives.
ImageHeaderResult ReadHdr(FileBytes& bytes);
// PBM, PGM and PPM, plain (ASCII) and raw; PAM; PFM.
ImageHeaderResult ReadPnm(FileBytes& bytes);
// PSD and PSB.
ImageHeaderResult ReadPsd(FileBytes& bytes);
ImageHeaderResult ReadTga(FileBytes& bytes);
// Videos: MP4, QuickTime, M4V and 3GP (the boxes of ISO base media files),
// Matroska and WebM; the size their players show, from our own readers of
// the few boxes and elements that give it.
ImageHeaderResult ReadMovie(FileBytes& bytes);
ImageHeaderResult ReadMatroska(FileBytes& bytes);

// Everything a file's content is tried as, by its signature.
ImageHeaderResult ReadHeaderFromBytes(FileBytes& bytes);
