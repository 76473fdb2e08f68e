#include "tag_writer.h"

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

void TagWriter::Image(const std::string& name, ImageSize size, const AttributeResult& attributes) {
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
        const std::string start = CsvField(name) + "," + width + "," + height + ",";
        if (count == 0) line = start + ",\r\n";
        for (std::size_t i = 0; i < count; ++i)
            line += start + CsvField(attributes.AttName(i)) + "," + CsvField(attributes.CatPath(i)) + "\r\n";
        break;
    }
    case OutputFormat::Json:
        line = _first ? "\n" : ",\n";
        line += "{\"image\":" + JsonString(name) + ",\"width\":" + width + ",\"height\":" + height +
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
