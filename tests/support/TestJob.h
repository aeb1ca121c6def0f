// A worker job whose body the test gives: it runs on the job's own thread
// with the job's wait watch in force, so a cancel() from the test ends a wait
// of the body, or a pause, as the user's Cancel ends one of a real job.
// Header-only.
#pragma once

#include "Task.h"

#include <functional>
#include <utility>

class TestJob : public Task
{
public:
    explicit TestJob(std::function<void()> body) : Task(QStringLiteral("TestJob")), m_body(std::move(body)) {}
    ~TestJob() override { safeTerminate(); }

protected:
    void run() override { m_body(); }

private:
    std::function<void()> m_body;
};
