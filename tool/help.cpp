/*
 * Holds the usage texts and puts together the one asked for. HelpText joins a command's own text
 * with the code page option that several commands share, so the pieces must begin and end with the
 * right line breaks. The edit command exists only in Windows builds, in the texts as well as in
 * the lookup.
 */
#include "help.h"

#include "command_line.h"

namespace {

// Adjacent literals are joined after preprocessing, so the #if can drop the edit lines from the
// middle of the string. The one semicolon must stay after the last piece, outside the condition.
const char kTool[] =
    "usage: quenlow COMMAND [OPTIONS] ARGUMENTS...\n"
    "Gives images attributes from their aspect ratio by the rules of a rule file.\n"
    "\n"
    "commands:\n"
    "  tag RULES PATH...        attributes of every image named or under a folder\n"
    "  explain RULES IMAGE      why each rule matches an image or does not\n"
    "  check RULES              rules that can never match, and other faults\n"
    "  show RULES               the rules as the rule list dialog shows them\n"
#if defined(_WIN32)
    "  edit RULES               edit the rules in the rule list dialog and save them\n"
#endif
    "\n"
    "See quenlow COMMAND --help. Exit status: 0 success, 1 an image could not be\n"
    "read or check reported a rule, 2 wrong usage or a rule file that does not load.\n";

// Starts without a blank line so that it can continue an option list; a caller whose text has no
// options puts one in front. The doubled backslash prints as \xHH.
const char kCodePage[] =
    "  --codepage N   code page of the rule file's texts (default 932); output is UTF-8,\n"
    "                 and a byte that does not convert is shown as \\xHH\n";

// Ends right after the --format entries, because HelpText appends the --codepage entry to the same
// list. A closing blank line here would split that list.
const char kTag[] =
    "usage: quenlow tag [--format text|csv|json] [--codepage N] RULES PATH...\n"
    "Reads the width and height of each image from its file header and prints the\n"
    "attributes of every enabled rule the image passes, with their category paths.\n"
    "\n"
    "PATH is an image file; a folder, whose image files (.jpg .jpeg .jpe .jfif .png\n"
    ".bmp .gif .tga .psd .hdr .pnm .ppm .pgm) are taken recursively in name order,\n"
    "without entering linked folders; or WIDTHxHEIGHT, an image of that size (write\n"
    "./640x480 for a file of that name).\n"
#if defined(_WIN32)
    "Formats read: those of the codecs installed in Windows (the Windows Imaging\n"
    "Component): JPEG, PNG, GIF, BMP, TIFF and ICO, and HEIF, WebP and camera RAW\n"
    "where their codecs are installed. Sizes are given as the image is shown: EXIF\n"
    "orientations 5 to 8 (turned a quarter) swap width and height.\n"
#else
    "Formats read: JPEG, PNG, BMP, GIF, TGA, PSD, HDR, and binary PNM (PPM, PGM).\n"
#endif
    "\n"
    "  --format text  one line per image: PATH  WIDTHxHEIGHT  ATTRIBUTE [CATEGORY]...\n"
    "  --format csv   header image,width,height,attribute,category; one record per\n"
    "                 attribute, one with empty attribute fields for an image with none\n"
    "  --format json  an array of {\"image\",\"width\",\"height\",\"attributes\":[{\"name\",\n"
    "                 \"category\"}]}, one image per line\n";

// Kept apart from kTag because the code page option goes between the two. Its leading line break
// ends the option list.
const char kTagEnd[] =
    "\n"
    "An image that cannot be read gives a line on stderr and exit status 1 at the\n"
    "end; the run goes on. Progress shows on stderr when it is a terminal.\n";

const char kExplain[] =
    "usage: quenlow explain [--codepage N] RULES IMAGE|WIDTHxHEIGHT\n"
    "For every rule: its description, whether it is enabled, each bound the image\n"
    "ratio was compared with (the rule's ratio with the tolerance applied) and\n"
    "whether it held, and the result; then the attributes the image gets.\n";

const char kCheck[] =
    "usage: quenlow check [--codepage N] RULES\n"
    "Reports every rule that can never match an image of positive width and height,\n"
    "with the reason, and rules with an operator or type code that is ignored or an\n"
    "empty attribute name. Exit status 1 when any rule is reported.\n";

const char kShow[] =
    "usage: quenlow show [--codepage N] RULES\n"
    "Lists the rules as the rule list dialog shows them: enabled, attribute name,\n"
    "category path and the condition.\n";

#if defined(_WIN32)
// Guarded like its only use in HelpText, so other builds have no unused constant.
const char kEdit[] =
    "usage: quenlow edit RULES\n"
    "Opens the rule list dialog on the rules of the file (a new file starts empty)\n"
    "and saves them into it when the dialog is closed.\n";
#endif

}  // namespace

// An empty command gives the general usage. An unknown name throws UsageError, and so does "edit"
// outside Windows, where its branch is not compiled.
std::string HelpText(const std::string& command) {
    if (command.empty()) return kTool;
    // The first piece is made a std::string because two character arrays cannot be added with +.
    // The order gives usage, formats, code page, then the closing notes.
    if (command == "tag") return std::string(kTag) + kCodePage + kTagEnd;
    if (command == "explain") return std::string(kExplain) + "\n" + kCodePage;
    if (command == "check") return std::string(kCheck) + "\n" + kCodePage;
    if (command == "show") return std::string(kShow) + "\n" + kCodePage;
#if defined(_WIN32)
    // Returned alone, since the edit usage offers no --codepage option.
    if (command == "edit") return kEdit;
#endif
    throw UsageError("unknown command '" + command + "'");
}
