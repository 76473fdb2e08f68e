#include "md5.h"

#if defined(_WIN32)
#include <windows.h>
#include <wincrypt.h>
#else
#include <nettle/md5.h>
#endif

#include <cstdint>
#include <stdexcept>

#if defined(_WIN32)

// The system's own MD5, through the crypto functions every Windows has: no
// library to carry for one digest.
std::string Md5(std::string_view bytes) {
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    std::string digest(16, '\0');
    DWORD size = static_cast<DWORD>(digest.size());
    const bool done =
        CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT) &&
        CryptCreateHash(provider, CALG_MD5, 0, 0, &hash) &&
        CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), 0) &&
        CryptGetHashParam(hash, HP_HASHVAL, reinterpret_cast<BYTE*>(digest.data()), &size, 0) && size == 16;
    if (hash) CryptDestroyHash(hash);
    if (provider) CryptReleaseContext(provider, 0);
    if (!done) throw std::runtime_error("the system's MD5 is not available");
    return digest;
}

#else

std::string Md5(std::string_view bytes) {
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    std::string digest(MD5_DIGEST_SIZE, '\0');
    md5_digest(&context, digest.size(), reinterpret_cast<std::uint8_t*>(digest.data()));
    return digest;
}

#endif

std::string Md5Hex(std::string_view bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char byte : Md5(bytes)) {
        hex += kDigits[static_cast<unsigned char>(byte) >> 4];
        hex += kDigits[static_cast<unsigned char>(byte) & 0xF];
    }
    return hex;
}
