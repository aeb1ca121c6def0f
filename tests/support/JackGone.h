// A program whose JACK server goes away under it, as a crash or a time-out
// of the server ends it (SIGKILL), at a moment of its start or of its run
// reached by an event of its own. The program must not crash: it says in a
// message box that there is no JACK server, as at a start without one, and
// ends cleanly on the desktop's SIGTERM afterwards. Work that waited on the
// instrument then (a read, a Receive All, the voice copier) is over before
// that one box shows: its window has gone, and the box is the program's
// only window beside the main one. Once the box is answered, the program
// comes to rest with its main window alone, with no box of the work's own,
// no question about the instrument's mode and no read that falls back, and
// it ends on SIGTERM as a program at rest does.
//
// Test thread only.
#pragma once

#include <QByteArray>
#include <QKeySequence>
#include <QList>
#include <QString>

class JackServer;
class ProgramDesk;

struct JackGoneCase
{
    QString program; // "VeskVoice"
    QString title;   // its main window's title, and its message boxes'
    // Console lines that put the instrument where the program expects it.
    QList<QByteArray> instrument;
    // How the request begins that the program makes once it has found the
    // instrument (the read of its edit buffer); "" for a program that reads
    // nothing as it starts.
    QByteArray startRead;

    enum Moment
    {
        ClientOpen, // the program's JACK client shows on the server: it is connecting
        Polling,    // its identity request reached the instrument, which does not answer
        Settled,    // it found the instrument and rests
        Working,    // the work below waits on an instrument that does not answer
        Ending      // right after the SIGTERM, as the program ends
    };
    Moment moment = Settled;

    // The work of the Working moment: the keys typed into the main window
    // once the program has settled, the dialog they open ("" for none) and
    // the keys that answer it, the title of the work's progress window, and
    // how the request begins that the work then waits on.
    QKeySequence workKeys;
    QString workDialog;
    QKeySequence workDialogKeys = QKeySequence(Qt::Key_Return);
    QString workTitle;
    QByteArray workRequest = "F0 43 20 7F 00";
};

// With server just started by the caller (it has pointed this process's
// JACK clients, and the programs it starts, at it): starts the simulator on
// it, and the program on desk with its ports on the simulator's, reaches the
// moment and kills the server; then checks as above. Records failures
// through QtTest.
void CheckJackGone(ProgramDesk& desk, JackServer& server, const JackGoneCase& c);
