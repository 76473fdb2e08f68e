#pragma once

#include <optional>
#include <string>

// One attribute as a keyword, in the three forms that photo managers read
// from a sidecar.
struct Keyword {
    std::string hierarchical;  // lr:hierarchicalSubject: category parts and name joined with |
    std::string tagPath;       // digiKam:TagsList: the same joined with /
    std::string name;          // dc:subject: the attribute name alone
};

// The keyword of an attribute whose texts are UTF-8: the category path splits
// at its backslashes (empty parts dropped), the name ends it. An attribute
// without a name gives none, since no photo manager takes an empty keyword.
std::optional<Keyword> AttributeKeyword(const std::string& categoryPath, const std::string& name);
