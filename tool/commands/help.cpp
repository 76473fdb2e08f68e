#include "help.h"

#include "command_line.h"
#include "tool/imageinfo/image_header.h"

namespace {

const char kTool[] =
    "usage: quenlow COMMAND [OPTIONS] ARGUMENTS...\n"
    "Gives images attributes from their aspect ratio by the rules of a rule file.\n"
    "\n"
    "commands:\n"
    "  tag RULES PATH...        attributes of every image named or under a folder\n"
    "  explain RULES IMAGE      why each rule matches an image or does not\n"
    "  check RULES              rules that can never match, and other faults\n"
    "  show RULES               the rules as the rule list dialog shows them\n"
    "  stats RULES PATH...      how the rules meet a set of images: counts, overlaps,\n"
    "                           unmatched images, the images' ratios\n"
#if defined(_WIN32)
    "  edit RULES               edit the rules in the rule list dialog and save them\n"
#else
    "  untag RULES PATH...      take the keywords that tag wrote out of sidecars and\n"
    "                           image files\n"
#endif
    "\n"
    "See quenlow COMMAND --help. Exit status: 0 success, 1 an image could not be\n"
    "read or check reported a rule, 2 wrong usage, a rule file that does not load or\n"
    "an output file that cannot be written.\n";

const char kCodePage[] =
    "  --codepage N   code page of the rule file's texts (default 932); output is UTF-8,\n"
    "                 and a byte that does not convert is shown as \\xHH\n";

const char kTag[] =
    "usage: quenlow tag [--format text|csv|json] [--stored-size] [--codepage N] RULES PATH...\n"
#if !defined(_WIN32)
    "       quenlow tag [--write-xmp [--xmp-name image.ext.xmp|image.xmp]]\n"
    "                   [--write-embedded [--keep-mtime]] [--remove-stale]\n"
    "                   [--dry-run] [--stored-size] [--codepage N] RULES PATH...\n"
#endif
    "Reads the width and height of each image from its file header and prints the\n"
    "attributes of every enabled rule the image passes, with their category paths.\n"
    "The size is the image's as it is shown: an image whose orientation turns it a\n"
    "quarter (EXIF orientations 5 to 8, a HEIF file's own rotation) counts with its\n"
    "width and height exchanged.\n"
    "\n"
    "PATH is an image file, read by its content whatever its name; a folder, whose\n"
    "files with an image format's extension (any letter case) are taken recursively\n"
    "in name order, without entering linked folders; or WIDTHxHEIGHT, an image of\n"
    "that size (write ./640x480 for a file of that name).\n";

const char kTagOptions[] =
    "\n"
    "  --format text  one line per image: PATH  WIDTHxHEIGHT  ATTRIBUTE [CATEGORY]...\n"
    "  --format csv   header image,width,height,attribute,category; one record per\n"
    "                 attribute, one with empty attribute fields for an image with none\n"
    "  --format json  an array of {\"image\",\"width\",\"height\",\"attributes\":[{\"name\",\n"
    "                 \"category\"}]}, one image per line\n"
    "  --stored-size  the width and height as the file stores them, orientation ignored\n"
#if !defined(_WIN32)
    "  --write-xmp    instead of listing the attributes, merge them into each image's\n"
    "                 XMP sidecar as keywords: lr:hierarchicalSubject (category parts\n"
    "                 and name joined with |), digiKam:TagsList (joined with /) and\n"
    "                 dc:subject (the name). The rest of a sidecar is kept and the\n"
    "                 image is never touched; a missing sidecar is created. Prints a\n"
    "                 line per image: created or changed (+added -removed keywords),\n"
    "                 or unchanged; then a summary\n"
    "  --xmp-name F   the sidecar's name: image.ext.xmp (photo.jpg.xmp, the default)\n"
    "                 or image.xmp (photo.xmp)\n"
    "  --write-embedded\n"
    "                 merge the same keywords into the XMP inside each JPEG, PNG and\n"
    "                 WebP file, and in JPEG also into the IPTC-IIM Keywords (UTF-8,\n"
    "                 with the Photoshop digest that says XMP and IPTC agree; a\n"
    "                 keyword longer than 64 bytes stays in XMP alone). Keywords the\n"
    "                 file holds only in IPTC go into its XMP too. Nothing else in\n"
    "                 the file changes: every other segment or chunk keeps its bytes\n"
    "                 and its order, and the new file is checked for that before it\n"
    "                 replaces the old one. Files of other formats are skipped: their\n"
    "                 keywords belong in a sidecar. Prints a line per image: changed,\n"
    "                 unchanged or skipped; then a summary. With --write-xmp too,\n"
    "                 each image's sidecar and file are both written\n"
    "  --keep-mtime   a rewritten file keeps its modification time (by default it\n"
    "                 gets the current time, so that photo managers see the change)\n"
    "  --remove-stale also remove keywords that a rule of the file gives (enabled or\n"
    "                 not) but the image no longer gets; no other keyword is touched\n"
    "  --dry-run      tell what would be created or changed, writing nothing\n"
#endif
    ;

const char kTagEnd[] =
    "\n"
    "An image that cannot be read gives a line on stderr and exit status 1 at the\n"
    "end; the run goes on. Progress shows on stderr when it is a terminal.\n"
#if defined(_WIN32)
    "\n"
    "This Windows build cannot write keywords; the Linux build's --write-xmp and\n"
    "--write-embedded do.\n"
#else
    "With --write-xmp or --write-embedded, so does a size argument, a sidecar or\n"
    "file that cannot be read, parsed or written (it is left as it was; a read-only\n"
    "file too), and an attribute text that does not convert (nothing is written for\n"
    "that image). Sidecars and files are written to a temporary file in their\n"
    "folder, flushed to the disk and renamed over the old one, so that a crash\n"
    "leaves the old file or the new one whole; a symbolic link stays a link to the\n"
    "rewritten file.\n"
#endif
    ;

const char kExplain[] =
    "usage: quenlow explain [--codepage N] RULES IMAGE|WIDTHxHEIGHT\n"
    "For every rule: its description, whether it is enabled, each bound the image\n"
    "ratio was compared with (the rule's ratio with the tolerance applied) and\n"
    "whether it held, and the result; then the attributes the image gets. For an\n"
    "image file it shows the size as shown, which the rules are tested with, and\n"
    "the size stored in the file with its orientation.\n";

const char kCheck[] =
    "usage: quenlow check [--codepage N] RULES\n"
    "Reports every rule that can never match an image of positive width and height,\n"
    "with the reason, and rules with an operator or type code that is ignored or an\n"
    "empty attribute name. Exit status 1 when any rule is reported.\n";

const char kShow[] =
    "usage: quenlow show [--codepage N] RULES\n"
    "Lists the rules as the rule list dialog shows them: enabled, attribute name,\n"
    "category path and the condition.\n";

const char kStats[] =
    "usage: quenlow stats [--format text|json] [--svg FILE] [--all-unmatched]\n"
    "                     [--stored-size] [--codepage N] RULES PATH...\n"
    "Reads the size of each image as tag does (PATH as for tag) and shows how the\n"
    "rules meet the images: how many images each rule matches; for each category\n"
    "path of the enabled rules, how many images got more than one attribute in it\n"
    "(with up to 3 examples) and how many got none; the images that match no rule\n"
    "(the first 10); the 10 most common ratios, rounded to 3 significant digits,\n"
    "each with the nearest usual ratio within 3% (1:1 5:4 4:3 3:2 16:10 5:3 16:9\n"
    "2:1 19.5:9 20:9 21:9 3:1 32:9, or turned for portrait) or else the nearest\n"
    "fraction whose smaller term is at most 10; and a histogram of the ratios on a\n"
    "logarithmic axis, in rows of 1/12 octave (merged in threes while there would\n"
    "be more than 48 rows), each row marked with the numbers of the enabled rules\n"
    "that some ratio in the row passes. Images of width or height 0 count for the\n"
    "rules but not for the ratios.\n"
    "\n"
    "  --format text    a report for a terminal, at most 80 columns wide\n"
    "  --format json    one object: images, unreadable, without_ratio, rules (with\n"
    "                   the range of ratios each passes), categories, unmatched,\n"
    "                   common_ratios, histogram\n"
    "  --svg FILE       also draws the histogram as an SVG picture, with a band for\n"
    "                   each enabled rule over the ratios it passes after its\n"
    "                   tolerance, labelled with its attribute name\n"
    "  --all-unmatched  names every image that matches no rule\n"
    "  --stored-size    the width and height as the file stores them, orientation\n"
    "                   ignored\n";

#if !defined(_WIN32)
const char kUntag[] =
    "usage: quenlow untag [--write-xmp [--xmp-name image.ext.xmp|image.xmp]]\n"
    "                     [--write-embedded [--keep-mtime]] [--dry-run]\n"
    "                     [--codepage N] RULES PATH...\n"
    "Takes every keyword that a rule of the file can give (enabled or not) out of\n"
    "each image's sidecar (--write-xmp) and out of the image file itself\n"
    "(--write-embedded): the way back from tag. No other keyword and nothing else\n"
    "is touched, with the same care as tag; PATH as for tag, and the options mean\n"
    "what they mean there. Prints a line per image and a summary; a sidecar or file\n"
    "that cannot be written gives a line on stderr and exit status 1 at the end.\n";
#endif

#if defined(_WIN32)
const char kEdit[] =
    "usage: quenlow edit RULES\n"
    "Opens the rule list dialog on the rules of the file (a new file starts empty)\n"
    "and saves them into it when the dialog is closed.\n";
#endif

// The extensions of image files in folders, wrapped at 80 columns.
std::string Extensions() {
    std::string text, line = "Extensions:";
    for (const std::string& extension : ImageExtensions()) {
        if (line.size() + 1 + extension.size() > 80) {
            text += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + extension;
    }
    return text + line + "\n";
}

}  // namespace

std::string HelpText(const std::string& command) {
    if (command.empty()) return kTool;
    if (command == "tag") return std::string(kTag) + FormatsRead() + Extensions() + kTagOptions + kCodePage + kTagEnd;
    if (command == "explain") return std::string(kExplain) + "\n" + kCodePage;
    if (command == "check") return std::string(kCheck) + "\n" + kCodePage;
    if (command == "show") return std::string(kShow) + "\n" + kCodePage;
    if (command == "stats") return std::string(kStats) + kCodePage + kTagEnd;
#if defined(_WIN32)
    if (command == "edit") return kEdit;
#else
    if (command == "untag") return std::string(kUntag) + "\n" + kCodePage;
#endif
    throw UsageError("unknown command '" + command + "'");
}
