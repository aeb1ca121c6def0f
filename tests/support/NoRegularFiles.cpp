/*
 * Makes a named pipe or a bound Unix socket name at a path through system calls, giving the path
 * back or an empty string on failure.
 */
#include "NoRegularFiles.h"

#include <QFile>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace NoRegularFiles {

QString makePipe(const QString& path)
{
    // Mode 0600 lets only the owner read or write the pipe.
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
}

QString makeSocket(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The name must fit the address, its terminating zero included.
    if (name.size() >= qsizetype(sizeof(address.sun_path)))
        return QString();
    // address was zeroed where declared, so copying just the name's bytes leaves its terminating
    // zero after them.
    std::memcpy(address.sun_path, name.constData(), name.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return QString();
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound ? path : QString();
}

} // namespace NoRegularFiles
