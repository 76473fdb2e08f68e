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
class TagWriter {
public:
    explicit TagWriter(OutputFormat format);

    void Begin();
    void Image(const std::string& name, ImageSize size, const AttributeResult& attributes);
    void End();

private:
    OutputFormat _format;
    bool _first = true;
};

// Text as a JSON string literal, quotes included.
std::string JsonString(const std::string& text);

// Text as one CSV field, quoted when it must be.
std::string CsvField(const std::string& text);
