#include "tag_writer.h"

#include <algorithm>

#include "plugin/attribute_result.h"
#include "tool/platform/standard_output.h"

TagWriter::TagWriter(OutputFormat format) : _format(format) {}

void TagWriter::Begin() {
    if (_format == OutputFormat::Csv) WriteOutput("image,width,height,attribute,category\r\n");
    if (_format == OutputFormat::Json) WriteOutput("[");
}

void TagWriter::End() {
    if (_format == OutputFormat::Json) WriteOutput(_first ? "]\n" : "\n]\n");
}

void TagWriter::Image(const std::string& name, const std::string& rawName, ImageSize size,
                      const AttributeResult& attributes) {
    const std::string width = std::to_string(size.width), height = std::to_string(size.height);
    const std::size_t count = attributes.Size();
    std::string line;
    switch (_format) {
    case OutputFormat::Text:
        line = name + "  " + width + "x" + height;
        for (std::size_t i = 0; i < count; ++i) {
            line += "  " + std::string(attributes.AttName(i));
            if (*attributes.CatPath(i)) line += " [" + std::string(attributes.CatPath(i)) + "]";
        }
        line += "\n";
        break;
    case OutputFormat::Csv: {
        const std::string start = CsvField(rawName.empty() ? name : rawName) + "," + width + "," + height + ",";
        if (count == 0) line = start + ",\r\n";
        for (std::size_t i = 0; i < count; ++i)
            line += start + CsvField(attributes.AttName(i)) + "," + CsvField(attributes.CatPath(i)) + "\r\n";
        break;
    }
    case OutputFormat::Json:
        line = _first ? "\n" : ",\n";
        line += "{" + JsonImageFields("image", name, rawName) + ",\"width\":" + width + ",\"height\":" + height +
                ",\"attributes\":[";
        for (std::size_t i = 0; i < count; ++i) {
            if (i) line += ",";
            line += "{\"name\":" + JsonString(attributes.AttName(i)) +
                    ",\"category\":" + JsonString(attributes.CatPath(i)) + "}";
        }
        line += "]}";
        break;
    }
    _first = false;
    WriteOutput(line);
}

std::string JsonString(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                out += "\\u00";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string JsonImageFields(const std::string& key, const std::string& name, const std::string& rawName) {
    std::string out = "\"" + key + "\":" + JsonString(name);
    if (!rawName.empty()) out += ",\"" + key + "_bytes\":\"" + Base64(rawName) + "\"";
    return out;
}

std::string Base64(const std::string& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        unsigned long group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < count ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k) out += k <= count ? kDigits[group >> (18 - 6 * k) & 0x3F] : '=';
    }
    return out;
}

std::string CsvField(const std::string& text) {
    const bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) return text;
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}
