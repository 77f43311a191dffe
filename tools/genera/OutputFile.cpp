#include "OutputFile.h"

#include "core/Error.h"
#include "core/FileError.h"
#include "core/TerminationSignals.h"

#include <QByteArray>
#include <QSaveFile>
#include <atomic>
#include <climits>
#include <csignal>
#include <unistd.h>

namespace {

// What the handler must know, in one atomic word so that it reads a consistent state: the low bits say
// where write() is, the rest hold a signal that came while the temporary file's name was unknown.
enum Stage : int
{
    Idle = 0,
    Opening = 1, // a temporary file may exist, its name is not known (yet)
    Writing = 2, // its name is in g_temporary (empty: it has none, and goes with the process)
};
constexpr int kStageBits = 2;
constexpr int kStageMask = (1 << kStageBits) - 1;

std::atomic<int> g_state{Idle};
char g_temporary[PATH_MAX + 1];

// Only async-signal-safe calls. It may run on any thread, also while write() runs on another.
void onSignal(int number)
{
    int state = g_state.load();
    while ((state & kStageMask) == Opening) {
        // The writer finds the signal when it learns the name, or at the end, and ends the tool itself.
        if ((state >> kStageBits) != 0 ||
            g_state.compare_exchange_weak(state, state | (number << kStageBits)))
            return;
    }
    if ((state & kStageMask) == Writing && g_temporary[0] != '\0')
        ::unlink(g_temporary);
    core::TerminationSignals::endAsDefault(number);
}

// The temporary file's name, from its descriptor: QSaveFile does not tell it. Where the file system allows,
// the file has no name until the commit (O_TMPFILE) and vanishes with the process by itself: the link then
// reads "<folder>/#<inode> (deleted)", and there is nothing to remove (an empty name). False when the
// descriptor cannot be read.
bool learnTemporaryName(const QSaveFile& file)
{
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(file.handle());
    const ssize_t length = ::readlink(link.constData(), g_temporary, PATH_MAX);
    if (length <= 0)
        return false;
    g_temporary[length] = '\0';
    if (QByteArray::fromRawData(g_temporary, int(length)).endsWith(" (deleted)"))
        g_temporary[0] = '\0';
    return true;
}

core::Error cannotWrite(const QString& path, const QString& why)
{
    return core::Error(QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(path, why));
}

} // namespace

void OutputFile::installSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
}

void OutputFile::write(const QString& path, const std::function<void(QIODevice&)>& fill,
                       core::FileRights::Readers readers)
{
    g_state.store(Opening);
    // On every way out, and after the save file below is gone (with an uncommitted temporary file): a
    // signal that waited ends the tool now.
    struct Finish
    {
        ~Finish()
        {
            if (const int waiting = g_state.exchange(Idle) >> kStageBits)
                core::TerminationSignals::endAsDefault(waiting);
        }
    } finish;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw core::FileError::cannotWrite(file);
    if (learnTemporaryName(file)) {
        int expected = Opening;
        if (!g_state.compare_exchange_strong(expected, Writing))
            return; // a signal came while opening: nothing is written
    }
    if (readers == core::FileRights::Readers::OwnerOnly && !core::FileRights::keepOwnerOnly(file))
        throw core::FileError::cannotWrite(file);
    try {
        fill(file);
    } catch (const core::Error& e) {
        throw cannotWrite(path, e.message());
    }
    // Only possible while the name is unknown: the write is thrown away.
    if (g_state.load() >> kStageBits)
        return;
    if (!file.commit())
        throw core::FileError::cannotWrite(file);
}
