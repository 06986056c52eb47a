// The SHA-256 hasher: the standard examples, digests of every length around the
// padding boundaries (fixed values from an independent implementation), and the
// same digests whatever the pieces the message is fed in.
#include "TestSupport.h"
#include "TextTestSupport.h"

#include "text/SHA256.h"
#include "text/Unicode.h"

#include <algorithm>
#include <vector>

namespace {
// Checks a SHA-256 hasher against fixed digests, then against itself with the same message cut
// into pieces. A hasher is fed through HashBuffer in as many calls as wanted, closed by one
// FinalizeHash, and its Hash field is read after that; before FinalizeHash the field holds zero
// bytes. The helpers below turn the 32 raw bytes into text for the tables, build a reproducible
// message of a given length, and hash a message piece by piece. The tests also read P and Total,
// the running state that has to come out the same however the input is divided.
std::string Digest(const TSHAObject &hasher)
{
    return std::string(reinterpret_cast<const char *>(hasher.Hash), sizeof hasher.Hash);
}

// The spaces in what Hex returns are removed so that the digits compare directly with the unbroken
// strings in the tables. The hasher must be finalized first, or the result is 64 zeros.
std::string HexDigest(const TSHAObject &hasher)
{
    std::string hex = Hex(Digest(hasher));
    hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
    return hex;
}

// Bytes that differ from position to position, so that a misplaced byte shows.
std::string Message(int length)
{
    std::string bytes(std::size_t(length), '\0');
    // The conversion to char keeps the low eight bits: position 0 gives 3, position 8 gives 59 ^ 1
    // = 58, and position 40 gives 283 ^ 5 = 286, stored as 0x1E.
    for (int i = 0; i < length; ++i)
        bytes[std::size_t(i)] = char((i * 7 + 3) ^ (i >> 3));
    return bytes;
}

// The piece length must be above zero, since the loop advances by it. The last piece is cut to
// what remains: 65 bytes in pieces of 64 go in as 64 and 1. An empty message makes no HashBuffer
// call at all, so it also covers finalizing an untouched hasher.
std::string HashInPieces(const std::string &message, int piece)
{
    TSHAObject hasher;
    const int length = int(message.size());
    for (int offset = 0; offset < length; offset += piece)
        hasher.HashBuffer(message.data() + offset, std::min(piece, length - offset));
    hasher.FinalizeHash();
    return HexDigest(hasher);
}
}

TEST_CASE("SHA-256 of the standard examples")
{
    struct TRow
    {
        const char *Name;
        std::string Message;
        // How many times Message is fed to the same hasher; the digest is that of the repeated
        // text, so 1000 bytes fed 1000 times stand for one million.
        int Repeat;
        const char *Digest;
    };
    const TRow rows[] = {
        {"empty", "", 1, "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
        {"abc", "abc", 1, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1,
         "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
        {"one million a", std::string(1000, 'a'), 1000,
         "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"},
    };
    for (const TRow &row : rows) {
        INFO(std::string(row.Name));
        TSHAObject hasher;
        for (int i = 0; i < row.Repeat; ++i)
            hasher.HashBuffer(row.Message.data(), std::int32_t(row.Message.size()));
        hasher.FinalizeHash();
        CHECK(HexDigest(hasher) == row.Digest);
        // Read after FinalizeHash on purpose: Total counts the message bytes alone, without the
        // padding that finalizing adds.
        CHECK(hasher.Total == std::int64_t(row.Message.size()) * row.Repeat);
        // Sha256HexUtf8 takes the whole text in one call, so a row that repeats its text has no
        // counterpart here.
        if (row.Repeat == 1)
            CHECK(U8(Sha256HexUtf8(row.Message)) == row.Digest);
    }
}

TEST_CASE("SHA-256 around the padding boundaries")
{
    // 55/56 bytes is where the length still fits the last block, 63/64/65 a whole
    // block; the others cross the same places in a second block.
    struct TRow
    {
        int Length;
        const char *Digest;
    };
    const TRow rows[] = {
        {0, "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
        {1, "084FED08B978AF4D7D196A7446A86B58009E636B611DB16211B65A9AADFF29C5"},
        {3, "6AB0DBA1F4F1DFBB37B4F9EEB092C09FCA4900AD32BDCD147D8DDE35D6C87C35"},
        {55, "8AE53C9FE2F72D4AF5652AF3AC3529E22391F6588A0EB938AA65080542D84954"},
        {56, "80AA3621F5BDCCB9CC9CB91A3CFAC71DBDE4D71454B8B5C6DBDF9D1A1A982416"},
        {57, "C81848D2855DF4B99B3E539CF16D4136CFFBC3C83C8EB08FC9AA07963234EE75"},
        {63, "750CDF66130EB819168CE34B33DE3CCC514B8B13F06377070DEDFDB4D5A9C15C"},
        {64, "222968D7A1D7C2A14A9F3AC0BFF33A288CB1863A811F5AB85501BDD0FC1E3DD0"},
        {65, "0B23FADF808ADA33370C418D7F2A2BE607465C345C138BDC787E453816D8DA32"},
        {111, "EF0D82DFFFFD0902BD2099C7D129AF6EA81BA1625E86A85C9309A5F5975CBD85"},
        {119, "B39276DD63589452624ECBCF57BA28A51B444572C73A405483038257BE397A18"},
        {120, "45C405B9534015F6A05E8036772BECE1331BC97198954EABED1AFAAC0FE41059"},
        {127, "56C66263FCF7D30B9EB30EC7C822898AB40EFBA62857F0889F9E4532006E9CCD"},
        {128, "75E78220DD694F775B32F7A46339BB12830931082BCD7052F1AA64D39E2ECF41"},
        {200, "3D944DD3F4C13374098F8B95EB3400BD20F154E22117C7B8FCA893C9F6104270"},
    };
    for (const TRow &row : rows) {
        CAPTURE(row.Length);
        // A piece one longer than the message puts it in with a single call, and keeps the piece
        // length above zero for the row of length 0.
        CHECK(HashInPieces(Message(row.Length), row.Length + 1) == row.Digest);
    }
}

TEST_CASE("SHA-256 of every length up to 200 bytes, in pieces of every kind")
{
    // The digests of the lengths 0 to 200, one after the other, hash to this
    // value (from an independent implementation); each in pieces must give the
    // same digest as in one call.
    TSHAObject chain;
    for (int length = 0; length <= 200; ++length) {
        CAPTURE(length);
        const std::string message = Message(length);
        TSHAObject whole;
        whole.HashBuffer(message.data(), length);
        // P is the count of bytes waiting in an unfinished block, so a full block leaves nothing
        // behind: 63 gives 63, 64 gives 0 and 65 gives 1. It is read before FinalizeHash, while it
        // still describes the message.
        CHECK(whole.P == length % 64);
        CHECK(whole.Total == length);
        whole.FinalizeHash();
        // The chain takes the 32 raw bytes of the digest, not its hexadecimal text, and takes them
        // after FinalizeHash, as they are zero before. Over 201 lengths that makes 6432 bytes, so
        // one wrong digest changes the final value.
        chain.HashBuffer(whole.Hash, sizeof whole.Hash);
        for (const int piece : {1, 7, 55, 63, 64, 65}) {
            CAPTURE(piece);
            CHECK(HashInPieces(message, piece) == HexDigest(whole));
        }
    }
    chain.FinalizeHash();
    CHECK(HexDigest(chain) == "CD017E04B26B570BB96AB2D93BBF369417B35911CE3DAFEE19E339408224C978");
}

TEST_CASE("SHA-256: the digest is zero until finalized, and empty pieces change nothing")
{
    TSHAObject hasher;
    hasher.HashBuffer("abc", 3);
    CHECK(Digest(hasher) == std::string(32, '\0'));
    CHECK(hasher.P == 3);
    // A call with length 0 must leave both counters and the pending "abc" alone, which the digest
    // below confirms.
    hasher.HashBuffer("", 0);
    CHECK(hasher.P == 3);
    CHECK(hasher.Total == 3);
    hasher.FinalizeHash();
    CHECK(HexDigest(hasher) == "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
}

TEST_CASE("Sha256HexUtf8 writes 64 upper-case hexadecimal digits")
{
    // The text is hashed as its UTF-8 bytes, here the two bytes C3 A9 of one character.
    const std::u16string hex = Sha256HexUtf8("\xC3\xA9");
    CHECK(hex.size() == 64);
    CHECK(U8(hex) == "4A99557E4033C3539DE2EB65472017CAD5F9557F7A0625A09F1C3F6E2BA69C4C");
}
