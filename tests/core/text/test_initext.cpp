// The settings files' value reader (text/IniText.h): what QSettings reads from a
// file as the key DataFolder of its general section. Each row's answer is the
// one Qt 6's QSettings (IniFormat) gives for the same bytes; tests/linux's
// test_qtparity compares the two readers on files QSettings writes.
#include "TestSupport.h"
#include "TextTestSupport.h"

#include "text/IniText.h"

using namespace std::string_literals;

namespace {
// In rows of kind Missing or NotText the expected text is empty, because the loop below compares
// the text whatever the kind.
constexpr TIniValueKind Missing = TIniValueKind::Missing;
constexpr TIniValueKind Text = TIniValueKind::Text;
constexpr TIniValueKind NotText = TIniValueKind::NotText;

// Whatever is neither Missing nor Text comes out as "not a text". The check below compares these
// names and not the enumerators, so a further kind of value would pass as NotText until it gets a
// name here.
const char *KindName(TIniValueKind kind)
{
    return kind == Missing ? "missing" : kind == Text ? "text" : "not a text";
}
}

// The rows are independent: each hands its bytes straight to ReadIniGeneralValue, without a file
// on disk, and asks for the same key.
TEST_CASE("ReadIniGeneralValue reads DataFolder as QSettings does")
{
    struct TRow
    {
        const char *Name;
        // Built from a C string, so it would end at a real NUL. The rows that need one write \\0,
        // which reaches the reader as a backslash and a zero.
        std::string Content;
        TIniValueKind Kind;
        // The row with the NUL needs the s suffix on its literal; without it the expected text
        // would stop after "/srv/v6" and lose "\0tail".
        std::u16string Value; // of a text
    };
    // Some answers traced: in "the last line counts", a and b both belong to the general section,
    // so b replaces a, while c lies in [x]. \x4142434445 takes all ten digits and keeps the low 16
    // bits, 0x4445; \7777777 is 0x1FFFFF and keeps 0xFFFF. In the variants the number before the
    // text counts bytes, two for a UTF-16 unit: 4 goes with \0h\0i, and a 4 followed by \0h alone
    // gives the empty text. The byte-order mark is a literal of its own because \xBF would take
    // the D and the a of DataFolder as further hex digits.
    const TRow rows[] = {
        // Where the key is found.
        {"before any section", "DataFolder=/srv/v6\n", Text, u"/srv/v6"},
        {"under [General]", "[General]\nDataFolder=/srv/v6\n", Text, u"/srv/v6"},
        {"[general] in any case, its name trimmed", "[ gENERAL ]\nDataFolder=/srv/v6\n", Text, u"/srv/v6"},
        {"in another section", "[Other]\nDataFolder=/srv/v6\n", Missing, u""},
        {"[%General] is a section named General", "[%General]\nDataFolder=/srv/v6\n", Missing, u""},
        {"back in [General] after another", "[Other]\nDataFolder=a\n[General]\nDataFolder=b\n", Text, u"b"},
        {"the last line counts", "DataFolder=a\n[General]\nDataFolder=b\n[x]\nDataFolder=c\n", Text, u"b"},
        {"no such key", "Other=/srv/v6\n", Missing, u""},
        {"key case counts", "datafolder=/srv/v6\n", Missing, u""},
        {"key percent-encoded", "Data%46older=a\nData%U0046olde%72=b\n", Text, u"b"},
        {"blanks around the key", " \tDataFolder \t= /srv/v6\n", Text, u"/srv/v6"},
        {"byte-order mark", "\xEF\xBB\xBF" "DataFolder=/srv/v6\n", Text, u"/srv/v6"},
        {"empty file", "", Missing, u""},
        {"empty value", "DataFolder=\n", Text, u""},
        {"line without =", "DataFolder\n", Missing, u""},

        // Lines and comments.
        {"CR LF lines", "[General]\r\nOther=1\r\nDataFolder=/srv/v6\r\n", Text, u"/srv/v6"},
        {"CR lines", "Other=1\rDataFolder=/srv/v6\r", Text, u"/srv/v6"},
        {"last line without a line end", "Other=1\nDataFolder=/srv/v6", Text, u"/srv/v6"},
        {"; comment line", "; DataFolder=/old\nDataFolder=/srv/v6\n", Text, u"/srv/v6"},
        {"; comment after the value", "DataFolder=/srv/v6 ; the old one\n", Text, u"/srv/v6"},
        {"# line sets the key #DataFolder", "#DataFolder=/old\n", Missing, u""},
        {"# inside a value is kept", "DataFolder=/srv/v#6\n", Text, u"/srv/v#6"},
        {"backslash continues the line", "DataFolder=/srv/\\\r\nv6\n", Text, u"/srv/v6"},
        {"quotes span lines", "DataFolder=\"/srv/\nv6\"\n", Text, u"/srv/\nv6"},

        // Quotes, blanks and escapes.
        {"spaces inside kept, around trimmed", "DataFolder=  /srv/velmora 6/ \t\n", Text, u"/srv/velmora 6/"},
        {"quoted blanks kept", "DataFolder=\" /srv/v6 \"\n", Text, u" /srv/v6 "},
        {"quoted comma and semicolon", "DataFolder=\"/srv/a, b; c\"\n", Text, u"/srv/a, b; c"},
        {"quotes end anywhere", "DataFolder=/srv/\"v 6\"/x\n", Text, u"/srv/v 6/x"},
        {"named escapes", "DataFolder=\\\"\\\\\\n\\t\\r\\a\\b\\f\\v\\?\\'\n", Text, u"\"\\\n\t\r\a\b\f\v?'"},
        {"hex escape takes every hex digit, in 16 bits", "DataFolder=\\x41\\xe9!\\x4142434445\n", Text,
         u"A\u00e9!\u4445"},
        {"octal escape", "DataFolder=\\101\\7777777\n", Text, u"A\uffff"},
        {"escape \\0 is a NUL", "DataFolder=/srv/v6\\0tail\n", Text, u"/srv/v6\0tail"s},
        {"unknown escape stands for nothing", "DataFolder=\\q\\x\\@a\n", Text, u"a"},
        {"escaped space survives the trimming", "DataFolder=a \\x20 \n", Text, u"a  "},
        {"backslash ends the value", "DataFolder=a  \\", Text, u"a  "},

        // UTF-8.
        {"UTF-8", "DataFolder=/srv/caf\xC3\xA9/\xF0\x9F\x83\x81\n", Text, u"/srv/caf\u00e9/\U0001F0C1"},
        {"bytes that are not UTF-8", "DataFolder=a\xFF\xC3(\n", Text, u"a\ufffd\ufffd("},
        {"a character cut by an escape is joined", "DataFolder=\xC3\\t\xA9\n", Text, u"\t\u00e9"},

        // Lists and other types.
        {"list", "DataFolder=a, b\n", NotText, u""},
        {"list of one and an empty text", "DataFolder=a,\n", NotText, u""},
        {"list of quoted texts", "DataFolder=\"a\", \"b\"\n", NotText, u""},
        {"escaped comma is dropped, not a list", "DataFolder=a\\,b\n", Text, u"ab"},
        {"byte array", "DataFolder=@ByteArray(/srv/v6)\n", NotText, u""},
        {"invalid", "DataFolder=@Invalid()\n", NotText, u""},
        {"quoted @ form", "DataFolder=\"@Invalid()\"\n", NotText, u""},
        {"rectangle, size and point", "DataFolder=@Rect(1 2 3 4)\nDataFolder=@Point(1 2)\n", NotText, u""},
        {"rectangle of two numbers is a text", "DataFolder=@Rect(1 2)\n", Text, u"@Rect(1 2)"},
        {"a date in a variant", "DataFolder=@Variant(\\0\\0\\0\\xe\\0%\\x84\\xe3)\n", NotText, u""},
        {"a text in a variant", "DataFolder=@Variant(\\0\\0\\0\\n\\0\\0\\0\\x4\\0h\\0i)\n", Text, u"hi"},
        {"a text named in a variant", "DataFolder=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\aQString\\0\\0\\0\\x2\\0h)\n", Text,
         u"h"},
        {"a text in a date-time form", "DataFolder=@DateTime(\\0\\0\\0\\n\\0\\0\\0\\0\\x2\\0h)\n", Text, u"h"},
        {"a cut text in a variant is empty", "DataFolder=@Variant(\\0\\0\\0\\n\\0\\0\\0\\x4\\0h)\n", Text, u""},
        {"@String form", "DataFolder=@String(/srv/v6)\n", Text, u"/srv/v6"},
        {"@@ stands for @", "DataFolder=@@ByteArray(x)\n", Text, u"@ByteArray(x)"},
        {"@ alone", "DataFolder=@home\n", Text, u"@home"},
        {"@ form followed by text", "DataFolder=@ByteArray(x)y\n", Text, u"@ByteArray(x)y"},
    };
    for (const TRow &row : rows) {
        // The content goes into the message along with the name, since many rows differ in a
        // blank, a quote or a backslash.
        INFO(std::string(row.Name) << ": " << ShowTexts({row.Content}));
        // The key is passed decoded, as UTF-16, while the content stays raw bytes;
        // percent-encoding and UTF-8 are for the reader to undo.
        const TIniValue value = ReadIniGeneralValue(row.Content, u"DataFolder");
        // Turned into a std::string so that the characters are compared and not two pointers, and
        // a failure shows both names.
        CHECK(std::string(KindName(value.Kind)) == KindName(row.Kind));
        // Checked for Missing and NotText too: a reader that left part of a list or of a byte
        // array in Text would fail here.
        CHECK(value.Text == row.Value);
    }
}
