#pragma once

#include <string>
#include <vector>

#include <exiv2/xmp_exiv2.hpp>

// XMP packets through Exiv2's toolkit, which keeps what it does not know.
// Safe to call from several threads: parsing and writing packets take turns.

// A packet's properties, from its text in UTF-8, UTF-16 or UTF-32. Throws
// KeywordError when the text is not an XMP packet; an empty or blank text is
// an empty packet, and so is the XML declaration of a sidecar alone.
Exiv2::XmpData ParseXmp(const std::string& packet);

// How a packet is written: a sidecar is a stand-alone XML file; a packet in
// an image file has the packet wrapper that scanners look for, with padding
// to grow in place, or none when tight; a JPEG's extended XMP has neither.
enum class XmpForm { Sidecar, InFile, InFileTight, Extension };

// about: the rdf:about of the packet's descriptions, as XmpAbout gives it;
// the properties alone do not hold it.
std::string SerializeXmp(const Exiv2::XmpData& data, XmpForm form, const std::string& about = {});

// The rdf:about of a packet's first description, quotes included, as written
// there (in UTF-8, and in old packets without its rdf: prefix); empty when it
// has none or an empty one.
std::string XmpAbout(const std::string& packet);

// The items of a list property, or none when the packet lacks it. Throws
// KeywordError when the property is not a list; name is its name for the user.
std::vector<std::string> XmpList(const Exiv2::XmpData& data, const char* key, const char* name);

// Replaces a list property's items, keeping its kind (Bag or Seq); no items
// remove it.
void SetXmpList(Exiv2::XmpData& data, const char* key, const std::vector<std::string>& items);
