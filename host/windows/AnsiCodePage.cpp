// The ANSI code page on Windows: the system's, converted by the system unless
// it is Windows-1252, whose table the program keeps itself.
#include "host/AnsiCodePage.h"

#include <windows.h>

#include <string>

namespace {
class TSystemCodePage : public TAnsiCodePage
{
public:
    void AppendAsUtf8(std::string &out, std::string_view bytes) const override
    {
        if (bytes.empty())
            return;
        const int units = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
        std::u16string text(std::size_t(units), u'\0');
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), reinterpret_cast<wchar_t *>(text.data()),
                            units);
        AppendUtf8(out, text);
    }

    // Where a character may take more than one byte: up to the last byte below
    // 0x30, which no multibyte code page that Windows takes as the ANSI code
    // page ever uses inside a character.
    std::size_t WholeCharacters(std::string_view bytes) const override
    {
        if (FSingleByte)
            return bytes.size();
        for (std::size_t i = bytes.size(); i-- > 0;)
            if (static_cast<unsigned char>(bytes[i]) < 0x30)
                return i + 1;
        return 0;
    }

    // Windows names its ANSI code pages by number: "Windows-1251".
    std::u16string Name() const override { return u"Windows-" + Ascii(std::to_string(GetACP())); }

private:
    const bool FSingleByte = [] {
        CPINFO info{};
        return GetCPInfo(CP_ACP, &info) && info.MaxCharSize == 1;
    }();
};
}

const TAnsiCodePage &SystemAnsiCodePage()
{
    static const TSystemCodePage systemCodePage;
    return GetACP() == 1252 ? Windows1252CodePage() : systemCodePage;
}
