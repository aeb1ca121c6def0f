/*
 * Runs a test action once, on the first port registered by a watched JACK client. watch() opens
 * and activates a client of its own with a registration callback; JACK's notice thread then calls
 * onRegistration, which compares each new port's client part with m_client, runs m_act, and sets
 * m_fired.
 */
#include "JackPortWatch.h"

#include <jack/jack.h>

#include <cstring>

JackPortWatch::~JackPortWatch()
{
    close();
}

bool JackPortWatch::watch(const QString& client, std::function<void()> act, QString* error)
{
    // Ends any earlier watch first, so its callback can no longer fire with the new state.
    close();
    m_client = client.toLocal8Bit();
    m_act = std::move(act);
    m_fired = false;
    jack_status_t status = jack_status_t(0);
    m_jack = jack_client_open("orvane-port-watch", JackNoStartServer, &status);
    if (!m_jack) {
        *error = QStringLiteral("no JACK server to watch (status 0x%1)").arg(int(status), 0, 16);
        return false;
    }
    // Set before jack_activate, as JACK takes callbacks only on an inactive client.
    jack_set_port_registration_callback(m_jack, &JackPortWatch::onRegistration, this);
    if (jack_activate(m_jack) != 0) {
        *error = QStringLiteral("the port watch's client did not start");
        close();
        return false;
    }
    return true;
}

void JackPortWatch::close()
{
    if (!m_jack)
        return;
    jack_client_close(m_jack);
    m_jack = nullptr;
}

void JackPortWatch::onRegistration(unsigned int port, int registered, void* self)
{
    auto* watch = static_cast<JackPortWatch*>(self);
    if (!registered || watch->m_fired.load())
        return;
    const jack_port_t* p = jack_port_by_id(watch->m_jack, port);
    const char* name = p ? jack_port_name(p) : nullptr;
    // "ORVANE:in" and not "ORVANE-01:in": the port's client is the one
    // watched.
    const size_t length = size_t(watch->m_client.size());
    // The prefix alone would also accept a longer client name, so the byte after it must be ':'.
    if (!name || std::strncmp(name, watch->m_client.constData(), length) != 0 || name[length] != ':')
        return;
    watch->m_act();
    // Set after act returns, so fired() is true only once the action has finished.
    watch->m_fired = true;
}
