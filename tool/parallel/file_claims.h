#pragma once

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <utility>

// The files that a run's threads are writing, by a key that names the file,
// so that no two of them write one file at once: for files that two items of
// a run reach by names that do not show it (through links).
class FileClaims {
public:
    // One thread's claim on one file, let go when it ends.
    class Claim {
    public:
        Claim() = default;
        Claim(Claim&& other) noexcept;
        Claim& operator=(Claim&& other) noexcept;
        ~Claim();

        bool Held() const { return _claims != nullptr; }

    private:
        friend class FileClaims;
        Claim(FileClaims& claims, std::string key) : _claims(&claims), _key(std::move(key)) {}
        void Release();

        FileClaims* _claims = nullptr;
        std::string _key;
    };

    // The file claimed, or no claim when another thread holds it.
    Claim TryClaim(const std::string& key);
    // The file claimed once no other thread holds it.
    Claim Wait(const std::string& key);

private:
    std::mutex _mutex;
    std::condition_variable _released;
    std::set<std::string> _held;
};
