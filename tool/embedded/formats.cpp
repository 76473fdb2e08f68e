#include "formats.h"

#include "bytes.h"
#include "heif_container.h"
#include "jpeg_container.h"
#include "jxl_container.h"
#include "png_container.h"
#include "psd_container.h"
#include "tiff_container.h"
#include "webp_container.h"
#include "tool/imageinfo/bmff_box.h"

using namespace std::string_view_literals;

namespace {

const JpegContainer kJpeg;
const PngContainer kPng;
const WebpContainer kWebp;
const TiffContainer kTiff;
const JxlContainer kJxl;
const PsdContainer kPsd;
const HeifContainer kHeif;

// Their places in WrittenFormats.
enum Written { kJpegFormat, kPngFormat, kWebpFormat, kTiffFormat, kDngFormat, kJxlFormat, kPsdFormat, kHeifFormat };

EmbeddedFormat Named(Written written, const char* name) {
    EmbeddedFormat format = WrittenFormats()[written];
    format.name = name;
    return format;
}

bool At(std::string_view head, std::size_t offset, std::string_view text) {
    return head.size() >= offset + text.size() && head.substr(offset, text.size()) == text;
}

// A file built as TIFF: TIFF and DNG by their names, anything else camera raw.
EmbeddedFormat TiffOf(std::string_view head, const std::filesystem::path& file) {
    std::string extension;
    for (const char c : file.extension().string())
        extension += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    // Canon's raw files say so in their header, whatever their name.
    if (At(head, 8, "CR\x02"sv)) return {"camera raw", nullptr};
    if (extension == ".tif" || extension == ".tiff") return WrittenFormats()[kTiffFormat];
    if (extension == ".dng") return WrittenFormats()[kDngFormat];
    return {"camera raw", nullptr};
}

// An ISO media file: HEIF and AVIF by their brands. Canon's CR3 holds a table
// of absolute offsets, its keywords stay in sidecars; no other kind is written.
EmbeddedFormat IsoMediaOf(std::string_view head) {
    const auto* data = reinterpret_cast<const unsigned char*>(head.data());
    if (IsCanonRawStart(data, head.size())) return {"camera raw", nullptr};
    const std::optional<FileType> type = LeadingFileType(data, head.size());
    if (type && type->NamesHeifImages()) return Named(kHeifFormat, type->NamesAvif() ? "AVIF" : "HEIF");
    return {"ISO media file", nullptr};
}

}  // namespace

const std::vector<EmbeddedFormat>& WrittenFormats() {
    static const std::vector<EmbeddedFormat> formats = {
        {"JPEG", &kJpeg, IptcPlace::Photoshop, JpegContainer::kXmpLimit},
        {"PNG", &kPng},
        {"WebP", &kWebp},
        {"TIFF", &kTiff, IptcPlace::Separate, 0, false},
        {"DNG", &kTiff, IptcPlace::Separate, 0, true},
        {"JPEG XL", &kJxl},
        {"PSD", &kPsd, IptcPlace::Photoshop},
        {"HEIF", &kHeif},
    };
    return formats;
}

EmbeddedFormat FormatOf(std::string_view head, const std::filesystem::path& file) {
    if (StartsWith(head, "\xFF\xD8\xFF"sv)) return WrittenFormats()[kJpegFormat];
    if (StartsWith(head, "\x89PNG\r\n\x1A\n"sv)) return WrittenFormats()[kPngFormat];
    if (StartsWith(head, "RIFF"sv) && At(head, 8, "WEBP"sv)) return WrittenFormats()[kWebpFormat];
    if (StartsWith(head, "II*\0"sv) || StartsWith(head, "MM\0*"sv)) return TiffOf(head, file);
    // Videos, whose keywords go into sidecars, before the ISO media files that are written.
    if (IsVideoStart(reinterpret_cast<const unsigned char*>(head.data()), head.size())) return {"video", nullptr};
    if (At(head, 4, "ftyp"sv)) return IsoMediaOf(head);
    // The rest by name only, for the user.
    if (StartsWith(head, "II+\0"sv) || StartsWith(head, "MM\0+"sv)) return {"BigTIFF", nullptr};
    if (StartsWith(head, "IIRO"sv) || StartsWith(head, "IIRS"sv) || StartsWith(head, "MMOR"sv) ||
        StartsWith(head, "IIU\0"sv) || StartsWith(head, "FUJIFILMCCD-RAW"sv))
        return {"camera raw", nullptr};
    if (StartsWith(head, "\xFF\x0A"sv) || StartsWith(head, "\0\0\0\x0CJXL "sv)) return WrittenFormats()[kJxlFormat];
    if (StartsWith(head, "GIF8"sv)) return {"GIF", nullptr};
    if (StartsWith(head, "BM"sv)) return {"BMP", nullptr};
    if (StartsWith(head, "8BPS"sv)) return Named(kPsdFormat, At(head, 4, "\0\2"sv) ? "PSB" : "PSD");
    if (head.size() >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6') return {"PNM", nullptr};
    if (StartsWith(head, "#?RADIANCE"sv) || StartsWith(head, "#?RGBE"sv)) return {"HDR", nullptr};
    return {"this format", nullptr};
}

EmbeddedFormat ConfirmFormat(const EmbeddedFormat& format, std::string_view file) {
    if (!format.dng || kTiff.IsDng(file) == *format.dng) return format;
    return {*format.dng ? "TIFF named as DNG" : "DNG named as TIFF", nullptr};
}
