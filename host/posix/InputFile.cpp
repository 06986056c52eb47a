// A version-6 file read on POSIX systems.
#include "host/InputFile.h"

#include "host/Path.h"
#include "host/Primitives.h"
#include "host/posix/Internal.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TInputFile::TInputFile(std::u16string_view path) : FFullPath(AbsolutePath(path))
{
    // Opened without waiting, so that a pipe in the file's place cannot block.
    FHandle = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (FHandle < 0)
        RaiseFileError("Cannot open file", FFullPath, LastSystemError());
    struct stat info {};
    if (::fstat(FHandle, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(FHandle);
        RaiseFileError("Cannot open file", FFullPath, u"It is not a regular file.");
    }
    ::fcntl(FHandle, F_SETFL, 0); // reads wait again
    FSize = info.st_size;
}

TInputFile::~TInputFile() { ::close(FHandle); }

std::size_t TInputFile::Read(void *buffer, std::size_t size)
{
    for (;;) {
        const ssize_t read = ::read(FHandle, buffer, size);
        if (read >= 0)
            return std::size_t(read);
        if (errno != EINTR)
            RaiseFileError("Cannot read file", FFullPath, LastSystemError());
    }
}

