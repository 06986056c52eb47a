#!/usr/bin/env python3
"""Checks a Debian copyright file in the machine-readable form
(https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/):
   check-copyright.py COPYRIGHT SOURCE_DIR
its first paragraph names the format; each Files paragraph has its Copyright
and its License, and each of its patterns names a file of the sources; a
licence given by its name alone has its text in a paragraph of its own, and
each such paragraph is used; the SQLite amalgamation is in the public domain.
Exits 1 naming each problem."""
import glob
import os
import sys

FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"


def paragraphs(text):
    """Each paragraph as {field: value}, a value's continuation lines kept after
    a line end."""
    result = []
    for block in text.strip("\n").split("\n\n"):
        fields = {}
        name = None
        for line in block.split("\n"):
            if line.startswith((" ", "\t")) and name:
                fields[name] += "\n" + line.strip()
            else:
                name, _, value = line.partition(":")
                fields[name] = value.strip()
        result.append(fields)
    return result


def main():
    path, source = sys.argv[1:3]
    header, *rest = paragraphs(open(path, encoding="utf-8").read())
    problems = []
    if header.get("Format") != FORMAT:
        problems.append(f"the first paragraph's Format is not {FORMAT}")
    named, given = set(), set()
    for fields in rest:
        license = fields.get("License", "")
        name, _, licence_text = license.partition("\n")
        if "Files" in fields:
            if not fields.get("Copyright") or not name:
                problems.append(f"Files: {fields['Files']}: no Copyright or no License")
            if not licence_text:
                named.add(name)
            for pattern in fields["Files"].split():
                if not glob.glob(os.path.join(source, pattern)):
                    problems.append(f"Files: {pattern} names no file of the sources")
        elif name and licence_text:
            given.add(name)
        else:
            problems.append(f"a paragraph that is neither Files nor a licence's text: {fields}")
    problems += [f"License: {name} has no text" for name in sorted(named - given)]
    problems += [f"License: {name} is not used" for name in sorted(given - named)]
    if not any("third_party/sqlite/sqlite3.c" in fields.get("Files", "").split()
               and fields.get("License") == "public-domain" for fields in rest):
        problems.append("no Files paragraph gives third_party/sqlite/sqlite3.c the licence public-domain")
    for problem in problems:
        print(f"{path}: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
