// The path operations that are the same on every system.
#include "host/Path.h"

#include "host/Primitives.h"
#include "text/TextUtil.h"

std::u16string JoinPath(std::u16string_view folder, std::u16string_view fileName)
{
    std::u16string path(folder);
    path += PathSeparator;
    path += fileName;
    return path;
}

std::u16string_view FolderOfText(std::u16string_view text)
{
    return WithoutTrailingSeparator(TrimControls(text));
}

// The bytes of a path in a URI: "%", "?" and "#" would end or change it.
std::string UriPathBytes(std::string_view bytes)
{
    // Every byte but the unreserved ones and "/" is percent-encoded, so that no
    // part of a file name can read as a query, a fragment or an authority.
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string uri;
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~' || c == '/') {
            uri += c;
        } else {
            uri += '%';
            uri += Hex[byte >> 4];
            uri += Hex[byte & 0xF];
        }
    }
    return uri;
}

