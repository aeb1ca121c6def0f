// A server a test runs as a child process of its own (jackd, Xvfb): it ends
// with the test even when the test crashes, and a test stops it on demand.
//
// Test thread only; nothing here throws.
#pragma once

#include <QByteArray>
#include <QList>

#include <sys/types.h>

// Starts the program args[0] with the other args. Its output goes to the
// file at outputPath (made anew), or nowhere when outputPath is empty;
// keepFd, when not -1, stays open in the server across the start (a pipe
// it reports on). The child's id, or -1 when it could not start.
pid_t StartServerProcess(const QList<QByteArray>& args, const QByteArray& outputPath, int keepFd = -1);
// Ends the server as a session end does, and kills it when it has not ended
// within StopServerMs: a bound for one that hangs, which a loaded machine's slow
// end never reaches (a killed jackd leaves its entry in JACK's registry).
// pid is -1 afterwards. Nothing for -1.
constexpr int StopServerMs = 60000;
void StopServerProcess(pid_t& pid);
