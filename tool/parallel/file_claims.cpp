#include "file_claims.h"

#include <utility>

FileClaims::Claim::Claim(Claim&& other) noexcept
    : _claims(std::exchange(other._claims, nullptr)), _key(std::move(other._key)) {}

FileClaims::Claim& FileClaims::Claim::operator=(Claim&& other) noexcept {
    if (this != &other) {
        Release();
        _claims = std::exchange(other._claims, nullptr);
        _key = std::move(other._key);
    }
    return *this;
}

FileClaims::Claim::~Claim() { Release(); }

void FileClaims::Claim::Release() {
    if (!_claims) return;
    {
        const std::lock_guard<std::mutex> lock(_claims->_mutex);
        _claims->_held.erase(_key);
    }
    _claims->_released.notify_all();
    _claims = nullptr;
}

FileClaims::Claim FileClaims::TryClaim(const std::string& key) {
    const std::lock_guard<std::mutex> lock(_mutex);
    if (!_held.insert(key).second) return Claim();
    return Claim(*this, key);
}

FileClaims::Claim FileClaims::Wait(const std::string& key) {
    std::unique_lock<std::mutex> lock(_mutex);
    _released.wait(lock, [&] { return _held.count(key) == 0; });
    _held.insert(key);
    return Claim(*this, key);
}
