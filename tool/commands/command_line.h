#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tool/embedded/embedded_options.h"
#include "tool/imageinfo/image_list.h"
#include "tool/output/tag_writer.h"
#include "tool/parallel/jobs.h"
#include "tool/rules/rule_input.h"
#include "tool/sidecar/sidecar_options.h"

// A command line the tool cannot run; what() says why.
class UsageError : public std::runtime_error {
public:
    // command: whose --help tells more; empty for the command that was run, or
    // the tool's help when none was.
    explicit UsageError(const std::string& what, std::string command = std::string())
        : std::runtime_error(what), _command(std::move(command)) {}
    const std::string& Command() const { return _command; }

private:
    std::string _command;
};

// quenlow --version | --help | help [COMMAND]
// quenlow COMMAND [--format text|csv|json] [--stored-size] [--codepage N] [--help] [--] OPERAND...
// tag, untag and stats also: [--jobs N] [--hidden] [--exclude GLOB]... [--files-from FILE] [-0]
// tag also: [--write-xmp [--xmp-name image.ext.xmp|image.xmp]] [--write-embedded [--keep-mtime]]
//           [--remove-stale] [--dry-run]; untag the same but --remove-stale
// stats also: [--svg FILE] [--all-unmatched]; show also --format text|json
// new also: [--examples] [--force]
// add also: [--category PATH] [--tolerance T] [--off] [--at N]
// set also: [--name NAME] [--condition C] [--category PATH] [--tolerance T]
struct CommandLine {
    std::string command;  // empty when none was given
    bool help = false;
    bool version = false;
    OutputFormat format = OutputFormat::Text;
    unsigned codePage = 932;  // of the rule file's texts
    bool storedSize = false;  // the size the file stores, not the size shown
    Jobs jobs = Jobs::Automatic();  // tag, untag, stats: how many images are worked on at once
    ImageListOptions images;        // tag, untag, stats: what folder walks take
    SidecarOptions sidecars;
    EmbeddedOptions embedded;
    std::optional<std::string> svgFile;  // stats: where to draw the picture
    bool allUnmatched = false;           // stats: name every image that matches no rule
    RuleInput rule;                      // add, set: the rule's fields as typed
    std::optional<std::string> at;       // add: the new rule's position
    bool off = false;                    // add: the new rule disabled
    bool examples = false;               // new: the example rule set, not an empty one
    bool force = false;                  // new: replace a rule file that exists
    std::vector<std::string> operands;
};

// Options may stand anywhere after the command; "--" ends them. A value
// follows its option (--jobs 4, --jobs=4, -j 4, -j4); short flags may be
// joined (-0j4). Throws UsageError, in the tool's own words, for an unknown
// command or option (naming the nearest known one), an option the command
// does not take, a value missing or given to a flag, an option given twice,
// or a bad value.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);
