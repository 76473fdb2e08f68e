#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// An IPTC-IIM record: datasets of a record number, a dataset number and a
// value. Keywords are datasets 2:25, in UTF-8 once dataset 1:90 declares it.
// Datasets that are not changed keep their bytes and their order.
class IptcRecord {
public:
    // The most bytes a keyword dataset may hold.
    static constexpr std::size_t kKeywordLimit = 64;

    IptcRecord() = default;
    // Throws EmbeddedError when the bytes are not a list of datasets.
    explicit IptcRecord(std::string_view bytes);

    // The keywords, in order. Throws EmbeddedError when the record's texts are
    // not UTF-8 (by declaration, or when undeclared, by their bytes): its
    // keywords could not be read or written without changing its other texts.
    std::vector<std::string> Keywords() const;
    // Replaces the keywords (each within kKeywordLimit) and declares UTF-8.
    void SetKeywords(const std::vector<std::string>& keywords);

    // Whether the record holds nothing but version numbers and its character set.
    bool Empty() const;
    std::string Bytes() const;

    // Every dataset but keywords, versions and the character set, as stored:
    // what a rewrite must leave alone.
    std::vector<std::string> Others() const;

private:
    struct DataSet {
        std::uint8_t record = 0;
        std::uint8_t number = 0;
        std::string stored;  // marker, numbers, length and value
        std::string_view Value() const;
    };
    static DataSet Make(std::uint8_t record, std::uint8_t number, std::string_view value);
    // Where a new dataset goes so that records and datasets stay in order.
    std::size_t InsertionPoint(std::uint8_t record, std::uint8_t number) const;
    bool Has(std::uint8_t record, std::uint8_t number) const;

    std::vector<DataSet> _sets;
    std::string _tail;  // zero padding after the last dataset
};

// Whether the bytes are well-formed UTF-8.
bool IsUtf8(std::string_view bytes);
