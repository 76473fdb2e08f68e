#pragma once

// The glyphs by which a CompareOp is shown, in code order (code page 932):
// rule descriptions use them, and the editor's operator lists hold them as items.
inline constexpr const char* kOperatorGlyphs[] = {
    "\x81\x83",  // ＜
    "\x81\x85",  // ≦
    "\x81\x81",  // ＝
    "\x81\x86",  // ≧
    "\x81\x84",  // ＞
};

// Type A compares with all five operators, each bound of type B with the first two.
inline constexpr int kTypeAOperatorCount = 5;
inline constexpr int kTypeBOperatorCount = 2;
