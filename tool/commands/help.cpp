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
    "  new RULES                make a rule file: no rules, or the example rules\n"
    "  add RULES NAME CONDITION add a rule, e.g. quenlow add rules.ini 横長 '> 1:1'\n"
    "  set RULES N              change the name, condition, category or tolerance\n"
    "                           of rule N\n"
    "  remove RULES N...        remove rules\n"
    "  enable RULES N...        switch rules on\n"
    "  disable RULES N...       switch rules off\n"
    "  move RULES N TO          move rule N to position TO\n"
    "  untag RULES PATH...      take the keywords that tag wrote out of sidecars and\n"
    "                           image files\n"
#if defined(_WIN32)
    "  edit RULES               edit the rules in the rule list dialog and save them\n"
#endif
    "\n"
    "See quenlow COMMAND --help. Exit status: 0 success, 1 an image could not be\n"
    "read or check reported a rule, 2 wrong usage, a rule file that does not load or\n"
    "an output file that cannot be written.\n";

const char kCodePage[] =
    "  --codepage N   code page of the rule file's texts (default 932); output is\n"
    "                 UTF-8, and a byte that does not convert is shown as \\xHH\n";

const char kJobs[] =
    "  --jobs N       work on N images at once, 1 to 64; by default as many as the\n"
    "                 machine has cores, and more (up to 64) while the files are slow\n"
    "                 to open, as on a network share. Output, errors and exit status\n"
    "                 are the same for any N, in the same order\n";

const char kJobsWriting[] =
    "                 (with --write-embedded no more than the cores by default, each\n"
    "                 holding a whole image file while it writes it; no image file\n"
    "                 is ever written by two at once)\n";

const char kTag[] =
    "usage: quenlow tag [--format text|csv|json] [--stored-size] [--jobs N]\n"
    "                   [--codepage N] RULES PATH...\n"
    "       quenlow tag [--write-xmp [--xmp-name image.ext.xmp|image.xmp]]\n"
    "                   [--write-embedded [--keep-mtime]] [--remove-stale]\n"
    "                   [--dry-run] [--stored-size] [--jobs N] [--codepage N]\n"
    "                   RULES PATH...\n"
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
    "                 attribute, one with empty attribute fields for an image with\n"
    "                 none\n"
    "  --format json  an array of {\"image\",\"width\",\"height\",\"attributes\":[{\"name\",\n"
    "                 \"category\"}]}, one image per line\n"
    "  --stored-size  the width and height as the file stores them, orientation\n"
    "                 ignored\n"
    "  --write-xmp    instead of listing the attributes, merge them into each image's\n"
    "                 XMP sidecar as keywords: lr:hierarchicalSubject (category parts\n"
    "                 and name joined with |), digiKam:TagsList (joined with /) and\n"
    "                 dc:subject (the name). The rest of a sidecar is kept and the\n"
    "                 image is never touched; a missing sidecar is created. Prints a\n"
    "                 line per image: created or changed (+added -removed keywords),\n"
    "                 or unchanged; then a summary. Sidecars are read by darktable,\n"
    "                 digiKam and photo servers, and by Lightroom Classic for camera\n"
    "                 raw files only\n"
    "  --xmp-name F   the sidecar's name: image.ext.xmp (photo.jpg.xmp, the default)\n"
    "                 or image.xmp (photo.xmp)\n"
    "  --write-embedded\n"
    "                 merge the same keywords into the XMP inside each JPEG, PNG,\n"
    "                 WebP, TIFF, DNG, HEIF/HEIC and AVIF file, and in JPEG, TIFF\n"
    "                 and DNG also into the IPTC-IIM Keywords (UTF-8, with the\n"
    "                 Photoshop digest that says XMP and IPTC agree; a keyword\n"
    "                 longer than 64 bytes stays in XMP alone), for Lightroom\n"
    "                 Classic, Windows Explorer and Photos, Apple Photos and\n"
    "                 PhotoPrism, which read no sidecar for these. Keywords the file\n"
    "                 holds only in IPTC go into its XMP too. Nothing else in the\n"
    "                 file changes: every other segment, chunk, directory entry,\n"
    "                 strip or tile keeps its bytes and its place, every HEIF box and\n"
    "                 item its bytes, and the new file is checked for that before it\n"
    "                 replaces the old one. In HEIF and AVIF the packet goes over the\n"
    "                 old one where it fits; else the meta box grows (into a free box\n"
    "                 after it where that has room) and what follows moves, every\n"
    "                 position that points to it following. Camera raw files are TIFF\n"
    "                 files inside as well, so a file built as TIFF is written only\n"
    "                 when named .tif or .tiff without DNGVersion in its first\n"
    "                 directory, or named .dng with it. Files of other formats and\n"
    "                 camera raw files (NEF, CR2, CR3, ARW, ...) are skipped: their\n"
    "                 keywords belong in a sidecar. Prints a line per image: changed,\n"
    "                 unchanged or skipped; then a summary. With --write-xmp too,\n"
    "                 each image's sidecar and file are both written\n"
    "  --keep-mtime   a rewritten file keeps its modification time (by default it\n"
    "                 gets the current time, so that photo managers see the change)\n"
    "  --remove-stale also remove keywords that a rule of the file gives (enabled or\n"
    "                 not) but the image no longer gets; no other keyword is touched\n"
    "  --dry-run      tell what would be created or changed, writing nothing\n";

const char kReadEnd[] =
    "\n"
    "An image that cannot be read gives a line on stderr and exit status 1 at the\n"
    "end; the run goes on. Progress shows on stderr when it is a terminal.\n";

const char kWriteEnd[] =
    "With --write-xmp or --write-embedded, so does a size argument, a sidecar or\n"
    "file that cannot be read, parsed or written (it is left as it was; a read-only\n"
    "file too), and an attribute text that does not convert (nothing is written for\n"
    "that image). Sidecars and files are written to a temporary file in their\n"
    "folder, flushed to the disk and renamed over the old one, so that a crash\n"
    "leaves the old file or the new one whole; Ctrl-C (on Linux SIGTERM or SIGHUP\n"
    "too) during a write removes the temporary file. A symbolic link stays a link\n"
    "to the rewritten file. On Windows a file keeps its attributes and access\n"
    "rules, and one that another program holds open is tried again for a second.\n";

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
    "usage: quenlow show [--format text|json] [--codepage N] RULES\n"
    "Lists the rules as the rule list dialog shows them: enabled, attribute name,\n"
    "category path and the condition.\n"
    "\n"
    "  --format text  a line per rule, numbered from 0: the positions that the\n"
    "                 commands changing rules take\n"
    "  --format json  an array with an object per rule, one per line: index; the\n"
    "                 record's fields under their keys in the file (_bEnable,\n"
    "                 _attName, _catName, _type, _aw, _ah, _bw1, _bh1, _bw2, _bh2,\n"
    "                 _cmbA, _cmbB1, _cmbB2, _hint); description; and bounds, what\n"
    "                 the image ratio is compared with after the tolerance:\n"
    "                 {\"lower\",\"upper\"}, each {\"ratio\",\"value\",\"included\"} or\n"
    "                 null for no bound, or bounds null when the operator code lets\n"
    "                 no image pass. A number that is not finite is null.\n";

// The notation of conditions, for add and set.
const char kConditions[] =
    "\n"
    "CONDITION compares the image's ratio, width:height, with one ratio or a range:\n"
    "  '> 1:1'            OP W:H, OP one of < <= = >= >: here wider than square\n"
    "  '= 16:9'           16:9, give or take the tolerance\n"
    "  '2:3 <= r <= 3:4'  W:H OP r OP W:H, a range from the smaller ratio to the\n"
    "                     larger, OP < or <= on each side; r is the image's ratio\n"
    "The comparisons may also be the dialogs' ＜ ≦ ＝ ≧ ＞, \":\" may be \"：\" and r\n"
    "may be 横幅：高さ, so a condition may be written as show prints it (without\n"
    "the tolerance); r may also stand before a single comparison ('r > 1:1').\n"
    "W and H are whole numbers from 1 to 2147483647. Every comparison is loosened\n"
    "by the tolerance: with 0.01, '= 4:3' takes the ratios from 4/3 - 0.01 to\n"
    "4/3 + 0.01, and '> 1:1' the ratios above 0.99. Quote a condition in the shell.\n"
    "A condition that does not read is an error that marks the place.\n";

// What every command that changes a rule file does.
const char kChanges[] =
    "\n"
    "--codepage N gives the code page of the rule file's texts (932 by default):\n"
    "names and categories typed in UTF-8 are stored in it, and a character that it\n"
    "cannot hold is an error.\n"
    "The rules are saved as the dialogs' save writes them, into a copy of the file\n"
    "that replaces it in one step once it has read back as meant; the file keeps\n"
    "what the save keeps. On any error nothing is written and the exit status is 2.\n"
    "Positions N are numbered from 0, as show numbers the rules.\n";

const char kNew[] =
    "usage: quenlow new [--examples] [--force] [--codepage N] RULES\n"
    "Makes a rule file with no rules, or with the example rules, and prints its\n"
    "rules as show does.\n"
    "\n"
    "  --examples  the example rules: the image's orientation (横長, 縦長, 正方形)\n"
    "              and its usual ratios (4:3, 3:2, 16:9, ...) in category paths\n"
    "              形状\\向き and 形状\\縦横比\n"
    "  --force     replace a file of that name, whose contents are lost; without\n"
    "              it a file that exists is an error and stays as it is\n";

const char kAdd[] =
    "usage: quenlow add [--category PATH] [--tolerance T] [--off] [--at N]\n"
    "                   [--codepage N] RULES NAME CONDITION\n"
    "Adds a rule that gives the attribute NAME to the images whose ratio passes\n"
    "CONDITION, at the end of the rule set, and prints it as show does, followed\n"
    "by what check finds in it: a rule that can never match is reported, and added.\n"
    "NAME may not be empty nor hold \\, as in the condition editor.\n"
    "\n"
    "  --category PATH  the attribute's category path, parts joined by \\\n"
    "  --tolerance T    how far every comparison is loosened, a decimal number;\n"
    "                   0.01 unless given\n"
    "  --off            the rule is added switched off\n"
    "  --at N           the rule takes position N, the rules from there on move\n"
    "                   down by one\n";

const char kSet[] =
    "usage: quenlow set [--name NAME] [--condition C] [--category PATH]\n"
    "                   [--tolerance T] [--codepage N] RULES N\n"
    "Changes the fields given of rule N and prints it as show does, followed by\n"
    "what check finds in it. A condition sets the rule's type with its ratios and\n"
    "comparisons; the fields of the other type stay as they are, as in the\n"
    "condition editor. Options as for add; C as CONDITION below.\n";

const char kRemove[] =
    "usage: quenlow remove [--codepage N] RULES N...\n"
    "Removes the rules at the positions given and prints them as they were; the\n"
    "rules after them move up. As with the dialogs' save, the sections of rules\n"
    "beyond the new count stay in the file, unread.\n";

const char kEnable[] =
    "usage: quenlow enable [--codepage N] RULES N...\n"
    "       quenlow disable [--codepage N] RULES N...\n"
    "Switches the rules at the positions given on or off, as the check boxes of\n"
    "the rule list dialog do, and prints them as show does.\n";

const char kMove[] =
    "usage: quenlow move [--codepage N] RULES N TO\n"
    "Moves rule N to position TO, the rules in between moving by one, and prints it\n"
    "at its new position. Rules are evaluated, and attributes given, in this order.\n";

const char kStats[] =
    "usage: quenlow stats [--format text|json] [--svg FILE] [--all-unmatched]\n"
    "                     [--stored-size] [--jobs N] [--codepage N] RULES PATH...\n"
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

const char kUntag[] =
    "usage: quenlow untag [--write-xmp [--xmp-name image.ext.xmp|image.xmp]]\n"
    "                     [--write-embedded [--keep-mtime]] [--dry-run]\n"
    "                     [--jobs N] [--codepage N] RULES PATH...\n"
    "Takes every keyword that a rule of the file can give (enabled or not) out of\n"
    "each image's sidecar (--write-xmp) and out of the image file itself\n"
    "(--write-embedded): the way back from tag. No other keyword and nothing else\n"
    "is touched, with the same care as tag; PATH as for tag, and the options mean\n"
    "what they mean there. Prints a line per image and a summary; a sidecar or file\n"
    "that cannot be written gives a line on stderr and exit status 1 at the end.\n";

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
    if (command == "tag")
        return std::string(kTag) + FormatsRead() + Extensions() + kTagOptions + kJobs + kJobsWriting + kCodePage +
               kReadEnd + kWriteEnd;
    if (command == "explain") return std::string(kExplain) + "\n" + kCodePage;
    if (command == "check") return std::string(kCheck) + "\n" + kCodePage;
    if (command == "show") return std::string(kShow) + "\n" + kCodePage;
    if (command == "stats") return std::string(kStats) + kJobs + kCodePage + kReadEnd;
    if (command == "new") return std::string(kNew) + kChanges;
    if (command == "add") return std::string(kAdd) + kConditions + kChanges;
    if (command == "set") return std::string(kSet) + kConditions + kChanges;
    if (command == "remove") return std::string(kRemove) + kChanges;
    if (command == "enable" || command == "disable") return std::string(kEnable) + kChanges;
    if (command == "move") return std::string(kMove) + kChanges;
    if (command == "untag") return std::string(kUntag) + "\n" + kJobs + kJobsWriting + kCodePage;
#if defined(_WIN32)
    if (command == "edit") return kEdit;
#endif
    throw UsageError("unknown command '" + command + "'");
}
