// The five editor programs as a user starts them, offscreen, against the
// simulated instrument: instrument-sim on a private JACK server (its dummy
// driver needs no sound hardware), each program on JACK with its saved
// ports naming the simulator's. Each program starts, finds the instrument,
// takes a second start's file and ends cleanly on the desktop's SIGTERM;
// the second start hands its file over and returns 0.
#include "JackServer.h"
#include "RequiredPart.h"
#include "SimConsole.h"
#include "SimInstrument.h"
#include "TestEnvironment.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

constexpr int StartMs = 30000;

// Made before this process's first JACK client and gone after it.
JackServer& jackServer()
{
    static JackServer instance;
    return instance;
}

struct Program
{
    const char* name;
    const char* title;
    // The edit buffer its patch files hold; 0: none (the mix editor's files
    // are mix documents).
    unsigned int editBuffer;
};

const Program Programs[] = {
    {"VeskVoice", "Vesk ES Voice Editor", 0x0F00},   {"VeskDrum", "Vesk ES Drum Kit Editor", 0x2F00},
    {"VeskPerf", "Vesk ES Performance Editor", 0x4F00}, {"VeskMaster", "Vesk ES Master Editor", 0x7F00},
    {"VeskMix", "Vesk ES Mix Editor", 0},
};

} // namespace

class TestEditorPrograms : public QObject
{
    Q_OBJECT

    SimConsole sim;
    QTemporaryDir files;

    // The program as its desktop entry starts it, offscreen, on JACK.
    static void prepare(QProcess& process, const Program& program, const QStringList& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ORVANE_MIDI_BACKEND"), QStringLiteral("jack"));
        process.setProcessEnvironment(env);
        process.setProgram(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                           QLatin1String(program.name));
        process.setArguments(arguments);
    }

    // A patch file of the program: its edit buffer as the instrument sends
    // it, header to footer.
    QString patchFile(const Program& program)
    {
        const QString path = files.filePath(QLatin1String(program.name) + QStringLiteral(".syx"));
        Sim::Instrument instrument;
        if (!instrument.load(Sim::Options(), nullptr))
            return QString();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(instrument.sendBlock(program.editBuffer ? program.editBuffer : 0x0F00).messages.join());
        return path;
    }

private slots:
    void initTestCase()
    {
        QString error;
        REQUIRE_PART(jackServer().start(&error),
                     QStringLiteral("no JACK server for this test: %1").arg(error));
        QVERIFY(files.isValid());
        QVERIFY2(sim.start(QStringLiteral("esim-in"), QStringLiteral("esim-out"), &error), qPrintable(error));

        // Every program's saved ports name the simulator's.
        for (const Program& program : Programs)
            sim.nameInSettings(QLatin1String(program.title));
    }

    void cleanupTestCase()
    {
        sim.quit();
    }

    void startHandOverAndExit_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(Programs)); ++i)
            QTest::newRow(Programs[i].name) << i;
    }

    void startHandOverAndExit()
    {
        QFETCH(int, index);
        const Program& program = Programs[index];
        const int identityBefore = sim.counter("identity");

        QProcess first;
        prepare(first, program, {});
        first.start();
        QVERIFY2(first.waitForStarted(StartMs), qPrintable(first.errorString()));
        // It finds the instrument by its identity request.
        QVERIFY(QTest::qWaitFor([&] { return sim.counter("identity") > identityBefore; }, StartMs));

        // A second start hands its file to the first and ends at once with 0.
        const int writesBefore = sim.counter("writes");
        QProcess second;
        prepare(second, program, {patchFile(program)});
        second.start();
        QVERIFY(second.waitForFinished(StartMs));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
        QCOMPARE(first.state(), QProcess::Running);
        // The patch editors send their patch file to the instrument's edit
        // buffer (the mix editor reads its file as a mix document).
        if (program.editBuffer)
            QVERIFY(QTest::qWaitFor([&] { return sim.counter("writes") > writesBefore; }, StartMs));

        // The desktop ends it: windows close, settings are written, and the
        // sanitizers find nothing.
        first.terminate();
        QVERIFY(first.waitForFinished(StartMs));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QVERIFY2(first.exitCode() == 0, first.readAllStandardError().right(4000).constData());
    }

};

ORVANE_TEST_MAIN(TestEditorPrograms)
#include "tst_programs.moc"
