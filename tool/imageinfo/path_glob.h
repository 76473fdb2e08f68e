#pragma once

#include <string>
#include <string_view>
#include <vector>

// A pattern of --exclude, as ripgrep's and fd's globs read: * matches any run
// of characters within a name, ? one character, [abc], [a-z] and [!a-z] one
// of a set or not of it (a ] first in the set is one of it, so [*] is a *), and
// ** as a whole part of the pattern any run of folders. A pattern without a /
// is matched against the name of each file and folder; one with a / against
// the path below the folder walked, parts joined by / (a leading / changes
// nothing). A pattern ending in / matches folders only. On Windows \ joins
// folders too. Letter case counts.
class PathGlob {
public:
    // Throws std::invalid_argument, saying why, for a pattern that is empty or
    // holds a [ without its ].
    explicit PathGlob(const std::string& pattern);

    // below: the path below the folder walked, parts joined by /.
    bool Matches(std::string_view below, bool folder) const;

private:
    std::vector<std::string> _parts;
    bool _anchored = false;     // matched against the whole path below the folder
    bool _foldersOnly = false;
};
