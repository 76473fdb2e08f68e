// Identification, evaluation and release entries. No exception crosses an entry.

#include "attribute_result.h"
#include "condition_list.h"
#include "picture_info.h"
#include "quenlow.h"
#include "version.h"

QUENLOW_API const char* QUENLOW_CALL acGetVersion() { return QUENLOW_VERSION_TEXT; }

QUENLOW_API const char* QUENLOW_CALL acGetSummary() {
    // 画像のアスペクト比から属性を生成する。 in code page 932
    return "\x89\xe6\x91\x9c\x82\xcc\x83\x41\x83\x58\x83\x79\x83\x4e\x83\x67\x94\xe4\x82\xa9"
           "\x82\xe7\x91\xae\x90\xab\x82\xf0\x90\xb6\x90\xac\x82\xb7\x82\xe9\x81\x42";
}

// This is the same bit that acGetAC tests, so a picture without it in its state gets no attributes
// whatever its width and height say.
QUENLOW_API std::int32_t QUENLOW_CALL acGetRequireOfPIState() { return kPictureSizeValid; }

// Results own copies of their texts, so a list may be released while results taken from it are
// still being read.
QUENLOW_API void QUENLOW_CALL acReleaseConfig(ConditionList* list) { delete list; }

// "No match" is an ordinary null return rather than an exception: evaluation
// runs once per image and rule sets rarely match everything.
QUENLOW_API AttributeResult* QUENLOW_CALL acGetAC(const PictureInfo* picture, const ConditionList* list) {
    // Building a result allocates; a failure there ends in the catch below and looks to the caller
    // like no match. Both pointers are dereferenced unchecked and must not be null.
    try {
        if (!(picture->state & kPictureSizeValid)) return nullptr;
        // Ownership passes to the caller, who gives it back through acReleaseAC; with no match the
        // pointer is already null.
        return Evaluate(*list, picture->width, picture->height).release();
    } catch (...) {
        return nullptr;
    }
}

// Needs a non-null result, so a caller tests what acGetAC returned first.
QUENLOW_API std::int32_t QUENLOW_CALL acGetAttNum(const AttributeResult* result) {
    return static_cast<std::int32_t>(result->Size());
}

static bool InRange(const AttributeResult* result, std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < result->Size();
}

QUENLOW_API const char* QUENLOW_CALL acGetAttName(const AttributeResult* result, std::int32_t index) {
    if (!InRange(result, index)) return nullptr;
    return result->AttName(static_cast<std::size_t>(index));
}

QUENLOW_API const char* QUENLOW_CALL acGetCatPath(const AttributeResult* result, std::int32_t index) {
    if (!InRange(result, index)) return nullptr;
    const char* path = result->CatPath(static_cast<std::size_t>(index));
    // An empty category is reported as null, whereas acGetAttName returns an empty name as "".
    return *path ? path : nullptr;
}

QUENLOW_API void QUENLOW_CALL acReleaseAC(AttributeResult* result) { delete result; }
