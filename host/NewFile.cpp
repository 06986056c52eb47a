// The names of the files and folders the program makes, the same on every
// system; see NewFile.h. Each side's NewFile.cpp makes them.
#include "host/NewFile.h"

#include <random>

std::u16string RandomName()
{
    // std::random_device reads the system's source (getrandom on Linux, the
    // cryptographic generator behind rand_s on Windows): a name nobody can
    // work out from the time or the process.
    static constexpr char16_t Characters[] = u"abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<int> pick(0, 35);
    std::u16string name;
    for (std::size_t i = 0; i < RandomNameLength; ++i)
        name += Characters[pick(device)];
    return name;
}

bool IsMadeName(std::u16string_view name, std::u16string_view prefix,
                std::initializer_list<std::u16string_view> suffixes)
{
    if (name.size() < prefix.size() + RandomNameLength || name.substr(0, prefix.size()) != prefix)
        return false;
    for (const char16_t c : name.substr(prefix.size(), RandomNameLength))
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return false;
    const std::u16string_view rest = name.substr(prefix.size() + RandomNameLength);
    for (const std::u16string_view suffix : suffixes)
        if (rest == suffix)
            return true;
    return false;
}
