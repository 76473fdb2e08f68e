/*
 * Declares the C interface through which a host evaluates images against a rule set and reads the
 * attributes found. The list passed to acGetAC stays the caller's, while the result it returns is
 * read by index and then given back to acReleaseAC. Both are opaque here, so a host handles them
 * only as pointers.
 */
#pragma once

// The module's twelve exported entries, as the host calls them: plain C names
// with the Windows standard calling convention.

#include <cstdint>

#if defined(_WIN32)
#define QUENLOW_CALL __stdcall
#define QUENLOW_EXPORT
#else
#define QUENLOW_CALL
// Keeps the entries visible even when the library is built with hidden symbols by default.
#define QUENLOW_EXPORT __attribute__((visibility("default")))
#endif

#define QUENLOW_API extern "C" QUENLOW_EXPORT

struct PictureInfo;
struct AttributeResult;
class ConditionList;

QUENLOW_API const char* QUENLOW_CALL acGetVersion();
QUENLOW_API const char* QUENLOW_CALL acGetSummary();
QUENLOW_API std::int32_t QUENLOW_CALL acGetRequireOfPIState();

QUENLOW_API ConditionList* QUENLOW_CALL acLoadConfig(const char* profilePath);
QUENLOW_API void QUENLOW_CALL acSaveConfig(ConditionList* list, const char* profilePath);
QUENLOW_API void QUENLOW_CALL acReleaseConfig(ConditionList* list);
#if defined(_WIN32)
QUENLOW_API void QUENLOW_CALL acConfigDlg(ConditionList* list, struct HWND__* parent);
#endif

QUENLOW_API AttributeResult* QUENLOW_CALL acGetAC(const PictureInfo* picture, const ConditionList* list);
QUENLOW_API std::int32_t QUENLOW_CALL acGetAttNum(const AttributeResult* result);
QUENLOW_API const char* QUENLOW_CALL acGetAttName(const AttributeResult* result, std::int32_t index);
QUENLOW_API const char* QUENLOW_CALL acGetCatPath(const AttributeResult* result, std::int32_t index);
QUENLOW_API void QUENLOW_CALL acReleaseAC(AttributeResult* result);
