#pragma once

#include <bitset>
#include <string_view>

// The bytes that lead a double-byte character in a code page; none in a
// single-byte one.
using LeadBytes = std::bitset<256>;

// Those of the system's ANSI code page, which profile files are in; where
// there is no such system, those of code page 932, the host's.
const LeadBytes& SystemLeadBytes();

#if defined(_WIN32)
// False for the files whose bytes the system's profile functions don't read
// as they are: one that starts with a byte-order mark, which they decode as
// Unicode, or one that doesn't come back byte for byte from their decoding in
// the ANSI code page and encoding again (a first byte of a double-byte
// character without a valid second byte, a code the page doesn't assign, a
// character that encodes another way).
bool SystemReadsAsBytes(std::string_view bytes);
#endif
