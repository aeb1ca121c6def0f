// The system's MIDI through JACK, spoken to directly.
//
// The whole process is one JACK client, "ORVANE": listing, every input port
// and every output port live on it, so the server schedules one client of
// ours in every cycle, however many ports are open.
//
// JACK's process thread has a hard deadline in every cycle, and an input port
// reads the peer's own port buffer in place: a client that is late may find
// that buffer rewritten by the peer's next cycle while it reads. So the
// process callback takes no lock, allocates nothing and never waits: it
// copies each port's events into a ring of that port and wakes the client's
// "jack-midi-in" thread, which hands them to the port's receiver. It reads a
// buffer only as far as JACK still gives events: where the count it read
// first no longer holds, the rest of that cycle is gone (a loss), never made up
// from what was read before. What a full ring cannot take is dropped and
// reported, with the rest of a message whose start was dropped.
//
// Sent messages queue in a ring per output port, each whole, and go out in
// the next cycles, as many per cycle as the peer's buffer holds; a send waits
// for room rather than drop a message.
//
// A server may go away at any moment. libjack then calls our shutdown hook
// on a thread of its own, and from there on the one call it allows on that
// client is jack_client_close; worse, a client opened anywhere in the process
// while such a client is still open makes libjack close and free it behind
// its owner's back. So every JACK client of the process opens through one
// registry here: an open first closes every client of ours whose server went
// away, and runs while no call on any of them is in progress (each call is
// made under its client's lock, and only while the client is open and its
// server there). A client whose server went away is closed by its
// "jack-midi-in" thread as soon as the hook wakes it; its ports then close
// quietly, their handles forgetting them rather than unregistering them,
// sends fail, and the process hears of it (reportMidiSystemLost).
// The backend opens a new client the next time it is used: a server started
// later is taken up by MIDI Setup or Autoconnect.
//
// Threads: everything public runs on any thread but JACK's; receivers, and
// the watches reportMidiSystemLost runs, are called on "jack-midi-in" only.
// JACK's threads take no lock of ours; "jack-midi-in" takes the registry's to
// close its client before it tells the process. A call of libjack's may
// wait on a server that is ending, so the one question the GUI thread asks
// at any moment, clientState, waits on no lock that is held across one:
// only making a client or a port (the rescans, connecting) may wait so.
// Nothing here throws.
#pragma once

#include "MidiBackend.h"

#include <QString>

#include <memory>
#include <mutex>

class JackClient;
struct JackLink;

// Whether a JACK server answers now (HostMidiSystems): the client opened to
// find out is kept and becomes the next JACK client this process opens, so
// that finding the server costs no second client (opening one takes tens of
// milliseconds, closing one as many). One kept before is closed, and so is
// one that any other open finds; one never taken stays until the process
// ends. libjack's errors stay off the terminal.
bool ProbeJackServer();
// Closes the client a probe kept, for a program that opens its JACK clients
// through another library (instrument-sim, through RtMidi): libjack would
// free the kept client under us if its server went away before those open.
void DropKeptJackClient();

// Tells a program whose JACK ports are opened by another library (the
// simulated instrument's, through RtMidi) that their server went away: it
// holds a client of its own, with no ports, only to hear of it. Open it
// after the program's other JACK clients and open none after it: a client
// opened once the server has gone would make libjack free the others.
// Any thread.
class JackServerWatch
{
public:
    JackServerWatch();
    ~JackServerWatch(); // closes its client
    JackServerWatch(const JackServerWatch&) = delete;
    JackServerWatch& operator=(const JackServerWatch&) = delete;

    // Opens the watch's client under that name; false when no server
    // answers (it may have gone since the program's other clients opened).
    bool open(const QString& name);
    // True once the server went away (or the watch never opened).
    bool serverGone() const;

private:
    std::unique_ptr<JackLink> m_link;
};

class JackMidiBackend : public MidiBackend
{
public:
    JackMidiBackend();
    ~JackMidiBackend() override;
    JackMidiBackend(const JackMidiBackend&) = delete;
    JackMidiBackend& operator=(const JackMidiBackend&) = delete;

    // The longest message one send takes: a system-exclusive message goes as
    // one JACK event, which must fit a port buffer of the peer's with room to
    // spare for what else the cycle carries. Less where the server's buffers
    // are smaller.
    static constexpr int MaxMessageSize = 16384 - 1 - 4;

    QString apiName() const override;
    int createClient() override;
    // From the client as it stands: never opens one.
    int clientState() const override;
    QList<MidiEndpoint> endpoints(MidiEndpointKind kind) override;
    int maxMessageSize() const override;
    int openOutput(int index, const QString& endpointName, const QString& portName,
                   std::unique_ptr<MidiOutputHandle>& handle) override;
    int openInput(int index, const QString& endpointName, const QString& portName,
                  MidiPacketReceiver* receiver, std::unique_ptr<MidiInputHandle>& handle) override;

private:
    // The client, made when there is none or the server dropped the last one
    // (which is let go first: its ports keep it only to forget them); null
    // when no server answers.
    std::shared_ptr<JackClient> client();

    // Held by client() while it lets an old client go and opens a new one,
    // which may wait on a server that is ending: one open at a time. The
    // status questions (clientState, maxMessageSize) never take it.
    std::mutex m_openMutex;
    // Guards m_client; held only to read or replace it, never across a call
    // of libjack's nor the end of a client.
    mutable std::mutex m_mutex;
    std::shared_ptr<JackClient> m_client; // shared with the open ports, which outlive the backend
};
