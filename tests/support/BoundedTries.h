// A test whose claim the machine's timing can keep it from checking: a stall
// longer than an answer is awaited, a moment the test must catch that
// passed before it looked. Such a try says so, and the set-up is tried
// again a bounded number of times; when no try got to check the claim the
// test fails, saying why, rather than passing having checked less.
//
// Test thread only. Header-only.
#pragma once

#include <QString>
#include <QtTest>

#include <functional>

// Runs attempt up to tries times. A try that got to check its claim (and
// passed, failed or skipped through QtTest) leaves missed empty, and the
// test ends with it; so does one that failed before it could say. One that
// could not says why in missed; reset() then takes down what it left,
// before the next try. When the last try could not either, the test fails
// with the last reason.
inline void TryBounded(int tries, const std::function<void(QString* missed)>& attempt,
                       const std::function<void()>& reset)
{
    QString missed;
    for (int n = 1; n <= tries; ++n) {
        missed.clear();
        attempt(&missed);
        if (missed.isEmpty() || QTest::currentTestFailed())
            return;
        qInfo("try %d of %d could not check its claim: %s", n, tries, qPrintable(missed));
        reset();
        if (QTest::currentTestFailed())
            return;
    }
    QFAIL(qPrintable(QStringLiteral("in %1 tries the test never got to check its claim; the last: %2")
                         .arg(tries)
                         .arg(missed)));
}
