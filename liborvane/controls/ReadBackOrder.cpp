#include "ReadBackOrder.h"

void ReadBackOrder::changed()
{
    requested();
    m_latestChange = m_sent;
}

void ReadBackOrder::requested()
{
    const qint64 time = now();
    // Requests to an instrument that answers none do not pile up.
    dropLost(time);
    m_out.push_back({++m_sent, time});
}

bool ReadBackOrder::take(int data)
{
    if (data == -1)
        return false;
    dropLost(now());
    if (m_out.empty())
        return true;
    const quint64 answered = m_out.takeFirst().number;
    // The latest change's read-back, or a request after it, shows; an
    // earlier request's answer tells of what that change has replaced.
    return answered >= m_latestChange;
}

void ReadBackOrder::dropLost(qint64 time)
{
    while (!m_out.empty() && time - m_out.front().sentMs > AnswerLostMs)
        m_out.removeFirst();
}

qint64 ReadBackOrder::now()
{
    if (m_clock)
        return m_clock();
    if (!m_timer.isValid())
        m_timer.start();
    return m_timer.elapsed();
}
