#include "ServerProcess.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

pid_t StartServerProcess(const QList<QByteArray>& args, const QByteArray& outputPath, int keepFd)
{
    // Everything the child needs is made before fork: after it, only calls
    // that are safe in the child of a threaded process.
    std::vector<char*> argv;
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    const char* output = outputPath.isEmpty() ? "/dev/null" : outputPath.constData();
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // The server must not outlive a test that crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        if (keepFd >= 0)
            fcntl(keepFd, F_SETFD, 0);
        const int fd = ::open(output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            ::close(fd);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void StopServerProcess(pid_t& pid)
{
    if (pid <= 0)
        return;
    // The process's descriptor turns readable when it ends: waited on with
    // the limit, no polling. A server that does not end by then is killed.
    const int ended = int(syscall(SYS_pidfd_open, pid, 0));
    kill(pid, SIGTERM);
    pollfd watch{ended, POLLIN, 0};
    int ready = -1;
    do
        ready = ended < 0 ? 0 : poll(&watch, 1, StopServerMs);
    while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        kill(pid, SIGKILL);
    if (ended >= 0)
        ::close(ended);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
}
