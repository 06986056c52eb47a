// The stored form of player notes: scrambled bytes in Base64 lines. Base64 is
// written here because its line rule (CR LF after every 76 characters, the last
// line included when it is full) is the version-7 server's, not a library's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The offset of the key that scrambles player notes: byte i of a note is combined
// with the low 8 bits of i + NoteKeyOffset. The version-7 server reads notes with
// the same value, so it must never change on its own.
constexpr int NoteKeyOffset = 0;

// The stored form of a player note given as its UTF-8 bytes: empty for an empty
// note, otherwise the scrambled bytes in Base64 lines (all ASCII).
std::string EncodeNoteText(std::string_view utf8);
// The same, written into buffer, whose memory is reused from note to note (it
// only grows: its bytes beyond the result are left as they are, never cleared);
// returns the stored form, a view into buffer.
std::string_view EncodeNoteTextInto(std::string &buffer, std::string_view utf8);

// Base64 (RFC 4648, standard alphabet, "=" padding) with CR LF after every 76
// characters, the last line included when it is full.
std::string Base64EncodeLines(std::string_view bytes);

// The ways of encoding, each writing the same text: byte groups in 64-bit
// words, or twelve or 24 bytes at a time with the processor's SSSE3 or AVX2.
enum class TNoteEncoder { Plain, Ssse3, Avx2 };
// The ways this processor has, the fastest last; that one is used unless
// UseNoteEncoder says otherwise (the tests try each).
std::vector<TNoteEncoder> AvailableNoteEncoders();
void UseNoteEncoder(TNoteEncoder encoder);
