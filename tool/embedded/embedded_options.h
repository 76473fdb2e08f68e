#pragma once

// How tag and untag write keywords into the image files themselves.
struct EmbeddedOptions {
    bool write = false;
    bool removeStale = false;
    bool dryRun = false;
    bool keepTime = false;  // the file keeps its modification time
    bool untag = false;     // every keyword of the rule set taken out, whatever the image
};
