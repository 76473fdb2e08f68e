#pragma once

#include "container.h"

// The keyword blocks of a classic TIFF file (DNG included), both byte orders:
// tags 700 (XMP), 33723 (IPTC-IIM) and 34377 (Photoshop image resources) of
// the first image directory, IFD0.
//
// A write moves nothing: the new values and a new IFD0 go after the file's
// last byte, and of the old bytes only the header's pointer to IFD0 changes,
// so that every strip, tile, directory and makernote keeps its offset. The
// new IFD0 holds the old one's entries in their order and with their bytes;
// a keyword entry that was not there is put before the first entry with a
// higher tag. When the file ends with nothing but IFD0 and its keyword values
// (a file this class wrote before), the write replaces that end rather than
// growing the file again, so writing the same blocks twice gives the same
// bytes.
//
// Blocks come in the order of the file's structure rather than by offset,
// since a write moves IFD0: the header's byte order and magic, then per
// directory (the IFD0 chain, SubIFDs, Exif, GPS and Interop) each entry's 12
// bytes and its out-of-line value, the next-directory pointer, the strips,
// tiles and JPEG thumbnail, then the directories it points to. IFD0's keyword
// entries and their values are left out.
//
// BigTIFF, damaged structures (anything pointing outside the file or into its
// header, loops, strips without their lengths) and files that would grow
// beyond what 32-bit offsets reach throw EmbeddedError.
class TiffContainer : public Container {
public:
    // An IPTC record that another writer stored as LONGs comes with the zero
    // bytes that pad it to whole LONGs.
    KeywordBlocks Read(std::string_view file) const override;
    // TIFF has no extended XMP: blocks holding one are refused.
    std::string Write(std::string_view file, const KeywordBlocks& blocks) const override;
    std::vector<Block> Blocks(std::string_view file) const override;

    // Whether IFD0 holds DNGVersion (tag 50706), as a DNG file's does.
    bool IsDng(std::string_view file) const;
};
