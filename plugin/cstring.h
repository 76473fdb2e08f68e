#pragma once

#include <cstddef>
#include <memory>
#include <string>

// The narrow string in which rules and dialogs hold their texts. Copies share
// one immutable buffer; assigning a new text replaces the buffer, so a copied
// string behaves as an independent value. An empty string is never a null
// pointer: c_str() always gives readable characters.
class CString {
public:
    CString() = default;
    CString(const char* text) : CString(text, text ? std::char_traits<char>::length(text) : 0) {}
    CString(const char* text, std::size_t length)
        : _text(length ? std::make_shared<const std::string>(text, length) : nullptr) {}
    CString(const std::string& text) : CString(text.data(), text.size()) {}

    const char* c_str() const { return _text ? _text->c_str() : ""; }
    operator const char*() const { return c_str(); }
    int GetLength() const { return _text ? static_cast<int>(_text->size()) : 0; }
    bool IsEmpty() const { return !_text; }
    std::string str() const { return _text ? *_text : std::string(); }

    friend bool operator==(const CString& a, const CString& b) {
        return a.GetLength() == b.GetLength() &&
               std::char_traits<char>::compare(a.c_str(), b.c_str(), a.GetLength()) == 0;
    }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }

private:
    std::shared_ptr<const std::string> _text;
};
