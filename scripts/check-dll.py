#!/usr/bin/env python3
"""Static checks of the 32-bit product DLL and programs, read with the i686 objdump.
usage: check-dll.py OBJDUMP DLL DEFINITION [PROGRAM...]
       check-dll.py --sources BINARY...
- the DLL and every program are i686 code that imports only DLLs that every Windows has;
- the DLL's export table holds exactly the entries of the module definition, by plain name;
- every entry returns with the stdcall convention, popping exactly its argument bytes;
- the aspect-ratio test is SSE2 double arithmetic, with no x87 instruction in it;
- the DLL links no copyleft code, so that it stays under the project's own licence.
The libraries that each binary links are found by the text their code leaves in it; --sources
prints the Debian source packages of those that the binaries named link, one a line.
"""
import re
import subprocess
import sys

# Argument bytes each entry removes from the stack.
ARGUMENT_BYTES = {
    "acGetVersion": 0, "acGetSummary": 0, "acGetRequireOfPIState": 0,
    "acLoadConfig": 4, "acSaveConfig": 8, "acConfigDlg": 8, "acReleaseConfig": 4,
    "acGetAC": 8, "acGetAttNum": 4, "acGetAttName": 8, "acGetCatPath": 8, "acReleaseAC": 4,
}
# The last three for Exiv2 in the tool: process modules, the shell's folders, sockets.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "advapi32.dll", "msvcrt.dll",
               "psapi.dll", "shell32.dll", "ws2_32.dll"}
MATCHES_SYMBOL = "__ZNK9Condition7MatchesEii"
# Code of others that the binaries may link: its name, the Debian source packages of it that the
# release's source archive holds, whether its licence is copyleft without a linking exception, and text
# that its code leaves in a binary, stripped or not (type names of its classes, its version or copyright
# strings, its assertions' file names). GCC's runtime is under its runtime library exception, which asks
# for no source, and is a system library to the GPL-3 (the compiler's): the archive leaves GCC out.
LIBRARIES = [
    ("Exiv2", ["exiv2"], True, rb"N5Exiv2\d"),
    ("expat", ["expat"], False, rb"expat_\d+\.\d+\.\d+"),
    ("libheif", ["libheif"], True, rb"N4heif\d"),
    ("libjxl", ["jpeg-xl"], False, rb"lib/jxl/\w+\.(?:h|cc)"),
    ("highway", ["highway"], False, rb"hwy/\w+\.(?:h|cc)"),
    ("brotli", ["brotli"], False, rb"timedownlifeleftbackcodedata"),  # its dictionary
    ("lcms2", ["lcms2"], False, rb"lcms2/src/cms\w+\.c"),
    ("zlib", ["zlib"], False, rb"inflate \d[\d.]* Copyright"),
    ("mingw-w64 runtime", ["mingw-w64"], False, rb"Mingw-w64 runtime failure"),
    ("winpthreads", ["mingw-w64"], False, rb"winpthreads"),
    ("libgcc", [], False, rb"libgcc_s_\w+-1\.dll"),
    ("libstdc++", [], False, rb"St9exception"),
    ("Boost", ["boost1.74"], False, rb"N5boost\d"),
    ("CLI11", ["cli11"], False, rb"N3CLI\d"),
]


def objdump(tool, *args):
    return subprocess.run([tool, *args], check=True, capture_output=True, text=True).stdout


def exported_names(headers):
    table = headers.split("[Ordinal/Name Pointer] Table", 1)[1]
    return {m.group(1) for m in re.finditer(r"^\s*\[\s*\d+\]\s+(\S+)$", table, re.M)}


def functions(disassembly):
    """Maps each symbol to the instructions of its block (the symbol's .cold part included)."""
    blocks, current = {}, None
    for line in disassembly.splitlines():
        label = re.match(r"^[0-9a-f]+ <(.+)>:$", line)
        if label:
            current = blocks.setdefault(label.group(1).removesuffix(".cold"), [])
        elif current is not None and "\t" in line:
            parts = line.split("\t")
            if len(parts) >= 3:
                current.append(parts[2].strip())
    return blocks


def imports_of(headers):
    return {m.lower() for m in re.findall(r"DLL Name: (\S+)", headers)}


def check_binary(tool, path, failures):
    """The headers of an i686 binary that imports system DLLs only, or None."""
    # The i686 objdump refuses any other machine's code.
    result = subprocess.run([tool, "-p", path], capture_output=True, text=True)
    if result.returncode != 0 or "file format pei-i386" not in result.stdout:
        error = result.stderr.strip()
        failures.append(f"{path}: not i686 code" + (f" ({error})" if error else ""))
        return None
    imports = imports_of(result.stdout)
    if not imports <= SYSTEM_DLLS:
        failures.append(f"{path}: imports non-system DLLs: {sorted(imports - SYSTEM_DLLS)}")
    return result.stdout


def linked_libraries(path):
    with open(path, "rb") as f:
        data = f.read()
    return [library for library in LIBRARIES if re.search(library[3], data)]


def report(failures):
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


def main(tool, dll, definition, *programs):
    failures = []
    with open(definition) as f:
        wanted = {line.split()[0] for line in f if line.startswith((" ", "\t")) and line.strip()}

    for program in programs:
        check_binary(tool, program, failures)
    headers = check_binary(tool, dll, failures)
    if headers is None:
        return report(failures)
    exported = exported_names(headers)
    if exported != wanted:
        failures.append(f"exports {sorted(exported)} differ from {sorted(wanted)}")

    linked = {path: [library[0] for library in linked_libraries(path)] for path in (dll, *programs)}
    copyleft = [name for name, _, strong, _ in linked_libraries(dll) if strong]
    if copyleft:
        failures.append(f"{dll}: links copyleft code: {copyleft}")

    blocks = functions(objdump(tool, "-d", dll))
    for name in sorted(wanted):
        size = ARGUMENT_BYTES.get(name)
        if size is None:
            failures.append(f"{name}: no known argument size")
            continue
        code = blocks.get(f"_{name}@{size}")
        if code is None:
            failures.append(f"{name}: no stdcall function _{name}@{size}")
            continue
        returns = [i for i in code if re.match(r"ret[lw]?\b", i)]
        expected = f"ret    ${size:#x}" if size else "ret"
        if not returns or any(r != expected for r in returns):
            failures.append(f"{name}: returns {returns}, want {expected!r}")

    matches = blocks.get(MATCHES_SYMBOL, [])
    x87 = [i for i in matches if re.match(r"f[a-z]+\b", i) and not i.startswith("fxsave")]
    if not any(i.startswith("divsd") for i in matches) or x87:
        failures.append(f"aspect-ratio test is not SSE2 double arithmetic: {x87 or 'no divsd'}")

    if failures:
        return report(failures)
    print(f"{len(wanted)} stdcall exports, imports {sorted(imports_of(headers))}, SSE2 aspect-ratio test"
          f"{', programs i686 with system imports' if programs else ''}: ok")
    for path, names in linked.items():
        print(f"{path} links {', '.join(names)}")
    return 0


def sources(*binaries):
    names = {package for path in binaries for library in linked_libraries(path) for package in library[1]}
    print("\n".join(sorted(names)))
    return 0


if __name__ == "__main__":
    if sys.argv[1:2] == ["--sources"]:
        sys.exit(sources(*sys.argv[2:]))
    sys.exit(main(*sys.argv[1:]))
