// Texts that wait in a temporary file beyond a limit, the same on every
// system; each side's TempFile.cpp makes and uses the file itself.
#include "host/TempFile.h"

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
