#!/usr/bin/env bash
# Runs the Linux command line and the Windows one (under Wine) on the same
# version-6 folders and compares what they did:
#   tests/e2e/compare-cli.sh LINUX_CLI WINDOWS_CLI_EXE
#
# Each case builds its folders under one root, runs the Linux program on them,
# builds them again under the same root and runs the Windows program (with the
# root as a Z: path, standard input from /dev/null). Compared: the exit status,
# standard output, standard error, the report (--report; every value of the JSON
# document, as the SQLite shell reads it; with "--report -", standard output is
# the report, byte for byte as a file of it, LF line ends on both) and every version-7 database (its
# schema, every row of every table in rowid order with the type and quoted value
# of every column, a few header values) and the list of files in the version-7
# folder. The help differs on purpose where it names the places of its platform:
# its default folders and its examples are left out of the comparison.
# Before comparing, each case's root is written as <root> in both outputs and,
# in the lines that held it, "\" as "/"; the Windows program's CR LF line ends
# are taken as LF when every line ends so (a line end without its CR, or a CR
# anywhere else, stays visible as <CR> or a note). Each case also checks its exit
# status, a few lines of its output, that its version-6 folder was only read,
# and that its report matches the report's schema (tests/common/check-report.py).
#
# Prints a unified diff for every difference and exits 1 when there is any.
# Needs bash, coreutils, diff, iconv, the sqlite3 shell, wine and python3 with
# its jsonschema library.
# Environment: WINEPREFIX (default: the "wineprefix" folder of the Windows build
# holding the .exe), VELMORA_E2E_KEEP=1 keeps the work folder.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 LINUX_CLI WINDOWS_CLI_EXE" >&2
  exit 2
fi
linux_cli=$(realpath "$1")
windows_cli=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
example_script=$here/../../examples/make-example.sh
check_report=$here/../common/check-report.py
report_schema=$here/../../run/report.schema.json
for tool in sqlite3 iconv wine diff cmp sha256sum python3; do
  command -v "$tool" >/dev/null || { echo "compare-cli: $tool is missing" >&2; exit 2; }
done
[[ -x $linux_cli ]] || { echo "compare-cli: no Linux command line at $linux_cli" >&2; exit 2; }
[[ -f $windows_cli ]] || { echo "compare-cli: no Windows command line at $windows_cli" >&2; exit 2; }

# One locale for everything: the Windows program's ANSI code page follows it
# under Wine (C gives Windows-1252, which the "utf8-no-bom" case checks), and
# file lists sort the same way everywhere.
export LC_ALL=C
unset LANG LANGUAGE
export WINEPREFIX=${WINEPREFIX:-$(cd "$(dirname "$windows_cli")" && pwd)/wineprefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# A prefix of its own is set up once, before any output is compared.
if [[ ! -d $WINEPREFIX ]]; then
  wine wineboot -i >/dev/null 2>&1 || { echo "compare-cli: wineboot -i failed in $WINEPREFIX" >&2; exit 2; }
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-e2e.XXXXXX")
cleanup() {
  if [[ ${VELMORA_E2E_KEEP:-0} == 1 ]]; then
    echo "compare-cli: work folder kept: $work" >&2
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
mkdir -p "$work/run" "$work/config" "$work/etc" "$work/data"
chmod 700 "$work/run"

# ---------------------------------------------------------------------------
# Version-6 folders. Each builder writes "$1/Velmora 6" (and what else its case
# needs under $1); "$1" is the case's root.

sql() { sqlite3 -init /dev/null -batch "$1"; }

# Text in UTF-8 as UTF-16 with a byte-order mark: $1 is LE or BE. "@LONE@" in the
# text becomes a lone high surrogate (U+D83D), as a damaged file may hold.
utf16() {
  local order=$1 text
  text=$(cat; printf x)
  text=${text%x}
  if [[ $order == LE ]]; then printf '\xff\xfe'; else printf '\xfe\xff'; fi
  while [[ $text == *@LONE@* ]]; do
    printf '%s' "${text%%@LONE@*}" | iconv -f UTF-8 -t "UTF-16$order"
    if [[ $order == LE ]]; then printf '\x3d\xd8'; else printf '\xd8\x3d'; fi
    text=${text#*@LONE@}
  done
  printf '%s' "$text" | iconv -f UTF-8 -t "UTF-16$order"
}

# The four XML files in UTF-8, with CR LF line ends, a lone CR and a lone LF,
# letters of several scripts and one beyond U+FFFF, the entity forms, a control
# character (JSON writes it as \u0001), a repeated key and records that end
# early. "@LONE@" marks where the UTF-16 forms hold a lone surrogate.
xml_ring() {
  printf '%s\r\n' '<?xml version="1.0" encoding="UTF-8"?>' '<RingGames>' '  <RingGame>' \
    "    <GameID>Hold'em – Café 日本 🂡</GameID>" \
    "    <Game>No Limit Hold'em</Game>" \
    '    <Description>&amp;amp; &lt;b&gt; &quot;q&quot; &apos;a&apos; &#233; &#x20AC; Áōŏ Őŝ'$'\x01''end</Description>' \
    '    <Seats>9</Seats>' '  </RingGame>' '  <RingGame>' \
    "    <GameID>Hold'em – Café 日本 🂡</GameID>" '    <Seats>6</Seats>' '  </RingGame>'
  printf '  <RingGame>\r    <GameID>Lone @LONE@ CR</GameID>\n    <Password></Password>\r\n    <Note/>\r\n  </RingGame>\r\n'
  printf '%s\r\n' '  <RingGame>' '    <GameID>Never closed</GameID>' '</RingGames>'
}
xml_tournaments() {
  printf '%s\r\n' '<?xml version="1.0" encoding="UTF-8"?>' '<Tournaments>' \
    '  <Tournament>' '    <GameID>Dimanche – 500 € «garanti»</GameID>' '    <Seats>10</Seats>' \
    '    <Tables>5</Tables>' '    <StopOnChop>Yes</StopOnChop>' '    <PropChop>0</PropChop>' \
    '    <Description>Señor Ünal — 日本 🂡 @LONE@</Description>' '  </Tournament>' \
    '  <Tournament>' '    <GameID>Big</GameID>' '    <Seats>2147483647</Seats>' '    <Tables>2147483647</Tables>' \
    '    <stoponchop>Yes</stoponchop>' '    <PropChop>1</PropChop>' '  </Tournament>' \
    '  <Tournament>' '    <GameID>Bad numbers</GameID>' '    <Seats>x</Seats>' "    <Tables>\$A</Tables>" \
    '  </Tournament>' '</Tournaments>'
}
xml_buddies() {
  printf '%s\r\n' '<?xml version="1.0" encoding="UTF-8"?>' '<BuddyLists>' '  <Buddy>Before any name</Buddy>' \
    '  </List>' '  <List>' '    <Name>Amis &amp; «famille» 日本</Name>' '    <Buddy>Renée</Buddy>' \
    '    <Buddy>Łukasz 🂡</Buddy>' '    <Buddy>quote " and \ back</Buddy>' '  </List>' \
    '  <List>' '    <Name>Amis &amp; «famille» 日本</Name>' '  </List>' \
    '  <List>' '    <Name>Empty</Name>' '  </List>' '</BuddyLists>'
}
xml_blacklist() {
  printf '%s\r\n' '<?xml version="1.0" encoding="UTF-8"?>' '<Blacklists>' '  <Blacklist>' \
    '    <Date>2024-02-29 23:59</Date>' '    <Player>Renée</Player>' '    <IP>203.0.113.7</IP>' \
    '    <PC>A1B2</PC>' '    <Match>Player</Match>' '    <Note>café &amp; 日本 — Áō 🂡</Note>' '  </Blacklist>' \
    '  <Blacklist>' '    <IP>198.51.100.23</IP>' '    <Note>only an IP</Note>' '  </Blacklist>' '</Blacklists>'
}

# The four XML files in an encoding: utf16le, utf16be or utf8 (no byte-order mark).
write_xml() {
  local dir=$1 encoding=$2 kind
  for kind in ring:RingGames tournaments:Tournaments buddies:BuddyLists blacklist:Blacklist; do
    local builder=xml_${kind%%:*} file="$dir/${kind#*:}.xml"
    case $encoding in
      utf16le) "$builder" | utf16 LE >"$file" ;;
      utf16be) "$builder" | utf16 BE >"$file" ;;
      utf8) "$builder" | sed 's/@LONE@//' >"$file" ;;
    esac
  done
}

example_folder() { "$example_script" "$1" >/dev/null; }

build_example() { example_folder "$1/Velmora 6"; }
build_utf16le() { example_folder "$1/Velmora 6"; write_xml "$1/Velmora 6" utf16le; }
build_utf16be() { example_folder "$1/Velmora 6"; write_xml "$1/Velmora 6" utf16be; }
build_utf8_no_bom() { example_folder "$1/Velmora 6"; write_xml "$1/Velmora 6" utf8; }

# Databases holding repeated keys, NULLs, integers, reals, blobs, texts that are
# not UTF-8 (or hold a NUL), names in another letter case, and Players with
# "Custom" and a lower-case "title".
build_values() {
  local dir="$1/Velmora 6"
  example_folder "$dir"
  rm -f "$dir"/*.db
  sql "$dir/System.db" <<'SQL'
CREATE TABLE Settings (Property TEXT, Value);
INSERT INTO Settings VALUES
  ('SiteName', 'First one kept'), ('SiteName', 'repeated key, skipped'), ('sitename', 'other case, kept'),
  ('LobbyPort', 8087), ('Rake', 0.05), ('Huge', 1e300), ('Tiny', -2.5e-300), ('NegativeZero', -0.0),
  ('MaxInt', 9223372036854775807), ('MinInt', -9223372036854775808), ('Blob', x'00FF10'),
  ('NotUtf8', CAST(x'41C328FF' AS TEXT)), ('WithNul', CAST(x'410042' AS TEXT)), ('Empty', ''),
  ('Nothing', NULL), (NULL, 'no name'), ('internetip', 'renamed in any case'), ('adminhash', 'left out'),
  ('APIHash', CAST(x'6B65792D41C328FF' AS TEXT)), ('Controls', 'tab' || char(9) || 'lf' || char(10) || 'cr' || char(13)),
  (CAST(x'C3' AS TEXT), 'name not UTF-8'), ('Currency', '€ 日本 🂡');
SQL
  sql "$dir/Language.db" <<'SQL'
CREATE TABLE Language (Property, Lang1, Lang2, Lang3, Lang4, Lang5);
INSERT INTO Language VALUES
  ('Lobby.Title', 'Lobby', 1, 2.5, x'CAFE', NULL),
  ('Lobby.Title', 'repeated', NULL, NULL, NULL, NULL),
  ('Bad', CAST(x'41C328FF' AS TEXT), CAST(x'FF' AS TEXT), CAST(x'EDA080' AS TEXT), CAST(x'F4908080' AS TEXT),
   CAST(x'C0AF' AS TEXT)),
  (NULL, 'no key', '', ' ', NULL, NULL), (42, 'integer key', -7, 1e-5, x'', CAST(x'E697A5' AS TEXT));
SQL
  sql "$dir/Accounts.db" <<'SQL'
CREATE TABLE House (Name, Value);
INSERT INTO House VALUES ('Rake', 1520.75), ('Rake', 'repeated'), ('TFees', 340), ('Blob', x'01'), (NULL, NULL);
CREATE TABLE Admin (Name TEXT, Value TEXT);
INSERT INTO Admin VALUES ('Manager', 'Accounts,Chat'), ('Manager', 'repeated'), ('Support', CAST(x'FE' AS TEXT));
CREATE TABLE Players (Player, title, Custom, Balance, Logins, Avatar, Note, prake2);
INSERT INTO Players VALUES
  ('Marlow', 'Floor manager', 'M-0001', 12500.5, 1204, x'89504E47', CAST(x'41C328FF' AS TEXT), 1e-3),
  ('Marlow', 'repeated', 'M-9999', 0, 0, NULL, NULL, NULL),
  ('marlow', 'other case', NULL, -1, NULL, NULL, '', 0),
  ('Renée', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (NULL, 'no name', 'x', 1, 2, x'00', 'y', 3);
SQL
  sql "$dir/PlayerNotes.db" <<'SQL'
CREATE TABLE Notes (Author, Subject, Color, Chat, Note);
INSERT INTO Notes VALUES
  ('Marlow', 'Quinn', '#FF0000', 'Yes', 'Calls wide; bluffs the river.'),
  ('Marlow', 'Quinn', '#000000', 'No', 'repeated key, skipped'),
  ('Quinn', 'Marlow', 255, 1, CAST(x'41C328FF' AS TEXT)),
  ('Renée', 'Quinn', NULL, NULL, NULL),
  ('Quinn', 'Renée', '', '', x'00FF'),
  ('Quinn', 'Real', '', '', 3.25),
  ('Quinn', 'Long', '', '', replace(hex(zeroblob(3000)), '00', 'é日🂡'));
SQL
}

# Version-6 databases in WAL mode (the mode is kept in the file); Language.db
# has rows that are only in its -wal file, as a server that was killed leaves it.
build_wal() {
  local dir="$1/Velmora 6" db
  example_folder "$dir"
  for db in System Accounts PlayerNotes; do
    printf 'PRAGMA journal_mode = WAL;\n' | sql "$dir/$db.db" >/dev/null
  done
  sql "$dir/Language.db" >/dev/null <<SQL
PRAGMA journal_mode = WAL;
PRAGMA wal_autocheckpoint = 0;
INSERT INTO Language VALUES ('Wal.Only', 'Only in the log', 'Seulement', NULL, NULL, NULL);
UPDATE Language SET Lang1 = 'Lobby (from the log)' WHERE Property = 'Lobby.Title';
.system cp "$dir/Language.db-wal" "$1/Language.db-wal.kept"
SQL
  mv "$1/Language.db-wal.kept" "$dir/Language.db-wal"
}

build_not_a_database() {
  example_folder "$1/Velmora 6"
  printf 'This is not a database, just some text that is long enough to look like a header.\n' \
    >"$1/Velmora 6/Language.db"
}

build_unknown_player_column() {
  example_folder "$1/Velmora 6"
  printf 'ALTER TABLE Players ADD COLUMN Nickname TEXT;\n' | sql "$1/Velmora 6/Accounts.db"
}

build_bad_utf8_xml() {
  example_folder "$1/Velmora 6"
  printf '\xef\xbb\xbf<RingGames>\r\n  <RingGame>\r\n    <GameID>Caf\xc3</GameID>\r\n  </RingGame>\r\n</RingGames>\r\n' \
    >"$1/Velmora 6/RingGames.xml"
}

# Only two of the eight files, and folders where two others should be.
build_missing_sources() {
  local full="$1/full"
  example_folder "$full"
  mkdir -p "$1/Velmora 6/Language.db" "$1/Velmora 6/Tournaments.xml"
  cp "$full/System.db" "$full/Blacklist.xml" "$1/Velmora 6/"
  rm -rf "$full"
}

# A version-7 folder that already holds a System.db of its own.
build_existing_dest() {
  example_folder "$1/Velmora 6"
  mkdir -p "$1/Velmora 7"
  sql "$1/Velmora 7/System.db" <<<"CREATE TABLE Settings (Property TEXT PRIMARY KEY, Value TEXT);
INSERT INTO Settings VALUES ('SiteName', 'Kept by the operator');"
  cp "$1/Velmora 7/System.db" "$1/System.db.before"
}

build_nothing() { :; }

# ---------------------------------------------------------------------------
# Checks of one case after one program's run, printing what is wrong. They get
# the case's root.

# Declining keeps the old file byte for byte.
check_old_file_kept() {
  cmp -s "$1/System.db.before" "$1/Velmora 7/System.db" || echo "the existing System.db was changed"
}

# --quiet leaves out the count lines and the warnings.
check_quiet() {
  ! grep -aqE ' read, ' "$1.err" || echo "--quiet wrote a count line"
  grep -aqE '^Warning: Ring games: ' "$1.err" || echo "--quiet hid a warning about the data"
}

# A dry run writes nothing: no version-7 folder, or the one there as it was.
check_nothing_written() {
  if [[ -f $1/System.db.before ]]; then
    check_old_file_kept "$1"
    local files
    files=$(cd "$1/Velmora 7" && find . -mindepth 1 -printf '%P\n')
    [[ $files == System.db ]] || echo "the dry run changed the version-7 folder: $files"
  else
    [[ ! -e "$1/Velmora 7" ]] || echo "the dry run made the version-7 folder"
  fi
}

# XML without a byte-order mark is read in Windows-1252 by both programs: "Renée"
# in UTF-8 is stored as the Windows-1252 reading of its bytes.
check_read_as_1252() {
  local expected stored
  expected=$(printf 'Ren\xc3\xa9e' | iconv -f WINDOWS-1252 -t UTF-8 | od -An -tx1 | tr -d ' \n' | tr a-f A-F)
  stored=$(sqlite3 -init /dev/null -readonly "$1/Velmora 7/Blacklist.db" \
    "SELECT hex(Player) FROM Blacklist WHERE Player LIKE 'Ren%'" 2>&1 || true)
  [[ $stored == "$expected" ]] ||
    echo "\"Renée\" (UTF-8 without a byte-order mark) stored as $stored, not as its Windows-1252 reading $expected: the ANSI code page is not Windows-1252"
}

# ---------------------------------------------------------------------------
# The cases: name, builder, expected exit status, check (or "-"), then the
# arguments. In the arguments @v6@ and @v7@ stand for "<root>/Velmora 6" and
# "<root>/Velmora 7", @root@ for the root and @sep@ for the separator, each in
# the form of the program that runs. Expected lines of output are listed in
# expect_<name> (bash functions printing one fragment per line; "\n" stands for
# a line break inside a fragment).

cases=()
add_case() { cases+=("$(printf "%q " "$@")"); }
add_case example build_example 0 - -s @v6@ -d @v7@@sep@ -y
add_case utf16le build_utf16le 5 - -s @v6@ -d @v7@ -y --report @root@@sep@report.json
add_case utf16be build_utf16be 5 - -s @v6@ -d @v7@ -y --report @root@@sep@report.json
add_case utf8-no-bom build_utf8_no_bom 5 check_read_as_1252 -s @v6@ -d @v7@ -y
add_case values build_values 0 - -s @v6@ -d @v7@ -y --report @root@@sep@report.json
add_case wal build_wal 0 - -s @v6@ -d @v7@ -y
add_case not-a-database build_not_a_database 4 - -s @v6@ -d @v7@ -y --report @root@@sep@report.json
add_case unknown-player-column build_unknown_player_column 4 - --source=@v6@ --dest=@v7@ --yes -o accounts
add_case bad-utf8-xml build_bad_utf8_xml 4 - -s @v6@ -d @v7@ -y -o ring,blacklist
add_case missing-sources build_missing_sources 1 - -s @v6@ -d @v7@ -y
add_case declined build_existing_dest 1 check_old_file_kept -s @v6@ -d @v7@ -o system,language
add_case quiet build_utf16le 5 check_quiet -s @v6@ -d @v7@ -y -q
add_case dry-run build_example 0 check_nothing_written -s @v6@ -d @v7@ -y --dry-run --report @root@@sep@report.json
add_case report-to-output build_utf16le 5 - -s @v6@ -d @v7@ -y -o ring,buddies,blacklist --report -
add_case dry-run-declined build_existing_dest 1 check_nothing_written -s @v6@ -d @v7@ -o system,language,ring -n
add_case dry-run-not-created build_example 3 check_nothing_written -s @v6@ -d @v7@ -o notes,buddies --dry-run
add_case dest-not-created build_example 3 - -s @v6@ -d @v7@
add_case blank-source build_example 3 - -s '  ' -d @v7@ -y
add_case no-source-folder build_nothing 3 - -s @v6@ -d @v7@ -y
add_case unknown-kind build_example 2 - -s @v6@ -d @v7@ -y -o system,bogus
add_case unknown-option build_example 2 - -s @v6@ -d @v7@ --overwrite
add_case bundled-options build_example 0 - -yqs@v6@ --dest=@v7@ -onotes,ring --
add_case empty-kinds build_example 2 - -s @v6@ -d @v7@ -y --only=
add_case same-folder build_example 3 - -s @v6@ -d @v6@@sep@ -y
add_case same-folder-spelt-otherwise build_example 3 - -s @v6@ -d "@root@@sep@Velmora 6@sep@.@sep@..@sep@Velmora 6" -y
add_case help build_nothing 0 - --help

expect_example() {
  printf '%s\n' 'Version 7 data folder does not exist:\n<root>/Velmora 7\n\nWould you like to create it now?' \
    'System settings: 21 read, 13 stored, 8 skipped (property not used by version 7) (use --report FILE to list them)' \
    'Player notes: 4 read, 4 stored, 0 skipped\nRing games:' 'Blacklist settings imported'
}
expect_utf16le() {
  printf '%s\n' 'Warning: Ring games: The file RingGames.xml ends inside a record (line 18), which was dropped.' \
    'Ring games: 4 read, 2 stored, 2 skipped (duplicate key: 1, cut off by the end of the file: 1)' \
    'Buddy lists: 4 read, 3 stored, 1 skipped (duplicate key)' \
    "\$.imports[4].skippedRecords[1].line = 18\n\$.imports[4].skippedRecords[1].reason = 'cut off by the end of the file'"
}
expect_utf16be() { expect_utf16le; }
expect_values() {
  printf '%s\n' 'System settings: 22 read, 20 stored, 2 skipped (duplicate key: 1, property not used by version 7: 1)' \
    'Language settings: 5 read, 4 stored, 1 skipped (duplicate key)' \
    'Accounts: 13 read, 10 stored, 3 skipped (duplicate key)' 'Player notes: 7 read, 6 stored, 1 skipped (duplicate key)' \
    "\$.imports[0].skippedRecords[1].rowid = 18\n\$.imports[0].skippedRecords[1].reason = 'property not used by version 7'\n\$.imports[0].skippedRecords[1].detail = 'adminhash'" \
    "\$.imports[3].skippedRecords[0].table = 'Notes'\n\$.imports[3].skippedRecords[0].rowid = 2"
}
expect_quiet() { printf '%s\n' 'Ring game settings imported'; }
expect_dry_run() {
  printf '%s\n' 'Dry run: nothing was imported; the version 7 data folder is as it was.' \
    'Version 7 data folder: <root>/Velmora 7 does not exist: it would be created' \
    'Player notes: would be imported\n  source: <root>/Velmora 6/PlayerNotes.db\n  records: 4 read, 4 stored' \
    "\$.dryRun = 1" "\$.imports[7].wouldImport = 1"
}
expect_dry_run_declined() {
  printf '%s\n' 'System settings: would NOT be imported' \
    '  destination: <root>/Velmora 7/System.db exists: it would be kept' \
    '  replace it? No (standard input is not a terminal; --yes answers Yes)' 'Ring games: would be imported'
}
expect_dry_run_not_created() {
  printf '%s\n' 'does not exist: it would NOT be created, and the run would stop before any import' \
    'Buddy lists: would NOT be imported\n  source: <root>/Velmora 6/BuddyLists.xml\n  records: 3 read, 3 stored'
}
expect_report_to_output() {
  printf '%s\n' "\$.imports[4].skippedRecords[1].line = 18" \
    'Ring game settings imported\nBuddy list settings imported\nBlacklist settings imported'
}
expect_wal() { printf '%s\n' 'Language settings: 18 read, 18 stored'; }
expect_not_a_database() {
  printf '%s\n' 'System settings: 21 read' "\$.outcome = 'failed'" "\$.imports[1].result = 'failed'" \
    'Error: SQLite3 error: file is not a database.\nWhile importing Language settings from:\n<root>/Velmora 6/Language.db'
}
expect_unknown_player_column() { printf '%s\n' 'Error: ' 'While importing Accounts from:\n<root>/Velmora 6/Accounts.db'; }
expect_bad_utf8_xml() {
  printf '%s\n' 'Error: Cannot read file "<root>/Velmora 6/RingGames.xml". It is not valid UTF-8 text.' \
    'While importing Ring games from:\n<root>/Velmora 6/RingGames.xml'
}
expect_missing_sources() {
  printf '%s\n' 'System settings imported\nLanguage settings NOT imported\nAccounts NOT imported' \
    'Tournament settings NOT found/imported\nBuddy list settings NOT found/imported\nBlacklist settings imported' \
    'Error: Cannot find version 6 language database file:\n<root>/Velmora 6/Language.db' \
    'Error: Cannot find version 6 accounts database file:\n<root>/Velmora 6/Accounts.db'
}
expect_declined() {
  printf '%s\n' 'WARNING: System.db database file already exists in destination folder.' \
    '(standard input is not a terminal: answered No; use --yes to replace)' \
    'System settings NOT imported\nLanguage settings imported'
}
expect_dest_not_created() {
  printf '%s\n' 'Version 7 data folder does not exist:\n<root>/Velmora 7\n' \
    '(standard input is not a terminal: answered No; use --yes to create it)'
}
expect_blank_source() { printf '%s\n' 'Error: Data folder paths cannot be blank'; }
expect_no_source_folder() { printf '%s\n' 'Error: Version 6 data folder does not exist:\n<root>/Velmora 6'; }
expect_unknown_kind() { printf '%s\n' "Unknown kind of data 'bogus'"; }
expect_bundled_options() { printf '%s\n' 'Player Notes imported\nRing game settings imported'; }
expect_empty_kinds() { printf '%s\n' 'velmora7-import-cli: No kind of data after -o (--only)'; }
expect_unknown_option() { printf '%s\n' "velmora7-import-cli: Unknown option '--overwrite'."; }
expect_same_folder() { printf '%s\n' 'Error: Version 7 data folder cannot be the same as the version 6 data folder.'; }
expect_same_folder_spelt_otherwise() { expect_same_folder; }
expect_help() { printf '%s\n' 'Usage: velmora7-import-cli [options]' '  --report <FILE>' '  128+n  stopped by signal n'; }
# The help names the places of its own platform; those parts are not compared.
filter_help() { sed -e '/^Default folders (/,/^$/d' -e '/^Examples:$/,$d'; }

# ---------------------------------------------------------------------------
# Running and recording.

# A path of this machine as the Windows program sees it through Wine's Z: drive.
windows_path() { local path=${1//\//\\}; printf 'Z:%s' "$path"; }

# The version-6 folder's files, sizes and contents. The shared-memory index
# ("-shm") beside a database with a log ("-wal") is left out: any reader of such
# a database may make or touch it.
snapshot() {
  [[ -d $1 ]] || { echo "(no folder)"; return; }
  local type name
  (cd "$1" && find . -mindepth 1 -printf '%y %P\n' | sort -k2 | while read -r type name; do
    if [[ $name == *-shm && -f ${name%-shm}-wal ]]; then continue; fi
    if [[ $type == f ]]; then echo "$name $(sha256sum <"$name" | cut -c1-64)"; else echo "$name ($type)"; fi
  done)
}

# Writes an output of one program as it is compared: the root as <root> and, in
# the lines that held it, "\" as "/"; for the Windows program CR LF as LF, with a
# note when a line end lacks its CR; any other CR as <CR>.
normalise() {
  local file=$1 root=$2 side=$3
  if [[ $side == windows ]]; then
    local ends crlf
    ends=$(tr -cd '\n' <"$file" | wc -c)
    crlf=$(grep -ac $'\r$' "$file" || true)
    sed 's/\r$//' "$file" | normalise_paths "$root"
    [[ $ends == "$crlf" ]] || echo "<only $crlf of $ends line ends are CR LF>"
  else
    normalise_paths "$root" <"$file"
  fi
}
normalise_paths() {
  # The root goes in through the environment: "-v" would read its "\" as escapes.
  VELMORA_ROOT=$1 awk '
    function replaced(text, from, to,   out, at) {
      out = ""
      while ((at = index(text, from)) > 0) {
        out = out substr(text, 1, at - 1) to
        text = substr(text, at + length(from))
      }
      return out text
    }
    BEGIN { root = ENVIRON["VELMORA_ROOT"] }
    {
      line = $0
      if (index(line, root) > 0) {
        line = replaced(line, root, "<root>")
        gsub(/\\/, "/", line)
      }
      gsub(/\r/, "<CR>", line)
      print line
    }' | mask_times
}
# The times of a run, which no two runs share, in the report and its dump.
mask_times() {
  sed -E 's/("(started|ended)": ")[^"]*"/\1<time>"/; s/("durationSeconds": )[0-9.]+/\1<seconds>/;
          s/^(\$\.(started|ended) = ).*/\1<time>/; s/^(\$\.durationSeconds = ).*/\1<seconds>/'
}

# The report: every value of the JSON document with its place in it, one a line
# ("$.imports[4].skippedRecords[0].line = 12"), as the SQLite shell reads it (a
# document it cannot read shows as an error).
dump_report() {
  sqlite3 -init /dev/null -batch -noheader -list :memory: \
    "SELECT fullkey || ' = ' || CASE WHEN type IN ('object', 'array') THEN type ELSE quote(atom) END
       FROM json_tree(CAST(readfile('$1') AS TEXT)) ORDER BY id" 2>&1 || echo "(the report is not JSON)"
}

# The version-7 folder: its files, then each database's header values, schema
# and rows.
dump_dest() {
  local dir=$1 db
  echo "-- files of the version-7 folder"
  if [[ ! -d $dir ]]; then
    echo "(no folder)"
    return
  fi
  (cd "$dir" && find . -mindepth 1 -printf '%P %y\n' | sort)
  for db in "$dir"/*.db; do
    [[ -f $db ]] || continue
    echo "-- ${db##*/}"
    dump_database "$db" 2>&1 || echo "(sqlite3 failed: $?)"
  done
}
dump_database() {
  local shell=(sqlite3 -init /dev/null -batch -readonly -noheader -list "$1")
  "${shell[@]}" "SELECT 'encoding ' || encoding FROM pragma_encoding;
    SELECT 'user_version ' || user_version FROM pragma_user_version;
    SELECT 'application_id ' || application_id FROM pragma_application_id;
    SELECT 'journal_mode ' || journal_mode FROM pragma_journal_mode;
    SELECT 'integrity_check ' || integrity_check FROM pragma_integrity_check;
    SELECT 'schema ' || quote(type) || ' ' || quote(name) || ' ' || quote(tbl_name) || ' ' || quote(sql)
      FROM sqlite_master ORDER BY rowid;"
  # One query per table, written by SQL: every column's type and quoted value
  # (quote() ends a text at its first NUL: such a text is shown as its bytes).
  local column="typeof(@) || ' ' || CASE WHEN typeof(@) = 'text' AND instr(CAST(@ AS BLOB), x'00') > 0
    THEN 'bytes ' || quote(CAST(@ AS BLOB)) ELSE quote(@) END"
  column=${column//"'"/"''"}
  "${shell[@]}" "
    SELECT printf('SELECT %s;', quote('table ' || m.name)) || char(10) || 'SELECT '
        || CASE WHEN m.sql LIKE '%WITHOUT ROWID%' THEN '' ELSE 'rowid || '': '' || ' END
        || (SELECT group_concat(c, ' || '' | '' || ')
              FROM (SELECT replace('$column', '@', printf('\"%w\"', name)) AS c
                      FROM pragma_table_info(m.name) ORDER BY cid))
        || printf(' FROM \"%w\" ORDER BY %s;', m.name,
                  CASE WHEN m.sql LIKE '%WITHOUT ROWID%' THEN '1' ELSE 'rowid' END)
      FROM sqlite_master AS m WHERE m.type = 'table' ORDER BY m.name;" | "${shell[@]}"
}

# Runs one program on one case; writes "$record" (what is compared) and
# "$problems" (what its own checks found).
run_side() {
  local side=$1 name=$2 builder=$3 expected=$4 check=$5
  shift 5
  local root=$work/case/$name
  local record=$work/$name.$side.txt problems=$work/$name.$side.problems
  rm -rf "$root"
  mkdir -p "$root"
  "$builder" "$root"

  local form=$root sep=/
  if [[ $side == windows ]]; then
    form=$(windows_path "$root")
    sep=\\
  fi
  local args=() arg
  for arg in "$@"; do
    arg=${arg//@v6@/$form${sep}Velmora 6}
    arg=${arg//@v7@/$form${sep}Velmora 7}
    arg=${arg//@root@/$form}
    arg=${arg//@sep@/$sep}
    args+=("$arg")
  done

  # "--report -": standard output is the report.
  local report_out=0 previous=
  for arg in "$@"; do
    [[ $previous == --report && $arg == - ]] && report_out=1
    previous=$arg
  done

  local before status=0
  before=$(snapshot "$root/Velmora 6")
  if [[ $side == windows ]]; then
    (cd "$root" && wine "$windows_cli" "${args[@]}") </dev/null >"$root.out" 2>"$root.err" || status=$?
  else
    (cd "$root" && XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config XDG_CONFIG_DIRS=$work/etc \
      XDG_DATA_HOME=$work/data "$linux_cli" "${args[@]}") </dev/null >"$root.out" 2>"$root.err" || status=$?
  fi

  {
    echo "-- exit status"
    echo "$status"
    echo "-- standard output"
    if ((report_out)); then
      echo "(the report)"
    elif declare -F "filter_${name//-/_}" >/dev/null; then
      normalise "$root.out" "$form" "$side" | "filter_${name//-/_}"
    else
      normalise "$root.out" "$form" "$side"
    fi
    echo "-- standard error"
    normalise "$root.err" "$form" "$side"
    local report_file=$root/report.json
    ((report_out)) && report_file=$root.out
    if [[ -e $report_file ]]; then
      echo "-- report"
      dump_report "$report_file" >"$root.report"
      normalise_paths "$form" <"$root.report"
    fi
    dump_dest "$root/Velmora 7"
  } >"$record"

  {
    [[ $status == "$expected" ]] || echo "exit status $status, expected $expected"
    ! grep -aq '^(sqlite3 failed' "$record" || echo "a version-7 database could not be dumped"
    if ((report_out)); then
      ! grep -aq $'\r' "$root.out" || echo "the report on standard output holds a CR"
      [[ $(tail -c 2 "$root.out") == "}" ]] || echo "standard output does not end with the report's last line"
    fi
    diff <(echo "$before") <(snapshot "$root/Velmora 6") |
      sed -n -e 's/^< /the version-6 folder changed: before the run: /p' \
        -e 's/^> /the version-6 folder changed: after the run: /p' || true
    local text fragment
    text=$(sed -n '/^-- standard output$/,/^-- files of the version-7 folder$/p' "$record")
    if declare -F "expect_${name//-/_}" >/dev/null; then
      while IFS= read -r fragment; do
        [[ $text == *"${fragment//\\n/$'\n'}"* ]] || echo "no output holds: $fragment"
      done < <("expect_${name//-/_}")
    fi
    if [[ -e $report_file ]] && ! python3 "$check_report" "$report_schema" "$report_file" >"$root.schema"; then
      sed 's/^/the report does not match its schema: /' "$root.schema"
    fi
    [[ $check == - ]] || "$check" "$root"
  } >"$problems"
}

started=$SECONDS
failed=()
for entry in "${cases[@]}"; do
  # Arguments may hold spaces: split the entry again with the shell's own rules.
  eval "set -- $entry"
  name=$1
  case_started=$SECONDS
  run_side linux "$@"
  run_side windows "$@"
  bad=0
  if ! diff -u -a --label "$name: Linux" --label "$name: Windows" \
      "$work/$name.linux.txt" "$work/$name.windows.txt"; then
    bad=1
  fi
  for side in linux windows; do
    if [[ -s $work/$name.$side.problems ]]; then
      bad=1
      sed "s/^/$name ($side): /" "$work/$name.$side.problems"
      echo "$name ($side): its standard output and error were:"
      sed -n '/^-- standard output$/,/^-- files of the version-7 folder$/p' "$work/$name.$side.txt"
    fi
  done
  if ((bad)); then
    failed+=("$name")
    echo "FAIL $name ($((SECONDS - case_started)) s)"
  else
    echo "ok   $name ($((SECONDS - case_started)) s)"
  fi
done

echo "compare-cli: ${#cases[@]} cases in $((SECONDS - started)) s"
if ((${#failed[@]})); then
  echo "compare-cli: the two command lines differ or fail in: ${failed[*]}" >&2
  exit 1
fi
