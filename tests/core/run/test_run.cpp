// The import run shared by the window and the command line: the run table, its
// checks, its order, its summary, the lock on the destination, stops, the way
// an error ends it, and the default folders.
#include "TestSupport.h"

#include "run/ImportRun.h"
#include "host/FileSystem.h"
#include "text/Error.h"
#include "host/Path.h"
#include "text/Unicode.h"

#include <filesystem>
#include <set>

namespace {
// Ticks the rows at the given positions of the run table and leaves the rest unticked:
// Only({System, Language}) sets entries 0 and 1. An index is used as it is, so it must be a real
// position in the table.
TSelection Only(std::initializer_list<int> indexes)
{
    // The empty braces start every entry at false; the loop below only ever sets entries to true.
    TSelection selection{};
    for (const int index : indexes)
        selection[std::size_t(index)] = true;
    return selection;
}
// These are positions in the run table, where "system" comes first and "language" second. The
// table's own test pins that order; if it changes, the two constants must follow.
constexpr int System = 0;
constexpr int Language = 1;
// One true for each of the eight kinds, so it has to grow with the table.
const TSelection All{true, true, true, true, true, true, true, true};
const TSelection None{};

// The summary of a run in which none of the eight imports brought anything in: one line for each
// kind, in run order, each ended by CR LF. The first four kinds say "NOT imported", the last four
// "NOT found/imported".
const std::string EightFalseLines =
    "System settings NOT imported\r\nLanguage settings NOT imported\r\nAccounts NOT imported\r\n"
    "Player Notes NOT imported\r\nRing game settings NOT found/imported\r\n"
    "Tournament settings NOT found/imported\r\nBuddy list settings NOT found/imported\r\n"
    "Blacklist settings NOT found/imported\r\n";

// The expected boxes start with the kind of the message, because BoxLines gives each box as its
// kind, a colon and its text.
const std::string SameFolderBox = "Error: Version 7 data folder cannot be the same as the version 6 data folder.";
const std::string RunningBox = "Error: Version 7 is currently running. You must close it down before importing data.";
const std::string BlankBox = "Error: Data folder paths cannot be blank";

// The separator as a string of length one, so that it can be joined to other strings with + on
// either side.
const std::u16string Separator(1, PathSeparator);

// Each test case built on this gets two empty folders, "v6" and "v7", a scripted host and an empty
// list of status texts. doctest builds the fixture anew each time it enters the body, once for
// each leaf subcase, so no files or boxes pass from one subcase to the next.
struct TRunFixture
{
    TTempFolder Dir;
    TScriptedHost Host;
    // The texts given to the status callback, in order. A run that gets past its checks leaves
    // "Importing..." and then an empty text; one stopped by a check leaves nothing.
    std::vector<std::string> Status;

    TRunFixture()
    {
        MakeFolder(Dir.Path("v6"));
        MakeFolder(Dir.Path("v7"));
        // The stop request lives outside the fixture, so one left behind would interrupt the next
        // run. It is cleared here and again in the destructor, which also runs when a REQUIRE ends
        // the test early.
        ClearStopRequest();
    }
    ~TRunFixture() { ClearStopRequest(); }

    std::u16string P(std::string_view relative) const { return Dir.Path(relative); }
    // Runs the imports with the fixture's host and gathers the status texts. Neither the host nor
    // Status is reset first, so a test that runs twice sees the boxes of both runs unless it
    // replaces the host in between.
    TRunResult Run(std::u16string_view source, std::u16string_view dest, const TSelection &ticked)
    {
        TRunResult result =
            RunImports(Host, source, dest, ticked, [this](std::u16string_view text) { Status.push_back(U8(text)); });
        // Done before the caller checks anything, so the report of a stopped or failed run is
        // handed over as well.
        KeepReportForSchemaCheck(result.Report);
        return result;
    }
    // Writes a language source of a single row into a folder below the temporary one. Imported,
    // the row reads back as "P|1|2|3|4|5".
    void WriteLanguage(std::string_view folder) const
    {
        ExecSql(P(std::string(folder) + "/Language.db"),
                "CREATE TABLE Language (Property, Lang1, Lang2, Lang3, Lang4, Lang5);"
                "INSERT INTO Language VALUES ('P', '1', '2', '3', '4', '5');");
    }
    // Writes a system source of a single row, enough for the import to succeed and give "System
    // settings imported".
    void WriteSystem(std::string_view folder) const
    {
        ExecSql(P(std::string(folder) + "/System.db"),
                "CREATE TABLE Settings (Property, Value); INSERT INTO Settings VALUES ('Title', 'Room');");
    }
};
}

// Checks what the rest of the run relies on in the table: every row is filled in, no kind, label
// or destination file occurs twice, and a kind leads back to its own row.
TEST_CASE("the run table")
{
    REQUIRE(RunTable.size() == std::size_t(ImportCount));
    std::set<std::u16string_view> kinds;
    std::set<std::u16string> labels, destFiles;
    std::u16string joined;
    for (std::size_t i = 0; i < RunTable.size(); ++i) {
        const TImportKind &row = RunTable[i];
        CAPTURE(U8(row.Kind()));
        CHECK(!row.Kind().empty());
        // The second member of what insert returns is false when the value was in the set already,
        // so a duplicate fails here, at the row that repeats it.
        CHECK(kinds.insert(row.Kind()).second);
        CHECK(RunTableIndexOfKind(row.Kind()) == int(i));
        // A REQUIRE, since the lines below read through the pointer.
        REQUIRE(row.Frame != nullptr);
        CHECK(bool(row.Import));
        CHECK(!row.Label().empty());
        CHECK(labels.insert(row.Label()).second);
        CHECK(!row.Frame->SourceFile.empty());
        CHECK(!row.Frame->DestFile.empty());
        // Two rows with one destination file would have one import replace what the other had just
        // written.
        CHECK(destFiles.insert(row.Frame->DestFile).second);
        CHECK(!row.ImportedLine.empty());
        CHECK(!row.NotImportedLine.empty());
        // Builds the expected list with a comma before every kind but the first: "system", then
        // "system,language", and so on.
        joined += (joined.empty() ? u"" : u",") + std::u16string(row.Kind());
    }
    CHECK(U8(RunTableKinds()) == U8(joined));
    // The check above compares the list with the table itself and would pass in any order. The
    // literal text fixes the order, on which the index constants and the expected summaries of
    // this file depend.
    CHECK(U8(RunTableKinds()) == "system,language,accounts,notes,ring,tournaments,buddies,blacklist");
    // The lookup takes whole kinds exactly as written: the empty text, another letter case, a
    // plural, a list of two kinds and a leading blank all give -1.
    for (const std::u16string_view unknown : {u"", u"System", u"systems", u"system,language", u" ring"}) {
        CAPTURE(U8(unknown));
        CHECK(RunTableIndexOfKind(unknown) == -1);
    }
}

// Each row's import runs through the row's own frame: its source file, its
// message for a missing source, its destination file and its question.
TEST_CASE("each row's import uses the row's frame")
{
    for (const TImportKind &row : RunTable) {
        CAPTURE(U8(row.Kind()));
        TImportFixture fixture;
        const TImportFrame &frame = *row.Frame;
        const std::u16string source = JoinPath(fixture.Folders.Source, frame.SourceFile);
        // The source folder has no file for this row yet, so the import returns false. It shows
        // one box with the frame's message and the full path, or none at all if the frame has no
        // such message.
        CHECK(!row.Import(fixture.Folders, fixture.Host));
        CHECK(fixture.Host.BoxLines()
              == (frame.MissingSourceMessage.empty()
                      ? std::vector<std::string>{}
                      : std::vector<std::string>{"Error: " + U8(frame.MissingSourceMessage) + U8(source)}));

        // Without this the box for the missing source would still be in the list compared below.
        fixture.Host.Boxes.clear();
        // An empty file is enough: the overwrite question comes before the import could fail on
        // what the source holds.
        WriteAll(source, "");
        WriteAll(JoinPath(fixture.Folders.Dest, frame.DestFile), "old");
        // The test scripts no answer to the question, and the import ends without success.
        CHECK(!row.Import(fixture.Folders, fixture.Host));
        CHECK(fixture.Host.BoxLines()
              == std::vector<std::string>{"Warning: WARNING: " + U8(frame.DestFile)
                                          + " database file already exists in destination folder. Do you want to "
                                            "overwrite it?"});
        // Only the old file is in the destination, so an import that is turned down leaves no
        // half-built file beside it.
        CHECK(FolderEntries(fixture.Folders.Dest) == std::vector<std::string>{U8(frame.DestFile)});
    }
}

// Each row is a pair of folder texts that a check refuses. All kinds are ticked and a usable
// language source is present, so a run that got past the check would show up in the status texts
// or in the destination.
TEST_CASE_FIXTURE(TRunFixture, "checks that stop the run")
{
    struct TCase
    {
        const char *Name;
        std::u16string Source, Dest;
        // Whether the host reports version 7 as running.
        bool Running;
        std::string Box;
    };
    const std::u16string v6 = P("v6"), v7 = P("v7");
    // The first row breaks two rules at once and expects only the box about the running program,
    // so that check comes before the one for blank paths. Blanks and control characters around a
    // path are dropped, then one trailing separator: "v6/" and "  v6 " both become "v6" and count
    // as the same folder. The last two rows show the cleaned path in the message, without the
    // separator that was typed.
    const TCase cases[] = {
        {"running, even with blank folders", u"", u"", true, RunningBox},
        {"running", v6, v7, true, RunningBox},
        {"source blank", u"", v7, false, BlankBox},
        {"dest of blanks and controls", v6, u" \t\x01 ", false, BlankBox},
        {"same text", v6, v6, false, SameFolderBox},
        {"same after one trailing separator", v6 + Separator, u"  " + v6 + u" ", false, SameFolderBox},
        {"same folder through a dot", v6, v6 + Separator + u"." + Separator, false, SameFolderBox},
#ifdef _WIN32
        {"same text but for letter case", v6 + u"\\", P("V6"), false, SameFolderBox},
        {"a drive root", u"C:\\", u"c:\\", false, SameFolderBox},
#else
        {"the root keeps its slash", u"/", u"/", false, SameFolderBox},
        {"same folder through a link", v6, P("link-to-v6"), false, SameFolderBox},
#endif
        {"source missing", P("nowhere") + Separator, v7, false,
         "Error: Version 6 data folder does not exist:\r" + U8(P("nowhere"))},
        {"source is a file", P("file"), v7, false, "Error: Version 6 data folder does not exist:\r" + U8(P("file"))},
    };
    for (const TCase &row : cases) {
        // doctest tells the subcases of one line apart by their names, so each row needs a name of
        // its own. One row runs in each pass through the body, with fresh folders.
        SUBCASE(row.Name)
        {
#ifndef _WIN32
            // Two texts that differ but lead to one folder; the row that uses the link exists only
            // on this side of the #ifdef.
            std::filesystem::create_directory_symlink(std::filesystem::path(P("v6")),
                                                      std::filesystem::path(P("link-to-v6")));
#endif
            WriteAll(P("file"), "x");
            WriteLanguage("v6");
            Host.Running = row.Running;
            const TRunResult result = Run(row.Source, row.Dest, All);
            CHECK(result.Outcome == TRunOutcome::Stopped);
            // Exactly one box: the first check that fails ends the run, and the later ones are not
            // reached.
            CHECK(Host.BoxLines() == std::vector<std::string>{row.Box});
            CHECK(Status.empty());
            CHECK(FolderEntries(P("v7")).empty());
            // SQLite can create a missing database when it opens one, so this shows that the
            // source was not opened that way.
            CHECK(!Exists(P("v6/System.db")));
            // A refusal is told in a box and is not passed on as an error.
            CHECK(Host.Errors.empty());
        }
    }
}

TEST_CASE_FIXTURE(TRunFixture, "letter case and a doubled separator")
{
    // Letter case counts on Linux, not on Windows; only one trailing separator
    // is removed.
    MakeFolder(P("V6"));
    WriteLanguage("v6");
    TRunResult result = Run(P("v6"), P("V6"), Only({Language}));
#ifdef _WIN32
    CHECK(result.Outcome == TRunOutcome::Stopped);
    CHECK(Host.BoxLines() == std::vector<std::string>{SameFolderBox});
#else
    CHECK(result.Outcome == TRunOutcome::Completed);
    CHECK(Host.BoxLines() == std::vector<std::string>{"Information: Language settings imported\r\n"});
#endif

    // A fresh host drops the boxes of the first run, so the last check sees only those of the
    // second.
    Host = TScriptedHost();
    result = Run(P("v6") + Separator + Separator, P("v6"), None);
    // "v6<separator>" and "v6" name one folder: stopped by the identity check.
    CHECK(result.Outcome == TRunOutcome::Stopped);
    CHECK(Host.BoxLines() == std::vector<std::string>{SameFolderBox});
}

// The answer decides both the folder and the outcome: Yes creates it and the run goes on, while No
// and Cancel alike stop the run with nothing created.
TEST_CASE_FIXTURE(TRunFixture, "a missing destination is created only on Yes")
{
    TAnswer answer = TAnswer::Yes;
    bool created = true;
    SUBCASE("Yes") { answer = TAnswer::Yes, created = true; }
    SUBCASE("No") { answer = TAnswer::No, created = false; }
    SUBCASE("Cancel") { answer = TAnswer::Cancel, created = false; }
    // None of the three levels exists, so a Yes has to create the parents as well.
    const std::u16string dest = P("new/deep/v7");
    Host.Answers = {answer};
    // The separator added here is missing from the path in the question. With nothing ticked, no
    // import can add boxes of its own.
    const TRunResult result = Run(P("v6"), dest + Separator, None);
    CHECK(Host.BoxLines()
          == std::vector<std::string>{"Confirm: Version 7 data folder does not exist:\r" + U8(dest)
                                      + "\r\rWould you like to create it now?"});
    CHECK(Exists(dest) == created);
    CHECK(result.Outcome == (created ? TRunOutcome::Completed : TRunOutcome::Stopped));
    // With nothing ticked the run still shows the status line, and no summary.
    CHECK(Status == (created ? std::vector<std::string>{"Importing...", ""} : std::vector<std::string>{}));
    // Nothing of the run's own, such as a file for the lock, stays in the new folder.
    if (created)
        CHECK(FolderEntries(dest).empty());
}

TEST_CASE_FIXTURE(TRunFixture, "a destination that cannot be created")
{
    WriteAll(P("file"), "x");
    // The path leads through a regular file, so no folder can be made there although the answer is
    // Yes.
    const std::u16string dest = P("file/v7");
    Host.Answers = {TAnswer::Yes};
    const TRunResult result = Run(P("v6"), dest, All);
    CHECK(result.Outcome == TRunOutcome::Stopped);
    // The first box is the question and the second the error. The count is required because the
    // next line reads the second box by its index.
    REQUIRE(Host.Boxes.size() == 2);
    CHECK(Host.BoxLines()[1] == "Error: Error creating folder path:\r" + U8(dest));
    CHECK(Status.empty());
}

TEST_CASE_FIXTURE(TRunFixture, "the summary lists every import in run order")
{
    const TRunResult result = Run(P("v6"), P("v7"), All);
    // Completed means that the run reached its end, not that anything was imported; AllImported
    // tells that apart.
    CHECK(result.Outcome == TRunOutcome::Completed);
    CHECK(!result.AllImported);
    CHECK(U8(result.Summary) == EightFalseLines);
    // Each import with a database source says what is missing, in run order,
    // before the summary.
    const std::string v6 = U8(P("v6")) + U8(Separator);
    CHECK(Host.BoxLines()
          == std::vector<std::string>{"Error: Cannot find version 6 system database file:\r" + v6 + "System.db",
                                      "Error: Cannot find version 6 language database file:\r" + v6 + "Language.db",
                                      "Error: Cannot find version 6 accounts database file:\r" + v6 + "Accounts.db",
                                      "Error: Cannot find version 6 player notes database file:\r" + v6
                                          + "PlayerNotes.db",
                                      "Information: " + EightFalseLines});
    CHECK(Status == std::vector<std::string>{"Importing...", ""});
    CHECK(FolderEntries(P("v7")).empty());
}

TEST_CASE_FIXTURE(TRunFixture, "the imported line, with the folders as typed")
{
    // Blanks and separators around both folder texts must not reach the file paths: the source is
    // found and the result lands in v7 itself.
    WriteLanguage("v6");
    const TRunResult result = Run(u" " + P("v6") + Separator + u" ", P("v7") + Separator, Only({Language}));
    CHECK(result.Outcome == TRunOutcome::Completed);
    CHECK(result.AllImported);
    CHECK(U8(result.Summary) == "Language settings imported\r\n");
    CHECK(Host.BoxLines() == std::vector<std::string>{"Information: Language settings imported\r\n"});
    CHECK(QueryRows(P("v7/Language.db"), "SELECT * FROM Language") == std::vector<std::string>{"P|1|2|3|4|5"});
    CHECK(Host.Counts == std::vector<std::string>{"Language settings: 1 read, 1 stored, 0 skipped"});
}

TEST_CASE_FIXTURE(TRunFixture, "an error ends the run")
{
    // A valid database without the table the import reads, so the failure comes from SQLite in the
    // middle of the run and not from a check before it.
    ExecSql(P("v6/Language.db"), "CREATE TABLE Other (X);");
    // A source for an import that comes after Language in run order; the empty destination at the
    // end shows that it was not reached.
    WriteAll(P("v6/RingGames.xml"), "<RingGame>\n<GameID>1</GameID>\n</RingGame>\n");
    const TRunResult result = Run(P("v6"), P("v7"), All);
    CHECK(result.Outcome == TRunOutcome::Failed);
    CHECK(Host.Errors == std::vector<std::string>{"SQLite3 error: no such table: Language"});
    // The context names the import and the source file it was reading, apart from the text of the
    // error itself.
    CHECK(Host.ErrorContexts
          == std::vector<std::string>{"While importing Language settings from:\r" + U8(P("v6/Language.db"))});
    // Only System ran before the error; no summary box, and the later imports
    // never ran.
    CHECK(Host.BoxLines()
          == std::vector<std::string>{"Error: Cannot find version 6 system database file:\r" + U8(P("v6/System.db"))});
    CHECK(Status == std::vector<std::string>{"Importing...", ""});
    CHECK(FolderEntries(P("v7")).empty());
}

// A folder text holding bytes that are not UTF-8 (as a command line or an
// environment may give it) is refused before anything is created, instead of
// the data going to a folder of another name.
TEST_CASE_FIXTURE(TRunFixture, "a folder path that is not UTF-8 is refused")
{
    bool inDestination = false;
    SUBCASE("source") { inDestination = false; }
    SUBCASE("destination") { inDestination = true; }
    WriteLanguage("v6");
    // Two bytes that form no valid UTF-8. The decoder keeps them in an escaped form, which the run
    // can recognise and refuse.
    const std::u16string bad = P("caf") + DecodeUtf8Escaping("\xE9\xFF") + Separator;
    // Were the run to ask whether to create the folder, this Yes would let it, and the check of
    // the folder's entries below would fail.
    Host.Answers = {TAnswer::Yes};
    const TRunResult result = inDestination ? Run(P("v6"), bad, All) : Run(bad, P("v7"), All);
    CHECK(result.Outcome == TRunOutcome::Stopped);
    // The bytes are shown as plain text, a backslash, an x and two hex digits each, and the
    // trailing separator is gone.
    const std::string shown = U8(JoinPath(Dir.Path(), u"caf\\xE9\\xFF"));
    CHECK(Host.BoxLines() == std::vector<std::string>{"Error: Data folder path is not valid UTF-8 text:\r" + shown});
    CHECK(U8(InvalidPathMessage(P("caf") + DecodeUtf8Escaping("\xE9\xFF")))
          == "Data folder path is not valid UTF-8 text:\r" + shown);
    CHECK(Status.empty());
    // No folder was created under any spelling of the bad name.
    CHECK(FolderEntries(Dir.Path()) == std::vector<std::string>{"v6", "v7"});
    CHECK(FolderEntries(P("v7")).empty());
}

TEST_CASE_FIXTURE(TRunFixture, "a destination that is the root alone")
{
    Host.Answers = {TAnswer::Yes};
#ifdef _WIN32
    // A single backslash becomes the empty path, which cannot be created; the
    // error travels as an error.
    const TRunResult result = Run(P("v6"), u"\\", None);
    // Failed, not Stopped: the exception ends the run and reaches the host's errors, unlike the
    // folder through a file above, which ends in a box.
    CHECK(result.Outcome == TRunOutcome::Failed);
    CHECK(Host.Errors == std::vector<std::string>{"Unable to create directory"});
#else
    // "/" alone keeps its slash, so there is no empty path to create.
    const TRunResult result = Run(P("v6"), u"/", None);
    // The root exists, so there is nothing to create, and with nothing ticked no import writes
    // into it.
    CHECK(result.Outcome == TRunOutcome::Completed);
    CHECK(Host.Errors.empty());
#endif
}

// One run at a time per destination folder: a second run would replace the
// first one's files halfway. The lock is held for the run and no longer.
TEST_CASE_FIXTURE(TRunFixture, "the lock on the destination")
{
    SUBCASE("a second lock on the same folder fails while the first is held")
    {
        // Held by pointer so that it can be destroyed, and the folder let go, while the other
        // locks live on.
        auto first = std::make_unique<TFolderLock>();
        CHECK(first->TryAcquire(P("v7")));
        TFolderLock second;
        CHECK(!second.TryAcquire(P("v7")));
        // "v7/." is another text for the same folder, so the lock has to go by the folder and not
        // by its spelling.
        CHECK(!second.TryAcquire(P("v7") + Separator + u"."));
        TFolderLock other;
        // A lock covers one folder only: v6 can be taken while v7 is held.
        CHECK(other.TryAcquire(P("v6")));
        first.reset();
        // The object that failed twice can be used again once the folder is free.
        CHECK(second.TryAcquire(P("v7")));
    }
    SUBCASE("a run into a locked folder stops and touches nothing")
    {
        // The two inner subcases share all that follows, so the outer one runs twice, each time
        // from fresh folders.
        std::u16string dest = P("v7");
        SUBCASE("the same text") {}
        SUBCASE("another text of the same folder") { dest += Separator + u"."; }
        WriteLanguage("v6");
        // What the other run is building stays where it is.
        WriteAll(P("v7/Language.db.importing-0123456789ab"), "the other run's file");
        // The lock has to keep out another holder in the same process too, as here both belong to
        // the test.
        TFolderLock held;
        REQUIRE(held.TryAcquire(P("v7")));
        const TRunResult result = Run(P("v6"), dest, All);
        CHECK(result.Outcome == TRunOutcome::Stopped);
        // The box shows the destination as it was given, with the added "/." in the second case.
        CHECK(Host.BoxLines()
              == std::vector<std::string>{"Error: Another import into this version 7 data folder is running:\r"
                                          + U8(dest)});
        CHECK(Status.empty());
        // The names and the contents are both compared. A run clears such leftovers, as the next
        // subcase shows, so it must hold the lock before it clears anything, or it would delete
        // what the other run is building.
        CHECK(Snapshot(P("v7")) == std::map<std::string, std::string>{{"Language.db.importing-0123456789ab", "the other run's file"}});
    }
    SUBCASE("the run lets the lock go when it ends")
    {
        WriteLanguage("v6");
        // A killed run's leftovers are cleared, for every kind, ticked or not.
        WriteAll(P("v7/Tournaments.db.importing-0123456789ab"), "half built");
        CHECK(Run(P("v6"), P("v7"), Only({Language})).Outcome == TRunOutcome::Completed);
        // The half-built tournaments file is gone although only Language was ticked, and the lock
        // has left no file either.
        CHECK(FolderEntries(P("v7")) == std::vector<std::string>{"Language.db"});
        TFolderLock after;
        CHECK(after.TryAcquire(P("v7")));
    }
}

// A stop asked for (an interrupt of the command line) ends the run: the import
// under way is dropped, those that finished stay, and no summary box is shown;
// the result holds the summary of the imports that finished.
TEST_CASE_FIXTURE(TRunFixture, "a stop interrupts the run")
{
    // The label of the import that was dropped halfway; it stays empty when the stop is noticed
    // between imports or after the last one.
    std::string stoppedLabel;
    std::string summary;
    std::vector<std::string> entries;
    std::vector<std::string> boxes;
    WriteSystem("v6");
    WriteLanguage("v6");
    SUBCASE("asked while the first import reports its counts")
    {
        // By the time the counts are reported the first import counts as finished: its file stays
        // and its line is in the summary, while Language does not start.
        Host.OnCounts = [](std::u16string_view label) {
            if (label == u"System settings")
                RequestStop();
        };
        summary = "System settings imported\r\n";
        entries = {"System.db"};
    }
    // The operator agrees to the overwrite, but the stop asked for while the box was open comes
    // first: the old file stays and Language is named as the import that was stopped.
    SUBCASE("asked while the overwrite question of the second is open")
    {
        WriteAll(P("v7/Language.db"), "the old file");
        Host.Answers = {TAnswer::Yes};
        Host.OnBox = [](const TScriptedHost::TBox &box) {
            if (box.Kind == TMessageKind::Warning)
                RequestStop();
        };
        stoppedLabel = "Language settings";
        summary = "System settings imported\r\n";
        entries = {"Language.db", "System.db"};
        boxes = {"Warning: WARNING: Language.db database file already exists in destination folder. Do you want to "
                 "overwrite it?"};
    }
    // Both imports finished and both files stay, yet the outcome is still Interrupted, as a stop
    // was asked for before the run ended.
    SUBCASE("asked after the last import")
    {
        Host.OnCounts = [](std::u16string_view label) {
            if (label == u"Language settings")
                RequestStop();
        };
        summary = "System settings imported\r\nLanguage settings imported\r\n";
        entries = {"Language.db", "System.db"};
    }
    const TRunResult result = Run(P("v6"), P("v7"), Only({System, Language}));
    CHECK(result.Outcome == TRunOutcome::Interrupted);
    CHECK(U8(result.StoppedLabel) == stoppedLabel);
    CHECK(U8(result.Summary) == summary);
    CHECK(Host.BoxLines() == boxes);
    // The status line is cleared after a stop just as after a full run.
    CHECK(Status == std::vector<std::string>{"Importing...", ""});
    CHECK(Host.Errors.empty());
    CHECK(FolderEntries(P("v7")) == entries);
    if (!stoppedLabel.empty())
        CHECK(ReadAll(P("v7/Language.db")) == "the old file");
}

// The window's run shows its summary after a stop too: the lines of the
// imports that finished as they stand, then the import that was stopped, each
// ticked kind that never ran, and that the operator stopped the run; its
// details end with the same lines.
TEST_CASE_FIXTURE(TRunFixture, "after a stop the window's summary names every ticked kind")
{
    const std::string byOperator = "The import was stopped by the operator.\r\n";
    std::string finished; // the lines of the imports that finished
    std::string stopped;  // the lines that follow them
    std::vector<std::string> entries;
    WriteSystem("v6");
    WriteLanguage("v6");
    SUBCASE("stopped in the middle of an import")
    {
        WriteAll(P("v7/Language.db"), "the old file");
        Host.Answers = {TAnswer::Yes};
        Host.OnBox = [](const TScriptedHost::TBox &box) {
            if (box.Kind == TMessageKind::Warning)
                RequestStop();
        };
        finished = "System settings imported\r\n";
        // An import stopped halfway says what became of its destination file; a ticked kind that
        // had not started gets only "not run".
        stopped = "Language settings stopped: its version 7 file Language.db was left as it was\r\n"
                  "Accounts not run\r\n";
        entries = {"Language.db", "System.db"};
    }
    SUBCASE("stopped between two imports")
    {
        Host.OnCounts = [](std::u16string_view label) {
            if (label == u"System settings")
                RequestStop();
        };
        finished = "System settings imported\r\n";
        stopped = "Language settings not run\r\nAccounts not run\r\n";
        entries = {"System.db"};
    }
    SUBCASE("stopped before the first import")
    {
        // With the destination gone the run has to ask whether to create it, which gives a moment
        // before the first import to ask for the stop. The Yes still creates the folder, which
        // stays empty.
        std::filesystem::remove(std::filesystem::path(P("v7")));
        Host.Answers = {TAnswer::Yes};
        Host.OnBox = [](const TScriptedHost::TBox &box) {
            if (box.Kind == TMessageKind::Confirmation)
                RequestStop();
        };
        stopped = "System settings not run\r\nLanguage settings not run\r\nAccounts not run\r\n";
    }
    // Records the text and the details given to ShowSummary, which the boxes of the plain scripted
    // host do not keep apart.
    struct TSummaryHost : TScriptedHost
    {
        std::vector<std::pair<std::string, std::string>> Summaries;
        void ShowSummary(std::u16string_view text, std::u16string_view details, const TReportToSave &) override
        {
            Summaries.emplace_back(U8(text), U8(details));
        }
    } host;
    // The subcases above set up the fixture's host, so their script is copied to the host that
    // really runs.
    host.Answers = Host.Answers;
    host.OnBox = Host.OnBox;
    host.OnCounts = Host.OnCounts;
    // Called directly, because the fixture's Run uses its own host and the default options. Index
    // 2 is the accounts import, which has no source file here; its "not run" line and the absence
    // of any error box show that it was not tried.
    const TRunResult result = RunImports(host, P("v6"), P("v7"), Only({System, Language, 2}),
                                         [](std::u16string_view) {}, TRunOptions{.SummaryAfterStop = true, .Program = {}});

    CHECK(result.Outcome == TRunOutcome::Interrupted);
    CHECK_FALSE(result.AllImported);
    CHECK(U8(result.Summary) == finished + stopped + byOperator);
    REQUIRE(host.Summaries.size() == 1);
    CHECK(host.Summaries[0].first == finished + stopped + byOperator);
    // The details: the count lines of the imports that ran, then the same lines.
    const std::string &details = host.Summaries[0].second;
    // The finished lines are left out: in the details those imports appear as count lines instead.
    const std::string tail = stopped + byOperator;
    CHECK(details.size() >= tail.size());
    // The smaller of the two sizes keeps the start within the text. Details shorter than the tail
    // would otherwise make substr throw, where now the comparison simply fails.
    CHECK(details.substr(details.size() - std::min(details.size(), tail.size())) == tail);
    // rfind from position 0 can match only at the very start, so this asks whether the details
    // begin with the count line of System. They must do so exactly when an import finished.
    CHECK((details.rfind("System settings: ", 0) == 0) == !finished.empty());
    CHECK(host.Errors.empty());
    CHECK(FolderEntries(P("v7")) == entries);
    // The entries are in order of name, so Language.db, if present, comes first; only the subcase
    // with the old file has it.
    if (!entries.empty() && entries[0] == "Language.db")
        CHECK(ReadAll(P("v7/Language.db")) == "the old file");
}

// The folder texts the window and the command line start from: each read from
// the settings store, or built from a well-known folder.
TEST_CASE("the default folders")
{
    // The scripted settings are keyed by root, key and value name with bars between them, so
    // adding a value name to one of these gives a full key.
    const std::u16string userKey = u"user|Software\\Dravenholt\\Velmora 6|";
    const std::u16string machineKey = u"machine|Software\\Dravenholt\\Velmora 7|";
    const std::u16string appData = JoinPath(u"home", u"appdata");
    const std::u16string documents = JoinPath(u"shared", u"documents");
    // A folder built by default ends with a separator, whereas a stored one is returned just as it
    // was stored.
    const std::string sourceDefault = U8(appData + Separator + u"Velmora 6" + Separator);
    const std::string destDefault = U8(documents + Separator + u"Dravenholt" + Separator + u"Velmora 7" + Separator);
    const std::string invalid = "Invalid data type for 'DataFolder'";

    struct TCase
    {
        const char *Name;
        std::map<std::u16string, std::u16string> Settings;
        bool Located; // whether the well-known folders are found
        std::string Source, Dest; // the texts, or the error each raises
    };
    // An empty value counts as a value and does not bring the default back. A value under another
    // name, key or root is not looked at. A scripted value that begins with "!" stands for one of
    // the wrong type and raises the error for its own folder only. A well-known folder that is not
    // found adds nothing, so the text begins with the separator.
    const TCase cases[] = {
        {"no values", {}, true, sourceDefault, destDefault},
        {"values", {{userKey + u"DataFolder", u"srv/velmora 6/"}, {machineKey + u"DataFolder", u"srv/velmora 7"}}, true,
         "srv/velmora 6/", "srv/velmora 7"},
        {"empty values", {{userKey + u"DataFolder", u""}, {machineKey + u"DataFolder", u""}}, true, "", ""},
        {"values under other names, keys or roots",
         {{userKey + u"Other", u"x"},
          {u"machine|Software\\Dravenholt\\Velmora 6|DataFolder", u"y"},
          {u"user|Software\\Dravenholt\\Velmora 7|DataFolder", u"z"}},
         true, sourceDefault, destDefault},
        {"a value of the wrong type for the source",
         {{userKey + u"DataFolder", u"!list"}, {machineKey + u"DataFolder", u"srv/v7"}}, true, invalid, "srv/v7"},
        {"a value of the wrong type for the destination", {{machineKey + u"DataFolder", u"!bytes"}}, true,
         sourceDefault, invalid},
        {"well-known folders not located", {}, false, U8(u"" + Separator + u"Velmora 6" + Separator),
         U8(Separator + u"Dravenholt" + Separator + u"Velmora 7" + Separator)},
    };
    for (const TCase &row : cases) {
        SUBCASE(row.Name)
        {
            TScriptedHost host;
            host.Settings = row.Settings;
            if (row.Located)
                host.SpecialFolders = {{TSpecialFolder::AppData, appData},
                                       {TSpecialFolder::CommonDocuments, documents},
                                       {TSpecialFolder::Personal, u"personal"}};
            // Gives the folder text, or the error's text if reading raised one, so that a single
            // expected string per folder covers both outcomes.
            const auto textOf = [&](std::u16string (*read)(TSystemQueries &)) {
                std::string text;
                const std::string error = ErrorOf([&] { text = U8(read(host)); });
                return error == "<no error>" ? text : error;
            };
            CHECK(textOf(DefaultSourceFolder) == row.Source);
            CHECK(textOf(DefaultDestFolder) == row.Dest);
            // A value of the wrong type is raised as an error to the caller; reading the defaults
            // shows no box itself.
            CHECK(host.Boxes.empty());
        }
    }
}
