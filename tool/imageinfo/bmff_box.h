#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The boxes of an ISO base media file, the container of HEIF, AVIF, MP4,
// QuickTime and CR3: box headers and the boxes that fill a range. Both the
// image readers (a few bytes at each box, seeking over the rest) and the
// keyword writers (the whole file in memory) walk files with these.

// The most bytes a box header takes: a 64-bit size and a uuid's user type.
constexpr std::size_t kLargestBoxHeader = 32;

struct BoxHeader {
    std::uint64_t start = 0;  // where the header begins
    std::uint64_t size = 0;   // the whole box, header included
    std::uint32_t headerSize = 0;
    std::string type;      // four characters
    std::string userType;  // a uuid box's 16 bytes, else empty
    bool largeSize = false;  // the size is stored in 64 bits
    bool toEnd = false;      // stored size 0: the box runs to the end of what holds it

    std::uint64_t ContentStart() const { return start + headerSize; }
    std::uint64_t End() const { return start + size; }
};

// The header of the box at start, which lies room bytes before the end of
// what holds it (the file, for a top-level box). data holds the bytes from
// start on: available of them, kLargestBoxHeader or as many as room allows.
// Nothing when they are too few or the box does not fit in room.
std::optional<BoxHeader> ParseBoxHeader(const unsigned char* data, std::size_t available, std::uint64_t start,
                                        std::uint64_t room);

// The boxes that fill bytes [from, to) of a file held in memory, in order:
// nothing unless each box header reads and the last box ends at to. A movie
// list may end in fewer than 8 bytes that are no box (QuickTime ends some
// lists with a 32-bit zero), as the movie reader takes them.
std::optional<std::vector<BoxHeader>> ChildBoxes(std::string_view file, std::uint64_t from, std::uint64_t to,
                                                 bool movieList = false);

// The header of a box of the type (no uuid) around size bytes of content: in
// the form of the box old where one is given (a 32-bit or a 64-bit size, or
// none for a box that runs to the end of what holds it), else with a 32-bit
// size where that holds it and a 64-bit one where not. Nothing where old's
// 32-bit size cannot hold it.
std::optional<std::string> BoxHeaderBytes(std::string_view type, std::uint64_t size, const BoxHeader* old = nullptr);

// A full box's version and flags, which lead its content.
struct FullBoxHeader {
    unsigned version = 0;
    std::uint32_t flags = 0;
};
std::optional<FullBoxHeader> ParseFullBoxHeader(const unsigned char* data, std::size_t available);

// An ftyp box's content: the major brand and the compatible ones.
struct FileType {
    std::string major;
    std::uint32_t minorVersion = 0;
    std::vector<std::string> compatible;

    // The brand is the major one or among the compatible.
    bool Has(std::string_view brand) const;
    // The brands say the file holds HEIF image items: still images or image
    // sequences, of any coding (mif1, mif2, msf1, MIAF's miaf), HEVC (heic,
    // heix, heim, heis and the sequences' hevc, hevx, hevm, hevs) or AV1
    // (avif, avis, avio: NamesAvif).
    bool NamesHeifImages() const;
    bool NamesAvif() const;
};
std::optional<FileType> ParseFileType(const unsigned char* data, std::size_t size);

// Whether a file whose first size bytes are given is a movie of this family
// (MP4, QuickTime, M4V, 3GP) rather than an image: its ftyp names none of the
// brands of HEIF images and image sequences (HEIC, AVIF and the rest) nor
// CR3's; or it is a QuickTime movie of old, without ftyp, whose first box is
// one of QuickTime's own. Brands beyond the given bytes are not looked at.
bool IsMovieStart(const unsigned char* data, std::size_t size);

// Whether a file whose first size bytes are given is Canon's CR3: an ftyp box
// whose major brand is crx. It is read for its Exif and written nowhere, not
// as an image of HEIF's.
bool IsCanonRawStart(const unsigned char* data, std::size_t size);

// The ftyp box that a file starts with, read from its first size bytes:
// nothing when the file starts otherwise or the box does not fit in them.
std::optional<FileType> LeadingFileType(const unsigned char* data, std::size_t size);
