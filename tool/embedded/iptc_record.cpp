/*
 * Takes an IPTC-IIM record apart into its datasets, reads or replaces the keywords among them, and
 * joins everything up again. The parsing constructor checks every length before it cuts a dataset
 * out, and the later steps rely on that instead of checking again. Each dataset keeps its stored
 * bytes, header included, so what is not edited comes out of Bytes as it went in. Keywords refuses
 * a record whose texts are not UTF-8, while SetKeywords makes no such check of the old texts, so
 * Keywords needs to run first on a parsed record.
 */
#include "iptc_record.h"

#include <algorithm>

#include "bytes.h"
#include "container.h"

namespace {

constexpr char kMarker = 0x1C;
// ESC % G: ISO 2022's designation of UTF-8.
const std::string_view kUtf8Declaration = "\x1B%G";
// Record and envelope version 4, as written by the current edition of the standard.
const std::string_view kVersion("\0\x04", 2);

// Record 2's datasets that hold numbers or binary data rather than text.
bool IsBinary(std::uint8_t record, std::uint8_t number) {
    // Outside record 2 everything counts as binary, so Keywords never tests those values for
    // UTF-8.
    return record != 2 || number == 0 || number == 200 || number == 201 || number == 202;
}

}  // namespace

// Gathers each sequence's code point, so that forms with valid bytes but a forbidden value are
// caught too. E2 82 AC gives 0x2, then 0x82, then 0x20AC, which passes. Empty input is
// well-formed.
bool IsUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length;
        std::uint32_t code;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            // C0 and C1 are not let in here: they could only start overlong forms of codes below
            // 0x80, so two-byte sequences need no range check later.
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (bytes.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = code << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond Unicode.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// The view points into stored and lives no longer than the dataset. A length field of 0x8002 means
// two more length bytes, so the value starts at 5 + 2 = 7.
std::string_view IptcRecord::DataSet::Value() const {
    const std::size_t lengthField = Big16(stored, 3);
    const std::size_t header = lengthField & 0x8000 ? 5 + (lengthField & 0x7FFF) : 5;
    return std::string_view(stored).substr(header);
}

IptcRecord::IptcRecord(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes[at] != kMarker) {
            // Zeros are accepted only if they run to the end; a zero with anything else after it
            // is damage.
            if (bytes.find_first_not_of('\0', at) == std::string_view::npos) {
                _tail = std::string(bytes.substr(at));
                break;
            }
            throw EmbeddedError("its IPTC-IIM record is damaged");
        }
        if (bytes.size() - at < 5) throw EmbeddedError("its IPTC-IIM record is cut short");
        DataSet set;
        set.record = static_cast<std::uint8_t>(bytes[at + 1]);
        set.number = static_cast<std::uint8_t>(bytes[at + 2]);
        const std::uint32_t lengthField = Big16(bytes, at + 3);
        std::size_t header = 5;
        std::uint64_t length = lengthField;
        if (lengthField & 0x8000) {
            // An extended dataset: the length takes that many bytes of its own.
            const std::size_t count = lengthField & 0x7FFF;
            // Four bytes at most keep the length within 32 bits, so the sums below cannot
            // overflow. With a field of 0x8004 and the bytes 00 01 00 00, length is 65536 and
            // header 9.
            if (count == 0 || count > 4 || bytes.size() - at < 5 + count)
                throw EmbeddedError("its IPTC-IIM record is damaged");
            length = 0;
            for (std::size_t k = 0; k < count; ++k) length = length << 8 | static_cast<unsigned char>(bytes[at + 5 + k]);
            header += count;
        }
        // The header is known to fit by now, so the subtraction cannot wrap.
        if (bytes.size() - at - header < length) throw EmbeddedError("its IPTC-IIM record is cut short");
        set.stored = std::string(bytes.substr(at, header + static_cast<std::size_t>(length)));
        at += set.stored.size();
        _sets.push_back(std::move(set));
    }
}

// Writes only the short header, so the value must stay below 0x8000 bytes: a set top bit would
// make Value read an extended length.
IptcRecord::DataSet IptcRecord::Make(std::uint8_t record, std::uint8_t number, std::string_view value) {
    DataSet set;
    set.record = record;
    set.number = number;
    set.stored = {kMarker, static_cast<char>(record), static_cast<char>(number)};
    AppendBig16(set.stored, static_cast<std::uint32_t>(value.size()));
    set.stored += value;
    return set;
}

bool IptcRecord::Has(std::uint8_t record, std::uint8_t number) const {
    return std::any_of(_sets.begin(), _sets.end(),
                       [&](const DataSet& set) { return set.record == record && set.number == number; });
}

std::vector<std::string> IptcRecord::Keywords() const {
    bool declared = false;
    for (const DataSet& set : _sets) {
        if (set.record != 1 || set.number != 90) continue;
        if (set.Value() != kUtf8Declaration)
            throw EmbeddedError("its IPTC-IIM record declares a character set other than UTF-8");
        declared = true;
    }
    // Undeclared, a single text that is not UTF-8 rejects the record, even if it is no keyword,
    // because SetKeywords will declare UTF-8 for all of them.
    if (!declared)
        for (const DataSet& set : _sets)
            if (!IsBinary(set.record, set.number) && !IsUtf8(set.Value()))
                throw EmbeddedError("its IPTC-IIM record holds texts in a character set other than UTF-8");
    std::vector<std::string> keywords;
    for (const DataSet& set : _sets)
        if (set.record == 2 && set.number == 25) keywords.emplace_back(set.Value());
    return keywords;
}

// Equal numbers are passed over, so a new dataset lands behind its like. Among 1:0, 1:90, 2:0 and
// 2:120, dataset 2:25 goes to index 3.
std::size_t IptcRecord::InsertionPoint(std::uint8_t record, std::uint8_t number) const {
    std::size_t at = 0;
    while (at < _sets.size() &&
           (_sets[at].record < record || (_sets[at].record == record && _sets[at].number <= number)))
        ++at;
    return at;
}

void IptcRecord::SetKeywords(const std::vector<std::string>& keywords) {
    const auto first = std::find_if(_sets.begin(), _sets.end(),
                                    [](const DataSet& set) { return set.record == 2 && set.number == 25; });
    // New keywords go where the first old one stood. Everything before that place is kept, so the
    // index holds in the shortened list too.
    std::size_t at = first != _sets.end() ? static_cast<std::size_t>(first - _sets.begin()) : InsertionPoint(2, 25);
    std::vector<DataSet> kept;
    for (std::size_t i = 0; i < _sets.size(); ++i) {
        if (_sets[i].record == 2 && _sets[i].number == 25) {
            if (i < at) --at;
            continue;
        }
        kept.push_back(_sets[i]);
    }
    std::vector<DataSet> added;
    for (const std::string& keyword : keywords) added.push_back(Make(2, 25, keyword));
    kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
    _sets = std::move(kept);

    // A new record starts with its version, as the standard asks.
    const bool recordTwo = std::any_of(_sets.begin(), _sets.end(), [](const DataSet& set) { return set.record == 2; });
    if (recordTwo && !Has(2, 0))
        _sets.insert(std::find_if(_sets.begin(), _sets.end(), [](const DataSet& set) { return set.record >= 2; }),
                     Make(2, 0, kVersion));
    // An existing declaration stays as it is. Otherwise the version must go in first, so that 1:90
    // lands behind it: an empty record given one keyword becomes 1:0, 1:90, 2:0, 2:25.
    if (!Has(1, 90)) {
        if (!Has(1, 0) && std::none_of(_sets.begin(), _sets.end(), [](const DataSet& set) { return set.record == 1; }))
            _sets.insert(_sets.begin(), Make(1, 0, kVersion));
        _sets.insert(_sets.begin() + static_cast<std::ptrdiff_t>(InsertionPoint(1, 90)),
                     Make(1, 90, kUtf8Declaration));
    }
}

// Also true without any datasets; zero padding does not count.
bool IptcRecord::Empty() const {
    return std::all_of(_sets.begin(), _sets.end(), [](const DataSet& set) {
        return (set.record == 1 && (set.number == 0 || set.number == 90)) || (set.record == 2 && set.number == 0);
    });
}

std::string IptcRecord::Bytes() const {
    std::string out;
    for (const DataSet& set : _sets) out += set.stored;
    return out + _tail;
}

// Keeps order and duplicates, so the lists from before and after a rewrite can be compared
// directly. The padding is not included.
std::vector<std::string> IptcRecord::Others() const {
    std::vector<std::string> others;
    for (const DataSet& set : _sets) {
        const bool ours = (set.record == 1 && (set.number == 0 || set.number == 90)) ||
                          (set.record == 2 && (set.number == 0 || set.number == 25));
        if (!ours) others.push_back(set.stored);
    }
    return others;
}
