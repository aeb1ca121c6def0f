// What a thread does while it waits on the instrument: the GUI thread keeps
// its progress window live and takes in a click on Cancel, a worker job
// notices that it was cancelled.
//
// A watch is put in force for the thread that makes a WaitWatch::Scope, until
// the scope ends; scopes nest, the latest is in force. A wait that knows
// watches (MySignal::wait) asks the one in force about every PollMs while it
// waits, outside its own locks; when the watch says stop, the wait ends at
// once, unanswered. A thread without a watch waits as before: a plain block.
// A pause (Pause, MySignal.h) is such a wait for nothing: it keeps the
// watch's window painted and ends where a wait would. Nothing here throws.
#pragma once

class WaitWatch
{
public:
    // How often a watched wait asks its watch; a Cancel ends the wait within
    // about this time.
    static constexpr int PollMs = 20;

    virtual ~WaitWatch() = default;

    // Called on the waiting thread while a wait runs; true ends the wait.
    // May run that thread's events.
    virtual bool stopWaiting() = 0;

    // The watch in force for the calling thread; null when there is none.
    static WaitWatch* current();
    // Whether the watch in force for the calling thread says stop now, asked
    // once as a wait asks it; false without a watch. A request asks it before
    // it goes out: after a Cancel nothing more is sent.
    static bool stopAsked();

    // Puts a watch in force for the calling thread for its lifetime; the
    // watch it replaced comes back when it ends. Made and ended on the same
    // thread; a scope that ends out of order leaves the others in force.
    // A scope of null puts no watch in force: waits and pauses made meanwhile
    // run their whole time, as on a thread without one. That is for what must
    // be done whole after a Cancel, such as putting the instrument back as it
    // was.
    class Scope
    {
    public:
        explicit Scope(WaitWatch* watch);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        WaitWatch* m_watch;
    };
};
