#!/usr/bin/env python3
"""The Windows command line under Wine reads a version-6 XML file without a
byte-order mark in the system's ANSI code page, whichever it is: Wine takes it
from the locale (LC_ALL): ru_RU gives Windows-1251, ja_JP the double-byte 932,
whose second bytes may be "\\" and whose characters may straddle the pieces a
long line is read in. A file with a byte-order mark is read by its mark; a
UTF-8 file without one is read in the code page all the same, and the warning
names the code page used.
   check-code-pages.py WINE CLI_EXE
Exits 1 naming each case whose stored name is not the one written."""
import os
import pathlib
import sqlite3
import subprocess
import sys
import tempfile

# locale, how the file is written, the name of the ring game, and for UTF-8
# without a mark the code page the warning names (the name is stored as that
# code page reads its bytes)
CASES = [
    ("C.UTF-8", "cp1252", "Café au lait – 5€", None),
    ("ru_RU.UTF-8", "cp1251", "Турнир №1 «Москва»", None),
    ("ja_JP.UTF-8", "cp932", "テーブル表ソ能", None),
    ("ja_JP.UTF-8", "cp932", "表ソ" * 400000 + "終", None),  # a line of 1.6 MB, read in pieces
    ("ja_JP.UTF-8", "utf-8-sig", "Ελληνικά and 日本", None),
    ("ru_RU.UTF-8", "utf-16", "Ёлка 🂡", None),
    ("ru_RU.UTF-8", "utf-8", "Café", "Windows-1251"),
    ("C.UTF-8", "utf-8", "Café", "Windows-1252"),
]


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def main():
    wine, cli = sys.argv[1:3]
    failed = 0
    for number, (locale, encoding, name, warned) in enumerate(CASES):
        with tempfile.TemporaryDirectory() as root:
            source = pathlib.Path(root, "v6")
            source.mkdir()
            xml = f"<RingGames>\r\n<RingGame>\r\n<GameID>{name}</GameID>\r\n<Seats>9</Seats>\r\n</RingGame>\r\n</RingGames>\r\n"
            (source / "RingGames.xml").write_bytes(xml.encode(encoding))
            environment = dict(os.environ, LC_ALL=locale, LANG=locale)
            environment.pop("LANGUAGE", None)
            run = subprocess.run([wine, cli, "-s", windows_path(source), "-d", windows_path(pathlib.Path(root, "v7")),
                                  "-o", "ring", "--yes"], env=environment, stdin=subprocess.DEVNULL,
                                 capture_output=True)
            label = f"case {number + 1} ({locale}, {encoding})"
            database = pathlib.Path(root, "v7", "RingGames.db")
            # A run that warned ends with status 5.
            if run.returncode != (5 if warned else 0) or not database.exists():
                print(f"{label}: exit status {run.returncode}\n{run.stderr.decode(errors='replace')}")
                failed += 1
                continue
            with sqlite3.connect(database) as connection:
                stored = [row[0] for row in connection.execute("SELECT GameID FROM Games")]
            if warned:
                name = name.encode("utf-8").decode(warned.replace("Windows-", "cp"))
                said = (run.stdout + run.stderr).decode(errors="replace")
                if f"read in the ANSI code page ({warned})" not in said:
                    print(f"{label}: the warning does not name {warned}:\n{said}")
                    failed += 1
                    continue
            if stored != [name]:
                shown = [text[:40] + ("..." if len(text) > 40 else "") for text in stored]
                print(f"{label}: stored {shown}, not {name[:40]!r}")
                failed += 1
    print(f"check-code-pages: {len(CASES) - failed} of {len(CASES)} cases read as written")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
