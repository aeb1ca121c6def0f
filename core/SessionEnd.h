// The desktop session's request to end the program (SIGTERM, SIGINT), as the
// program's signal handler keeps it, readable on every thread. The GUI layer
// (Application) installs the handler, marks when its event loop runs, and
// acts on the request; the MIDI layer asks whether it may still talk to the
// instrument.
//
// Outside the event loop, that is while the program starts and once its loop
// has ended, a program whose end was asked sends nothing more to the
// instrument, from whatever thread would have sent (the identity poll runs on
// a job of its own): the program ends without a window for the user to see
// what it would be doing. Inside the loop the request is the user's close of
// the window, which may still talk to the instrument (putting it back in a
// mode) as any close does.
//
// Every function is async-signal-safe and lock-free; nothing here throws.
#pragma once

namespace SessionEnd {

// The end was asked and the event loop has not taken the request in yet.
bool isAsked();
// Set by the signal handler; cleared by the GUI thread once it has taken the
// request in, or when the window refused the close it made of it.
void setAsked(bool asked);

// Whether the program's event loop runs (Application::run); set by the GUI
// thread around it.
bool isLoopRunning();
void setLoopRunning(bool running);

// The end was asked outside the event loop: the program talks to the
// instrument no more.
bool silencesInstrument();

} // namespace SessionEnd
