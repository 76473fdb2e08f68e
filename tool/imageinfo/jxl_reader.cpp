#include <jxl/decode_cxx.h>

#include <vector>

#include "readers.h"
#include "tool/platform/thread_object.h"

namespace {

enum class Outcome { Read, NeedMore, Failed };

struct Decoder {
    JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
};

Outcome BasicInfo(const unsigned char* data, std::size_t size, bool whole, JxlBasicInfo& info) {
    // Making a decoder costs several times what reading a header does; one per
    // thread is reset for each file instead.
    const JxlDecoderPtr& decoder = ThreadObject<Decoder>().decoder;
    if (!decoder) return Outcome::Failed;
    JxlDecoderReset(decoder.get());
    // Unless told to keep it, libjxl gives the size as shown and orientation 1.
    if (JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO) != JXL_DEC_SUCCESS ||
        JxlDecoderSetKeepOrientation(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder.get(), data, size) != JXL_DEC_SUCCESS)
        return Outcome::Failed;
    // The input is not closed even when it is the whole file: libjxl then
    // prints to stderr about a cut file, which is our error to tell.
    switch (JxlDecoderProcessInput(decoder.get())) {
        case JXL_DEC_BASIC_INFO:
            return JxlDecoderGetBasicInfo(decoder.get(), &info) == JXL_DEC_SUCCESS ? Outcome::Read : Outcome::Failed;
        case JXL_DEC_NEED_MORE_INPUT:
            return whole ? Outcome::Failed : Outcome::NeedMore;
        default:
            return Outcome::Failed;
    }
}

}  // namespace

ImageHeaderResult ReadWithLibjxl(FileBytes& bytes) {
    JxlBasicInfo info{};
    Outcome outcome = BasicInfo(bytes.Data(), bytes.Size(), bytes.Complete(), info);
    if (outcome == Outcome::NeedMore) {
        // The codestream starts after large boxes of the container.
        std::uint64_t size = 0;
        std::vector<unsigned char> whole;
        if (!bytes.FileSize(size) || !bytes.Prefix(size, whole)) return UnreadableHeader();
        outcome = BasicInfo(whole.data(), whole.size(), true, info);
    }
    if (outcome != Outcome::Read) return UnreadableHeader();
    // The sizes are the coded ones, before the orientation (EXIF's codes) is applied.
    return CheckedHeader(info.xsize, info.ysize, static_cast<int>(info.orientation));
}
