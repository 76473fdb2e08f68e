// The image header through the Windows Imaging Component: the tool reads what
// the user's Windows reads, with whatever codecs are installed on the machine.

#include "image_header.h"

#include <windows.h>
#include <wincodec.h>
#include <wincodecsdk.h>
#include <wrl/client.h>

#include <stb/stb_image.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <system_error>

#include "exif_orientation.h"
#include "header_checks.h"
#include "tool/platform/platform.h"

using Microsoft::WRL::ComPtr;

namespace {

// COM and the imaging factory of one thread, set up on its first use: each
// thread that reads images has an apartment of its own. Kept until the
// process ends: MinGW frees a thread's storage before the destructors of its
// thread_local objects run, so there is none to run.
class ImagingFactory {
public:
    ImagingFactory() {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        status_ = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory_));
    }
    ImagingFactory(const ImagingFactory&) = delete;
    ImagingFactory& operator=(const ImagingFactory&) = delete;

    IWICImagingFactory* Get() const { return factory_.Get(); }
    HRESULT Status() const { return status_; }

private:
    ComPtr<IWICImagingFactory> factory_;
    HRESULT status_ = E_FAIL;
};

std::string Hex(HRESULT status) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(status));
    return text;
}

std::string ReasonFor(HRESULT status, const std::filesystem::path& file) {
    switch (status) {
        case WINCODEC_ERR_COMPONENTNOTFOUND:
        case WINCODEC_ERR_UNKNOWNIMAGEFORMAT:
            return "no installed codec reads it (not an image, a format without a codec here, or a damaged header)";
        case WINCODEC_ERR_BADHEADER:
        case WINCODEC_ERR_BADIMAGE:
        case WINCODEC_ERR_BADSTREAMDATA:
        case WINCODEC_ERR_STREAMREAD:
        case WINCODEC_ERR_FRAMEMISSING:
        case E_FAIL:  // what some codecs answer for a file cut short
            return "the codec cannot read its header: cut short or damaged";
        default:
            break;
    }
    std::error_code ignored;
    if (std::filesystem::is_directory(file, ignored)) return "is a folder";
    if (HRESULT_FACILITY(status) == FACILITY_WIN32)
        return "cannot open: " + ErrorText(std::error_code(HRESULT_CODE(status), std::system_category()));
    return "the imaging component cannot read it (error " + Hex(status) + ")";
}

// Where the EXIF orientation lives in each container; the photo property
// covers the containers whose codec maps it (HEIF, WebP, camera RAW).
const wchar_t* OrientationQuery(const GUID& container) {
    if (container == GUID_ContainerFormatJpeg) return L"/app1/ifd/{ushort=274}";
    if (container == GUID_ContainerFormatTiff) return L"/ifd/{ushort=274}";
    return L"System.Photo.Orientation";
}

// Some JPEG codecs (wine's) expose none of the file's metadata blocks; then the
// EXIF block is read from the file itself.
bool ExposesMetadata(IWICBitmapFrameDecode& frame) {
    ComPtr<IWICMetadataBlockReader> blocks;
    UINT count = 0;
    return SUCCEEDED(frame.QueryInterface(IID_PPV_ARGS(&blocks))) && SUCCEEDED(blocks->GetCount(&count)) && count > 0;
}

// The orientation the frame's metadata gives, 1 when there is none or it is
// not one of the eight codes.
int ReadOrientation(const std::filesystem::path& file, IWICBitmapDecoder& decoder, IWICBitmapFrameDecode& frame) {
    GUID container{};
    if (FAILED(decoder.GetContainerFormat(&container))) return 1;
    if (container == GUID_ContainerFormatJpeg && !ExposesMetadata(frame)) {
        std::ifstream jpeg(file, std::ios::binary);
        return JpegExifOrientation(jpeg);
    }
    ComPtr<IWICMetadataQueryReader> metadata;
    if (FAILED(frame.GetMetadataQueryReader(&metadata))) return 1;
    PROPVARIANT value;
    PropVariantInit(&value);
    int orientation = 1;
    if (SUCCEEDED(metadata->GetMetadataByName(OrientationQuery(container), &value)) && value.vt == VT_UI2 &&
        value.uiVal >= 1 && value.uiVal <= 8)
        orientation = value.uiVal;
    PropVariantClear(&value);
    return orientation;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Windows has no codecs for TGA, PSD, HDR and PNM; stb reads their headers.
std::optional<ImageHeaderResult> ReadWithStb(const std::filesystem::path& file) {
    std::unique_ptr<std::FILE, FileCloser> stream(_wfopen(file.c_str(), L"rb"));
    int width = 0, height = 0, components = 0;
    if (!stream || !stbi_info_from_file(stream.get(), &width, &height, &components)) return std::nullopt;
    // A BMP stored top-down gives a negative height; it is shown upright all the same.
    return CheckedHeader(width, std::llabs(height), 1);
}

}  // namespace

ImageHeaderResult ReadImageHeader(const std::filesystem::path& file) {
    thread_local const ImagingFactory* const factory = new ImagingFactory();
    ImageHeaderResult result;
    if (!factory->Get()) {
        result.error = "the Windows Imaging Component is not available (error " + Hex(factory->Status()) + ")";
        return result;
    }
    ComPtr<IWICBitmapDecoder> decoder;
    HRESULT status = factory->Get()->CreateDecoderFromFilename(file.c_str(), nullptr, GENERIC_READ,
                                                              WICDecodeMetadataCacheOnDemand, &decoder);
    ComPtr<IWICBitmapFrameDecode> frame;
    if (SUCCEEDED(status)) status = decoder->GetFrame(0, &frame);
    UINT width = 0, height = 0;
    if (SUCCEEDED(status)) status = frame->GetSize(&width, &height);
    if (FAILED(status)) {
        if (status == WINCODEC_ERR_COMPONENTNOTFOUND)
            if (std::optional<ImageHeaderResult> read = ReadWithStb(file)) return *read;
        result.error = ReasonFor(status, file);
        return result;
    }
    return CheckedHeader(width, height, ReadOrientation(file, *decoder.Get(), *frame.Get()));
}

const std::vector<std::string>& ImageExtensions() {
    static const std::vector<std::string> extensions = {
        ".jpg", ".jpeg", ".jpe", ".jfif", ".png", ".gif", ".bmp", ".tif", ".tiff", ".ico", ".webp",
        ".heic", ".heif", ".hif", ".avif", ".jxl", ".dng", ".cr2", ".cr3", ".nef", ".arw", ".orf",
        ".rw2", ".pef", ".raf", ".srw", ".tga", ".psd", ".hdr", ".pnm", ".pbm", ".pgm", ".ppm"};
    return extensions;
}

const char* FormatsRead() {
    return "Formats read: those of the codecs installed in Windows (the Windows Imaging\n"
           "Component): JPEG, PNG, GIF, BMP, TIFF and ICO, and HEIF, AVIF, WebP, JPEG XL\n"
           "and camera RAW where their codecs are installed; TGA, PSD, HDR and binary PNM\n"
           "are read without a codec.\n";
}
