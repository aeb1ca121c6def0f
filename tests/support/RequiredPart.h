// A part of the machine that a test cannot do without: a JACK server, an X
// server, the instrument simulator, an outside tool, program or file. When
// it is missing, the test ends there and says why: skipped on a developer's
// machine that lacks it, failed under CI=true, where every part must be
// there, so that a run never passes having tested nothing. A test that
// only meets the nature of the machine (it has an ALSA sequencer, the
// platform cannot place the pointer) skips as before.
//
// Test thread only. Header-only.
#pragma once

#include <QStandardPaths>
#include <QString>
#include <QtTest>

// Whether a missing part fails the test rather than skipping it.
inline bool PartsAreRequired()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

// In a test function: when ok is false, the test ends here with why, failed
// or skipped as above. why is only made when ok is false, after it.
#define REQUIRE_PART(ok, why)                                                                                \
    do {                                                                                                     \
        if (!(ok)) {                                                                                         \
            const QString missing_ = (why);                                                                  \
            if (PartsAreRequired())                                                                          \
                QFAIL(qPrintable(missing_));                                                                 \
            QSKIP(qPrintable(missing_));                                                                     \
        }                                                                                                    \
    } while (false)

// The path of an outside program on PATH; "" with the reason in why when it
// is not there.
inline QString FindTool(const QString& name, QString* why)
{
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        *why = QStringLiteral("%1 is not installed (tools/deps installs it)").arg(name);
    return path;
}

// In a test function: the outside program's path in var, or the test ends
// here as above.
#define REQUIRE_TOOL(var, name)                                                                              \
    QString var;                                                                                             \
    do {                                                                                                     \
        QString why_;                                                                                        \
        var = FindTool(QStringLiteral(name), &why_);                                                         \
        REQUIRE_PART(!var.isEmpty(), why_);                                                                  \
    } while (false)
