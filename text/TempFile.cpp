#include "text/TempFile.h"

#include "text/Error.h"
#include "text/Unicode.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>

namespace {
namespace fs = std::filesystem;

// Buffers larger than this are given back when emptied.
constexpr std::size_t LargeBuffer = std::size_t(4) << 20;

// A name that no other file of the folder is likely to have: random bits, the
// time and a count of the names made.
std::string RandomName()
{
    static std::atomic<std::uint64_t> made{0};
    std::uint64_t bits = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    bits ^= made.fetch_add(1) * 0x9E3779B97F4A7C15ull;
    try {
        std::random_device device;
        bits ^= (std::uint64_t(device()) << 32) ^ device();
    } catch (...) {
        // The time and the count alone.
    }
    bits ^= std::uint64_t(reinterpret_cast<std::uintptr_t>(&bits));
    static constexpr char Hex[] = "0123456789abcdef";
    std::string name = "velmora-";
    for (int i = 0; i < 16; ++i, bits >>= 4)
        name += Hex[bits & 15];
    return name + ".tmp";
}
}

TTempFile::TTempFile()
{
    std::error_code error;
    const fs::path folder = fs::temp_directory_path(error);
    for (int attempt = 0; attempt < 100 && !error && !FStream.is_open(); ++attempt) {
        const fs::path path = folder / RandomName();
        if (fs::exists(path, error) || error)
            continue;
        FStream.open(path, std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
        if (FStream.is_open())
            FPath = path.u16string();
    }
    if (folder.empty())
        throw EError(u"Cannot create a temporary file: the system's temporary folder cannot be found.");
    if (!FStream.is_open())
        throw EError(u"Cannot create a temporary file in \"" + folder.u16string() + u"\".");
    // POSIX lets the open file lose its name at once; Windows keeps it until it
    // is closed.
    FRemoved = fs::remove(fs::path(FPath), error) && !error;
}

TTempFile::~TTempFile()
{
    FStream.close();
    if (!FRemoved) {
        std::error_code error;
        fs::remove(fs::path(FPath), error);
    }
}

void TTempFile::Append(std::string_view bytes)
{
    if (!FWriting) {
        FStream.clear();
        FStream.seekp(std::streamoff(FSize));
        FWriting = true;
    }
    FStream.write(bytes.data(), std::streamsize(bytes.size()));
    if (!FStream)
        throw EError(u"Cannot write the temporary file \"" + FPath + u"\".");
    FSize += bytes.size();
}

std::size_t TTempFile::Read(std::uint64_t offset, void *data, std::size_t size)
{
    if (offset >= FSize)
        return 0;
    size = std::size_t(std::min<std::uint64_t>(size, FSize - offset));
    if (FWriting) {
        FStream.flush();
        FWriting = false;
    }
    FStream.clear();
    FStream.seekg(std::streamoff(offset));
    FStream.read(static_cast<char *>(data), std::streamsize(size));
    if (FStream.bad() || std::size_t(FStream.gcount()) != size)
        throw EError(u"Cannot read the temporary file \"" + FPath + u"\".");
    return size;
}

void TSpilledText::Spill()
{
    if (!FFile)
        FFile = std::make_unique<TTempFile>();
    FFile->Append(FMemory);
    FSpilled += FMemory.size();
    EmptyMemory();
}

void TSpilledText::EmptyMemory()
{
    // The room of a text within the limit is kept for the next one; that of a
    // long text appended at once goes.
    if (FMemory.capacity() > 2 * FLimit)
        std::string().swap(FMemory);
    else
        FMemory.clear();
}

void TSpilledText::Clear()
{
    if (FFile)
        FFile->Clear();
    FSpilled = 0;
    EmptyMemory();
}

std::string_view TSpilledText::Whole(std::string &buffer)
{
    if (FSpilled == 0)
        return FMemory;
    buffer.resize(std::size_t(Size()));
    FFile->Read(0, buffer.data(), std::size_t(FSpilled));
    FMemory.copy(buffer.data() + FSpilled, FMemory.size());
    return buffer;
}

void ReleaseLargeBuffer(std::string &buffer)
{
    if (buffer.capacity() > LargeBuffer)
        std::string().swap(buffer);
    else
        buffer.clear();
}
