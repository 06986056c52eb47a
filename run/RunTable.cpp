// The run table's look-ups; see RunTable.h.
#include "run/RunTable.h"

int RunTableIndexOfKind(std::u16string_view kind)
{
    for (int i = 0; i < ImportCount; ++i)
        if (RunTable[std::size_t(i)].get().Kind() == kind)
            return i;
    return -1;
}

std::u16string RunTableKinds()
{
    std::u16string names;
    for (const TImportKind &row : RunTable)
        names += (names.empty() ? u"" : u",") + std::u16string(row.Kind());
    return names;
}
