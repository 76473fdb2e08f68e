#include <algorithm>
#include <cstring>
#include <jxl/decode.h>
#include <string_view>
#include <vector>

#include "bmff_box.h"
#include "image_header.h"
#include "readers.h"
#include "tool/platform/files.h"
#include "tool/platform/platform.h"
#include "tool/platform/thread_object.h"

namespace {

// Each thread reads its headers into a chunk of its own.
struct Chunk {
    unsigned char bytes[kFirstRead];
};

bool StartsWith(const unsigned char* data, std::size_t size, const char* prefix, std::size_t offset = 0) {
    const std::size_t length = std::strlen(prefix);
    return size >= offset + length && std::memcmp(data + offset, prefix, length) == 0;
}

bool IsMatroskaStart(const unsigned char* data, std::size_t size) { return StartsWith(data, size, "\x1A\x45\xDF\xA3"); }

bool ForExiv2(const unsigned char* data, std::size_t size) {
    using namespace std::string_view_literals;
    static const std::string_view kSignatures[] = {
        "\xFF\xD8\xFF"sv,                 // JPEG
        "\x89PNG\r\n\x1A\n"sv,            // PNG
        "II*\0"sv, "MM\0*"sv,             // TIFF and the RAW formats built on it
        "IIRO"sv, "IIRS"sv, "MMOR"sv,     // ORF
        "IIU\0"sv,                        // RW2
        "FUJIFILMCCD-RAW"sv,              // RAF
    };
    for (const std::string_view signature : kSignatures)
        if (size >= signature.size() && std::memcmp(data, signature.data(), signature.size()) == 0) return true;
    if (StartsWith(data, size, "RIFF") && StartsWith(data, size, "WEBP", 8)) return true;
    return IsCanonRawStart(data, size);
}

}  // namespace

bool IsVideoStart(const unsigned char* data, std::size_t size) {
    return IsMovieStart(data, size) || IsMatroskaStart(data, size);
}

FileBytes::FileBytes(const unsigned char* data, std::size_t size) : _data(data), _size(size), _complete(true) {}

FileBytes::FileBytes(const unsigned char* data, std::size_t size, bool complete, InputFile& file)
    : _data(data), _size(size), _complete(complete), _file(&file) {}

bool FileBytes::FileSize(std::uint64_t& size) {
    if (_complete) {
        size = _size;
        return true;
    }
    return _file->Size(size);
}

bool FileBytes::ReadAt(std::uint64_t offset, std::size_t length, unsigned char* out) {
    if (length == 0) return offset <= _size || !_complete;
    if (offset <= _size && length <= _size - offset) {
        std::memcpy(out, _data + offset, length);
        return true;
    }
    return !_complete && _file->ReadExactly(offset, length, out);
}

bool FileBytes::Prefix(std::uint64_t end, std::vector<unsigned char>& out) {
    std::uint64_t size = 0;
    if (end > kLargestHeader || !FileSize(size) || end > size) return false;
    out.resize(static_cast<std::size_t>(end));
    return ReadAt(0, out.size(), out.data());
}

const unsigned char* FileBytes::Whole(std::uint64_t& size) {
    if (_complete) {
        size = _size;
        return _data;
    }
    return FileSize(size) ? _file->Map(size) : nullptr;
}

ImageHeaderResult ReadHeaderFromBytes(FileBytes& bytes) {
    const unsigned char* data = bytes.Data();
    const std::size_t size = bytes.Size();
    if (ForExiv2(data, size)) return ReadWithExiv2(bytes);
    if (IsMovieStart(data, size)) return ReadMovie(bytes);
    if (StartsWith(data, size, "ftyp", 4)) {
        // By the brands, not libheif's own check: that takes the major brand
        // alone, and answers no more than "maybe" for the generic mif1 and
        // "unsupported" for sequences, whose primary image libheif reads.
        const std::optional<FileType> type = LeadingFileType(data, size);
        if (type && type->NamesHeifImages()) return ReadWithLibheif(bytes);
        return UnreadableHeader();
    }
    const JxlSignature signature = JxlSignatureCheck(data, size);
    if (signature == JXL_SIG_CODESTREAM || signature == JXL_SIG_CONTAINER) return ReadWithLibjxl(bytes);
    if (size >= 4 && (std::memcmp(data, "II+\0", 4) == 0 || std::memcmp(data, "MM\0+", 4) == 0))
        return ReadBigTiff(bytes);
    if (size >= 2 && data[0] == 'P' && std::memchr("1234567Ff", data[1], 9) != nullptr) return ReadPnm(bytes);
    if (StartsWith(data, size, "BM")) return ReadBmp(bytes);
    if (StartsWith(data, size, "GIF87a") || StartsWith(data, size, "GIF89a")) return ReadGif(bytes);
    if (StartsWith(data, size, "8BPS")) return ReadPsd(bytes);
    if (StartsWith(data, size, "#?RADIANCE\n") || StartsWith(data, size, "#?RGBE\n")) return ReadHdr(bytes);
    if (IsMatroskaStart(data, size)) return ReadMatroska(bytes);
    // TGA has no signature and is tried last.
    return ReadTga(bytes);
}

ImageHeaderResult ReadImageHeader(const std::filesystem::path& path) {
    unsigned char* const chunk = ThreadObject<Chunk>().bytes;
    ImageHeaderResult result;
    InputFile file;
    std::error_code error = file.Open(path);
    const char* doing = "cannot open: ";
    std::int64_t got = 0;
    if (!error) {
        doing = "cannot read: ";
        got = file.ReadSome(0, kFirstRead, chunk, error);
    }
    if (error) {
        // Linux opens a folder and fails to read it; Windows fails to open it.
        result.error = error == std::errc::is_a_directory ? "is a folder" : doing + ErrorText(error);
        return result;
    }
    const std::size_t size = static_cast<std::size_t>(got);
    FileBytes bytes(chunk, size, size < kFirstRead, file);
    return ReadHeaderFromBytes(bytes);
}

ImageHeaderResult ReadImageHeaderInMemory(std::string_view file) {
    FileBytes bytes(reinterpret_cast<const unsigned char*>(file.data()), file.size());
    return ReadHeaderFromBytes(bytes);
}

const std::vector<std::string>& ImageExtensions() {
    static const std::vector<std::string> extensions = {
        ".jpg", ".jpeg", ".jpe", ".jfif", ".png", ".webp", ".tif", ".tiff", ".heic", ".heif", ".hif",
        ".avif", ".jxl", ".dng", ".cr2",  ".cr3", ".nef",  ".arw", ".orf",  ".rw2",  ".pef",  ".raf",
        ".srw",  ".bmp", ".gif", ".tga",  ".psd", ".psb",  ".hdr", ".pnm",  ".pbm",  ".pgm",  ".ppm",
        ".pam",  ".pfm", ".mp4", ".m4v",  ".mov", ".3gp",  ".mkv", ".webm"};
    return extensions;
}

const char* FormatsRead() {
    return "Formats read: JPEG, PNG, WebP, TIFF (also BigTIFF), HEIF/HEIC, AVIF, JPEG XL,\n"
           "camera RAW (DNG, CR2, CR3, NEF, ARW, ORF, RW2, PEF, RAF, SRW), BMP, GIF, TGA,\n"
           "PSD and PSB, Radiance HDR and PNM (PBM, PGM, PPM, plain and raw; PAM; PFM);\n"
           "videos: MP4, MOV, M4V, 3GP, MKV and WebM.\n";
}
