#pragma once

// The characters the profile functions trim around section names, key names
// and values: tab to carriage return, the DOS end-of-file mark 0x1A and space.
inline bool IsProfileBlank(unsigned char c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == 0x20; }
