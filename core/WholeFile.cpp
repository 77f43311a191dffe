/*
 * Reads a whole file into memory only when it is a regular file no larger than a cap. The path is
 * checked with stat before it is opened, opened without blocking, then checked again with fstat on
 * the open descriptor, so a path swapped in between is still refused. The size is checked against
 * the reported size and again while reading, since a file may grow. Every refusal leaves its
 * reason as the end of a sentence, which readOrThrow wraps into an Error.
 */
#include "WholeFile.h"

#include "FileError.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

// What a path that is not a regular file leads to, as the end of a sentence; empty for a regular file.
QString notAFile(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("è una cartella, non un file");
    if (S_ISFIFO(mode))
        return QStringLiteral("è una pipe, non un file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("è un dispositivo, non un file");
    if (S_ISSOCK(mode))
        return QStringLiteral("è un socket, non un file");
    return QStringLiteral("non è un file ordinario");
}

QString tooLarge(qint64 maxBytes)
{
    return QStringLiteral("il file è più grande di %1").arg(WholeFile::sizeText(maxBytes));
}

// Owns one descriptor and closes it when it goes out of scope, so each early return from read()
// closes the file. Copying is deleted so the descriptor is never closed twice.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

QString WholeFile::notARegularFile(const QString& path)
{
    struct stat info = {};
    // A path stat cannot reach (missing, no permission) gives an empty reason, just as a regular
    // file does.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return notAFile(info.st_mode);
}

std::optional<QByteArray> WholeFile::read(const QString& path, QString* reason, qint64 maxBytes)
{
    const auto fail = [reason](const QString& why) -> std::optional<QByteArray> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    const QByteArray native = QFile::encodeName(path);
    // Looked at before it is opened: opening a device may already do something, and a pipe blocks until a
    // writer comes.
    struct stat st;
    // A failed stat refuses nothing here: the open below fails and FileError gives the reason.
    if (::stat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return fail(notAFile(st.st_mode));
    // Without blocking, and looked at again once open, for a path that changed in between.
    const Descriptor fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return fail(FileError::reason(path, FileError::Access::Read));
    if (::fstat(fd.get(), &st) != 0)
        return fail(FileError::reason(path, FileError::Access::Read));
    if (!S_ISREG(st.st_mode))
        return fail(notAFile(st.st_mode));
    // A file exactly maxBytes long is accepted.
    if (st.st_size > maxBytes)
        return fail(tooLarge(maxBytes));

    QByteArray bytes;
    // Only a hint for capacity: the loop reads until end of file whatever size was reported.
    bytes.reserve(qsizetype(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fail(QStringLiteral("errore di lettura"));
        }
        // Checked before appending, so bytes never holds more than maxBytes.
        if (bytes.size() + got > maxBytes)
            return fail(tooLarge(maxBytes));
        bytes.append(buffer, got);
    }
    return bytes;
}

QByteArray WholeFile::readOrThrow(const QString& path, qint64 maxBytes)
{
    QString reason;
    std::optional<QByteArray> bytes = read(path, &reason, maxBytes);
    if (!bytes)
        throw Error(QStringLiteral("Impossibile leggere il file \"%1\": %2")
                        .arg(QDir::toNativeSeparators(path), reason));
    return std::move(*bytes);
}

QString WholeFile::sizeText(qint64 bytes)
{
    constexpr qint64 kilo = 1024;
    // Only exact multiples take a larger unit: 67108864 gives "64 MB", 2048 gives "2 KB", and 1536
    // gives "1536 byte".
    if (bytes >= kilo * kilo && bytes % (kilo * kilo) == 0)
        return QStringLiteral("%1 MB").arg(bytes / (kilo * kilo));
    if (bytes >= kilo && bytes % kilo == 0)
        return QStringLiteral("%1 KB").arg(bytes / kilo);
    return QStringLiteral("%1 byte").arg(bytes);
}

} // namespace core
