// A JACK client of the test's own that acts the moment a program opens its
// first MIDI port: the program is then in the middle of its connection to
// the instrument, between the ports it opens one after the other and before
// the requests that follow them, for the test to act on it there (the
// desktop's SIGTERM as it connects).
//
// The server is the one this process's clients go to (JackServer::start
// points them at its own). Test thread, but for the action, which runs on
// JACK's thread for notices, once: it must not wait on the test thread.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

struct _jack_client;

class JackPortWatch
{
public:
    JackPortWatch() = default;
    ~JackPortWatch();
    JackPortWatch(const JackPortWatch&) = delete;
    JackPortWatch& operator=(const JackPortWatch&) = delete;

    // From now on, the first port registered by the client of that name
    // runs act. False, with the reason in error, when no server answers.
    bool watch(const QString& client, std::function<void()> act, QString* error);
    void close();

    // Whether act has run.
    bool fired() const { return m_fired.load(); }

private:
    static void onRegistration(unsigned int port, int registered, void* self);

    _jack_client* m_jack = nullptr;
    QByteArray m_client;
    std::function<void()> m_act;
    std::atomic<bool> m_fired{false}; // set by JACK's thread, read by the test
};
