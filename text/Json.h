// JSON string literals, as the imports write the JSON texts of their rows.
#pragma once

#include <string>
#include <string_view>

// Appends the JSON string literal of a UTF-8 text to out, in UTF-8: a double
// quote, the text with backspace, tab, line feed, form feed, carriage return,
// the double quote, "/" and the backslash written as \b \t \n \f \r \" \/ \\,
// the other characters below U+0020 as \u00xx (lower-case hex), every other
// character as itself, and a double quote.
void AppendJsonQuoted(std::string &out, std::string_view text);
