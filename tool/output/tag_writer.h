#pragma once

#include <string>

#include "tool/imageinfo/image_size.h"

struct AttributeResult;

enum class OutputFormat { Text, Csv, Json };

// Writes the attributes of each image to stdout in one of the output formats;
// every text handed in is UTF-8 already.
//   text: NAME  WIDTHxHEIGHT  ATTRIBUTE [CATEGORY]  ATTRIBUTE [CATEGORY] ...
//   csv:  a header, then a record per attribute (one with empty attribute
//         fields for an image without any); CRLF line ends
//   json: an array with one object per image, one line each
// A file name that is not UTF-8 is shown with escapes in text and JSON; CSV
// holds its bytes as they are, and JSON adds them in base64 as image_bytes.
class TagWriter {
public:
    explicit TagWriter(OutputFormat format);

    void Begin();
    // rawName: RawName of the image.
    void Image(const std::string& name, const std::string& rawName, ImageSize size, const AttributeResult& attributes);
    void End();

private:
    OutputFormat _format;
    bool _first = true;
};

// Text as a JSON string literal, quotes included.
std::string JsonString(const std::string& text);

// The "key":"name" of a JSON object for an image's name, followed by
// "key_bytes":"BASE64" when the file's name has bytes of its own (rawName).
std::string JsonImageFields(const std::string& key, const std::string& name, const std::string& rawName);

// Bytes in base64, with padding.
std::string Base64(const std::string& bytes);

// Text as one CSV field, quoted when it must be.
std::string CsvField(const std::string& text);
