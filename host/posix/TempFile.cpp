// Temporary files on POSIX systems: O_TMPFILE where the system has it (a file
// that never has a name), else a file made as NewFile.h makes them that loses
// its name at once. Read and written with pread and pwrite at their offsets.
#include "host/TempFile.h"

#include "host/NewFile.h"
#include "host/Path.h"
#include "host/Primitives.h"
#include "host/posix/Internal.h"
#include "text/Error.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
[[noreturn]] void Raise(const char16_t *what, const std::u16string &folder)
{
    throw EError(std::u16string(what) + u" a temporary file in \"" + folder + u"\": " + WithClosingPeriod(LastSystemError()));
}
}

TTempFile::TTempFile() : FFolder(TemporaryFolder())
{
    int fd = -1;
#ifdef O_TMPFILE
    fd = ::open(NativePath(FFolder).c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    // File systems without unnamed files say so in several ways.
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        Raise(u"Cannot create", FFolder);
#endif
    if (fd < 0) {
        TNewFile file;
        std::u16string reason;
        if (!file.Create(FFolder, u"velmora7-import-", reason)) {
            errno = 0;
            throw EError(u"Cannot create a temporary file in \"" + FFolder + u"\": " + WithClosingPeriod(reason));
        }
        ::unlink(NativePath(file.Path()).c_str());
        fd = ::dup(int(file.Handle()));
        if (fd < 0)
            Raise(u"Cannot create", FFolder);
    }
    FHandle = fd;
}

TTempFile::~TTempFile() { ::close(int(FHandle)); }

void TTempFile::Append(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t done = ::pwrite(int(FHandle), bytes.data(), bytes.size(), off_t(FSize));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            Raise(u"Cannot write", FFolder);
        bytes.remove_prefix(std::size_t(done));
        FSize += std::uint64_t(done);
    }
}

std::size_t TTempFile::Read(std::uint64_t offset, void *data, std::size_t size)
{
    if (offset >= FSize)
        return 0;
    size = std::size_t(std::min<std::uint64_t>(size, FSize - offset));
    for (std::size_t got = 0; got < size;) {
        const ssize_t done = ::pread(int(FHandle), static_cast<char *>(data) + got, size - got, off_t(offset + got));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done == 0)
                errno = EIO;
            Raise(u"Cannot read", FFolder);
        }
        got += std::size_t(done);
    }
    return size;
}
