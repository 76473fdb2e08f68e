#pragma once

#include <cstdint>

#include "cstring.h"

class CProfileFile;

// Operator codes of _cmbA (0 to 4) and of _cmbB1/_cmbB2 (0 and 1). Fields hold
// plain integers: a profile file may carry any value, and the editor stores -1
// for a list without a selection.
enum CompareOp : std::int32_t {
    kLess = 0,
    kLessEqual = 1,
    kEqual = 2,
    kGreaterEqual = 3,
    kGreater = 4,
};

// One rule. Every field bears the name of its profile key.
struct Condition {
    bool _bEnable = true;
    CString _attName;
    CString _catName;
    std::int32_t _type = 0;  // 0: type A (one ratio); anything else: type B (range)
    std::int32_t _aw = 4;
    std::int32_t _ah = 3;
    std::int32_t _bw1 = 4;
    std::int32_t _bh1 = 3;
    std::int32_t _bw2 = 4;
    std::int32_t _bh2 = 3;
    std::int32_t _cmbA = kEqual;
    std::int32_t _cmbB1 = kLessEqual;
    std::int32_t _cmbB2 = kLessEqual;
    double _hint = 0.01;

    bool Matches(std::int32_t width, std::int32_t height) const;
    CString GetDescription() const;
    void Load(const CProfileFile& file, const char* section);
    void Save(const CProfileFile& file, const char* section) const;
};
