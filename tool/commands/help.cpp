#include "help.h"

#include <sstream>

#include "command_line.h"
#include "plugin/version.h"
#include "tool/imageinfo/image_header.h"
#include "tool/imageinfo/library_versions.h"

namespace {

const char kTool[] =
    "usage: quenlow COMMAND [OPTIONS] ARGUMENTS...\n"
    "       quenlow help [COMMAND] | --help | --version\n"
    "Gives images attributes from their aspect ratio by the rules of a rule file.\n"
    "\n"
    "commands:\n"
    "  tag RULES PATH...        attributes of every image (or video) named or under\n"
    "                           a folder\n"
    "  explain RULES IMAGE      why each rule matches an image or does not\n"
    "  check RULES              rules that never match or match every image, and\n"
    "                           other faults\n"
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
    "  edit RULES               Windows only: edit the rules in the rule list dialog\n"
    "                           and save them\n"
    "  help [COMMAND]           this text, or what quenlow COMMAND --help tells\n"
    "\n"
    "  -h, --help     this text\n"
    "  -V, --version  the tool's version and the image libraries' it reads and\n"
    "                 writes images with, to quote in a report\n"
    "\n"
    "RULES is a rule file; any other file (an image, an empty file, another\n"
    "program's settings, a FIFO) is an error, and no command writes into it: only\n"
    "new makes a rule file, where there is no file or an empty one (with --force\n"
    "in place of a rule file).\n"
    "\n"
    "A command's options follow it, among its arguments in any order, each value\n"
    "after its option (--jobs 4, --jobs=4, -j 4, -j4); -- ends the options, for an\n"
    "argument that starts with -. See quenlow COMMAND --help.\n"
    "\n"
    "Exit status: 0 all went well; 1 an image could not be read or a sidecar or\n"
    "image file not written (tag, untag, stats, explain), a list of paths could not\n"
    "be read, or check reported a rule; 2 wrong usage, a rule file that does not\n"
    "load, a rule change refused, or output that cannot be written (a closed pipe\n"
    "ends a command quietly); 130 a run interrupted by Ctrl-C (143 by SIGTERM, 129\n"
    "by SIGHUP).\n";

const char kCodePage[] =
    "  --codepage N   code page of the rule file's texts (default 932); output is\n"
    "                 UTF-8, and a byte that does not convert is shown as \\xHH\n";

const char kJobs[] =
    "  -j, --jobs N   work on N images at once, 1 to 64; by default as many as the\n"
    "                 machine has cores, and more (up to 64) while the files are slow\n"
    "                 to open, as on a network share. Output, errors and exit status\n"
    "                 are the same for any N, in the same order\n";

const char kWalk[] =
    "  --hidden       also take hidden files and enter hidden folders (a name that\n"
    "                 starts with \".\", such as macOS's ._IMG_0001.JPG; on Windows\n"
    "                 also the hidden attribute) and a NAS's folders of thumbnails\n"
    "                 and deleted files (@eaDir, #recycle, .@__thumb, .thumbnails),\n"
    "                 which folder walks leave out, as ripgrep and fd do\n"
    "  --exclude GLOB leave out of folder walks the files and folders that GLOB\n"
    "                 matches, as in ripgrep and fd; may be given more than once. A\n"
    "                 GLOB without / is matched against names (--exclude '*.dng'),\n"
    "                 one with / against the path below the folder named (--exclude\n"
    "                 2020/raw), one ending in / against folders only (raw/). * and\n"
    "                 ? stay within a name, ** spans folders, [abc] [a-z] [!a-z]\n"
    "                 match one of a set or not ([*] a *); letter case counts.\n"
    "                 A file or folder named as PATH is taken whatever --hidden and\n"
    "                 --exclude say, and what is below it walked\n";

// Paths from lists, for the commands that take PATH...
const char kLists[] =
    "  --files-from FILE\n"
    "                 also the paths that FILE lists (- for standard input; a pipe\n"
    "                 too, as <(find ...) gives one), after the operands'. A list,\n"
    "                 here or from PATH -, names a file or folder a line (a CR\n"
    "                 before the line end and empty lines are ignored; on Windows\n"
    "                 the names are UTF-8), each taken as if named as PATH but\n"
    "                 never as a size, as find lists them:\n"
    "                 find photos -name '*.jpg' -print0 | quenlow tag -0 RULES -\n"
    "  -0, --null     a list's names end in NUL, as find -print0 writes them, not\n"
    "                 in a line end: for names that hold line breaks\n";

const char kJobsWriting[] =
    "                 (with --write-embedded no more than the cores by default, each\n"
    "                 holding a whole image file while it writes it; no image file\n"
    "                 is ever written by two at once)\n";

const char kTag[] =
    "usage: quenlow tag [--format text|csv|json] [--stored-size] [--jobs N]\n"
    "                   [--hidden] [--exclude GLOB]... [--files-from FILE] [-0]\n"
    "                   [--codepage N] RULES PATH...\n"
    "       quenlow tag [--write-xmp [--xmp-name image.ext.xmp|image.xmp]]\n"
    "                   [--write-embedded [--keep-mtime]] [--remove-stale]\n"
    "                   [--dry-run] [--stored-size] [--jobs N] [--hidden]\n"
    "                   [--exclude GLOB]... [--files-from FILE] [-0]\n"
    "                   [--codepage N] RULES PATH...\n"
    "Reads the width and height of each image from its file header and prints the\n"
    "attributes of every enabled rule the image passes, with their category paths.\n"
    "The size is the image's as it is shown: an image whose orientation turns it a\n"
    "quarter (EXIF orientations 5 to 8, a HEIF file's own rotation) counts with its\n"
    "width and height exchanged. Videos are taken as images are, at the size their\n"
    "players show: the video track's pixels with their aspect (and a Matroska\n"
    "file's crop and display size), turned by an MP4 or MOV file's matrix.\n"
    "\n"
    "PATH is an image file, read by its content whatever its name; a folder, whose\n"
    "files with an image format's extension (any letter case) are taken recursively\n"
    "in name order, without entering linked folders, and leaving out hidden files\n"
    "and folders and a NAS's unless asked (--hidden); WIDTHxHEIGHT, an image of\n"
    "that size (write ./640x480 for a file of that name); or -, the paths that\n"
    "standard input lists (below).\n";

const char kTagOptions[] =
    "\n"
    "  --format text  one line per image: PATH  WIDTHxHEIGHT  ATTRIBUTE [CATEGORY]...\n"
    "  --format csv   header image,width,height,attribute,category; one record per\n"
    "                 attribute, one with empty attribute fields for an image with\n"
    "                 none\n"
    "  --format json  an array of {\"image\",\"width\",\"height\",\"attributes\":[{\"name\",\n"
    "                 \"category\"}]}, one image per line; a file name that is not\n"
    "                 UTF-8 (possible on Linux) shows each byte that is not as \\xHH\n"
    "                 in text and JSON; CSV holds its bytes as they are, and JSON\n"
    "                 adds them in base64 as \"image_bytes\", so that a script can\n"
    "                 open the file\n"
    "  --stored-size  the width and height as the file stores them, orientation\n"
    "                 ignored (a video's before its matrix turns it)\n"
    "  --write-xmp    instead of listing the attributes, merge them into each image's\n"
    "                 XMP sidecar as keywords: lr:hierarchicalSubject (category parts\n"
    "                 and name joined with |), digiKam:TagsList (joined with /) and\n"
    "                 dc:subject (the name). The rest of a sidecar is kept and the\n"
    "                 image is never touched; a missing sidecar is created. Prints a\n"
    "                 line per image: created or changed (+added -removed keywords),\n"
    "                 removed (a sidecar that --remove-stale left without any\n"
    "                 property: it held nothing else), or unchanged; then a\n"
    "                 summary. Sidecars are read by darktable, digiKam and photo\n"
    "                 servers, and by Lightroom Classic for camera raw files only\n"
    "  --xmp-name F   the sidecar's name: image.ext.xmp (photo.jpg.xmp, the default)\n"
    "                 or image.xmp (photo.xmp). Images that then share a sidecar, as\n"
    "                 a Live Photo's IMG_1.HEIC and IMG_1.MOV, each add their\n"
    "                 keywords to it; --remove-stale takes out what none of them gets\n"
    "  --write-embedded\n"
    "                 merge the same keywords into the XMP inside each JPEG, PNG,\n"
    "                 WebP, TIFF, DNG, HEIF/HEIC, AVIF, JPEG XL and PSD/PSB file, and\n"
    "                 in JPEG, TIFF, DNG and PSD also into the IPTC-IIM Keywords\n"
    "                 (UTF-8, with the Photoshop digest that says XMP and IPTC agree;\n"
    "                 a keyword longer than 64 bytes stays in XMP alone), for\n"
    "                 Lightroom Classic, Windows Explorer and Photos, Apple Photos\n"
    "                 and PhotoPrism, which read no sidecar for these. Keywords the\n"
    "                 file holds only in IPTC go into its XMP too. Nothing else in\n"
    "                 the file changes: every other segment, chunk, box, item,\n"
    "                 resource, directory entry, strip or tile keeps its bytes, and\n"
    "                 the new file is checked for that before it replaces the old\n"
    "                 one. In HEIF and AVIF the packet goes over the old one where it\n"
    "                 fits; else the meta box grows (into a free box after it where\n"
    "                 that has room) and what follows moves, every position that\n"
    "                 points to it following. A bare JPEG XL codestream is wrapped\n"
    "                 into a container as it is; a JPEG XL file that can rebuild the\n"
    "                 JPEG it came from keeps its packet's size (the rebuilt JPEG\n"
    "                 holds it), and is skipped when the keywords do not fit. Camera\n"
    "                 raw files (CR3, CR2, NEF, ARW, ...) are skipped: Lightroom\n"
    "                 Classic keeps their keywords in sidecars, and their structures\n"
    "                 point at places in the file (a CR3 holds a table of absolute\n"
    "                 offsets). Many are TIFF files inside, so a file built as TIFF\n"
    "                 is written only when named .tif or .tiff without DNGVersion in\n"
    "                 its first directory, or named .dng with it. Files of other\n"
    "                 formats and videos are skipped too: their keywords belong in a\n"
    "                 sidecar. Prints a line per image: changed,\n"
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
    "end; the run goes on. Progress shows on stderr when it is a terminal that the\n"
    "results do not go to.\n";

const char kStopping[] =
    "Ctrl-C (on Linux SIGTERM and SIGHUP too) stops the run: the images in hand\n"
    "are finished, what was done is reported, and a last line on stderr says that\n"
    "the run was interrupted; exit status 130 (143 for SIGTERM, 129 for SIGHUP). A\n"
    "second Ctrl-C ends it at once.\n"
    "Output that cannot be written ends it with exit status 2, a closed pipe\n"
    "quietly.\n";

const char kWriteEnd[] =
    "With --write-xmp or --write-embedded, so does a size argument, a sidecar or\n"
    "file that cannot be read, parsed or written (it is left as it was; a read-only\n"
    "file too), and an attribute text that does not convert (nothing is written for\n"
    "that image). Sidecars and files are written to a temporary file in their\n"
    "folder, .NAME.quenlow-XXXXXX, flushed to the disk and renamed over the old one,\n"
    "so that a crash leaves the old file or the new one whole. A write that Ctrl-C\n"
    "meets ends; a second Ctrl-C removes its temporary file. The run first removes\n"
    "the temporary files that a killed run left in the folders it writes into, and\n"
    "no process holds, with a line each (--dry-run: would remove). The lines go out\n"
    "one at a time, the summary last, which tells of an interruption too. A symbolic\n"
    "link stays a link: to the rewritten file, or to where a removed sidecar was,\n"
    "for the next. On Windows a file keeps its attributes and access rules, and one\n"
    "that another program holds open is tried again for a second.\n";

const char kExplain[] =
    "usage: quenlow explain [--codepage N] RULES IMAGE|WIDTHxHEIGHT\n"
    "For every rule: its description, whether it is enabled, each bound the image\n"
    "ratio was compared with (the rule's ratio with the tolerance applied) and\n"
    "whether it held, and the result; then the attributes the image gets. For an\n"
    "image file it shows the size as shown, which the rules are tested with, and\n"
    "the size stored in the file with its orientation; for a video the size its\n"
    "players show before they turn it, with the orientation of its matrix. Ratios\n"
    "are shown to 6 significant digits; where a bound and the image's ratio are\n"
    "not equal but read the same so, the bound takes as many more digits as tell\n"
    "them apart, and its line gives the image's ratio to as many.\n";

const char kCheck[] =
    "usage: quenlow check [--codepage N] RULES\n"
    "Reports every rule that can never match an image of positive width and height,\n"
    "with the reason, every rule that matches every such image (with a tolerance\n"
    "of 5, '> 1:1' passes every ratio above -4), and rules with an operator or\n"
    "type code that is ignored or an attribute name that is empty or only blanks.\n"
    "Exit status 1 when any rule is reported.\n";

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
    "rules as show does. An empty file of that name is taken as new; any other\n"
    "file that is not a rule file (an image, another program's settings) is an\n"
    "error and is never written.\n"
    "\n"
    "  --examples  the example rules: the image's orientation (横長, 縦長, 正方形)\n"
    "              and its usual ratios (4:3, 3:2, 16:9, ...) in category paths\n"
    "              形状\\向き and 形状\\縦横比\n"
    "  --force     replace a rule file of that name, whose rules are lost; without\n"
    "              it a rule file that exists is an error and stays as it is\n";

const char kAdd[] =
    "usage: quenlow add [--category PATH] [--tolerance T] [--off] [--at N]\n"
    "                   [--codepage N] RULES NAME CONDITION\n"
    "Adds a rule that gives the attribute NAME to the images whose ratio passes\n"
    "CONDITION, at the end of the rule set, and prints it as show does, followed\n"
    "by what check finds in it: a rule that can never match, or that matches every\n"
    "image, is reported, and added.\n"
    "NAME is stored as typed; it may not be empty or only blanks, nor hold \\, as\n"
    "in the condition editor. No name or category may hold a line break.\n"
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
    "                     [--stored-size] [--jobs N] [--hidden] [--exclude GLOB]...\n"
    "                     [--files-from FILE] [-0] [--codepage N] RULES PATH...\n"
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
    "rules but not for the ratios. Videos count as images; the first line says how\n"
    "many of them are videos.\n"
    "\n"
    "  --format text    a report for a terminal, at most 80 columns wide\n"
    "  --format json    one object: images, videos (how many of the images),\n"
    "                   unreadable, without_ratio, rules (with the range of ratios\n"
    "                   each passes), categories, unmatched, common_ratios,\n"
    "                   histogram. A file name that is not UTF-8 shows escapes as\n"
    "                   in tag's JSON; an example's image_bytes and unmatched's\n"
    "                   images_bytes (null for a name that is UTF-8) give the\n"
    "                   bytes in base64\n"
    "  --svg FILE       also draws the histogram as an SVG picture, with a band for\n"
    "                   each enabled rule over the ratios it passes after its\n"
    "                   tolerance, labelled with its attribute name; --svg - draws\n"
    "                   it on standard output in place of the report (./- for a\n"
    "                   file of that name)\n"
    "  --all-unmatched  names every image that matches no rule\n"
    "  --stored-size    the width and height as the file stores them, orientation\n"
    "                   ignored (a video's before its matrix turns it)\n";

const char kUntag[] =
    "usage: quenlow untag [--write-xmp [--xmp-name image.ext.xmp|image.xmp]]\n"
    "                     [--write-embedded [--keep-mtime]] [--dry-run]\n"
    "                     [--jobs N] [--hidden] [--exclude GLOB]...\n"
    "                     [--files-from FILE] [-0] [--codepage N] RULES PATH...\n"
    "Takes every keyword that a rule of the file can give (enabled or not) out of\n"
    "each image's sidecar (--write-xmp) and out of the image file itself\n"
    "(--write-embedded): the way back from tag. No other keyword and nothing else\n"
    "is touched, with the same care as tag; PATH as for tag, and the options mean\n"
    "what they mean there. A sidecar left without any property held nothing but\n"
    "these keywords, and is removed; one with other properties keeps them. Prints\n"
    "a line per image and a summary; a sidecar or file that cannot be written\n"
    "gives a line on stderr and exit status 1 at the end. Interruptions and the\n"
    "temporary files of killed runs as for tag.\n";

const char kEdit[] =
    "Opens the rule list dialog on the rules of the file and saves them into it\n"
    "when the dialog is closed; quenlow new makes a rule file to start from.\n";

// A text's words wrapped at 80 columns.
std::string Wrapped(const std::string& text) {
    std::istringstream words(text);
    std::string wrapped, line;
    for (std::string word; words >> word;) {
        if (!line.empty() && line.size() + 1 + word.size() > 80) {
            wrapped += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return wrapped + line + "\n";
}

// The extensions of image files in folders.
std::string Extensions() {
    std::string text = "Extensions:";
    for (const std::string& extension : ImageExtensions()) text += " " + extension;
    return Wrapped(text);
}

}  // namespace

std::string EditElsewhere() {
    return "edit is a command of the Windows tool (the rule list dialog); on any system new, add, set, remove, "
           "enable, disable and move change rule files";
}

std::string HelpText(const std::string& command) {
    if (command.empty()) return kTool;
    if (command == "tag")
        return std::string(kTag) + FormatsRead() + Extensions() + kTagOptions + kWalk + kLists + kJobs + kJobsWriting +
               kCodePage + kReadEnd + kWriteEnd + kStopping;
    if (command == "explain") return std::string(kExplain) + "\n" + kCodePage;
    if (command == "check") return std::string(kCheck) + "\n" + kCodePage;
    if (command == "show") return std::string(kShow) + "\n" + kCodePage;
    if (command == "stats") return std::string(kStats) + kWalk + kLists + kJobs + kCodePage + kReadEnd + kStopping;
    if (command == "new") return std::string(kNew) + kChanges;
    if (command == "add") return std::string(kAdd) + kConditions + kChanges;
    if (command == "set") return std::string(kSet) + kConditions + kChanges;
    if (command == "remove") return std::string(kRemove) + kChanges;
    if (command == "enable" || command == "disable") return std::string(kEnable) + kChanges;
    if (command == "move") return std::string(kMove) + kChanges;
    if (command == "untag") return std::string(kUntag) + "\n" + kWalk + kLists + kJobs + kJobsWriting + kCodePage;
    if (command == "edit") return "usage: quenlow edit RULES\n" + Wrapped(EditElsewhere() + ".") + kEdit;
    throw UsageError("unknown command '" + command + "'");
}

std::string VersionText() {
    std::string text = "quenlow " QUENLOW_VERSION_TEXT "\n";
    for (const LibraryVersion& library : ImageLibraryVersions()) text += library.name + " " + library.version + "\n";
    return text;
}
