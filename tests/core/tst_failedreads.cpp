// A read that fails part-way fails the load, for every kind of file the
// suite opens: the system refuses the first read of the file, one in the
// middle or the last one (FaultyFiles.h), a read comes back short as when
// another program cuts the file, or a read brings the bytes before a bad
// block and the next one fails. Each load is then refused with "Cannot read
// file", the file's path and the system's text, and leaves nothing of the
// file behind. Each file is large enough to take several reads; a load
// without a fault first counts them. The archive's own promises (zeros for
// what was not read, no read after a refused one, past-the-end is no read
// failure) and the whole-file reads are checked beside the table, and so are
// paths that name no regular file (a pipe, a folder, a device), which are
// refused at once instead of waiting for a writer, and a socket, which
// cannot be opened at all: each is named for what it is.
#include "AIFF_Document.h"
#include "AKP_Document.h"
#include "Archive.h"
#include "AudioFixtures.h"
#include "BulkDump.h"
#include "DeviceBank.h"
#include "FaultyFiles.h"
#include "GIG_Document.h"
#include "IniFile.h"
#include "LibraryGenerator.h"
#include "MIDI_Document.h"
#include "NativeFileBuilder.h"
#include "NoRegularFiles.h"
#include "Paths.h"
#include "PlgBoards.h"
#include "Profile.h"
#include "Prompts.h"
#include "RequiredPart.h"
#include "SF2_Document.h"
#include "TestEnvironment.h"
#include "Vesk.h"
#include "VeskAll_Library.h"
#include "WAV_Document.h"
#include "X0V_Document.h"
#include "XmlDocument.h"
#include "XsDocuments.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <memory>

using namespace AudioFixtures;

namespace failedreads {

// What one load came to: whether it loaded, the failure's text as the user
// would be shown it, and whether what it loaded into holds nothing.
struct Outcome
{
    bool loaded = false;
    QString error;
    bool empty = false;
};
using Load = std::function<Outcome()>;

enum Position
{
    First,
    Middle,
    Last
};

const char* const TimGM6mb = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int SoundFrames = 100000; // 200 KB of 16-bit mono: several reads

QString write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

QByteArray sound(int frames)
{
    QByteArray points(frames * 2, '\0');
    for (int i = 0; i < points.size(); ++i)
        points[i] = char(i * 7);
    return points;
}

// Mono 16-bit PCM, a loop after the sound: the walk reads past the sound
// before the sound is read.
QByteArray bigWav()
{
    return riffFile("WAVE", wavFmt(1, 44100, 16) + riffChunk("data", sound(SoundFrames)) +
                                riffChunk("smpl", QByteArray(36, '\0')));
}

// Markers and a looped zone before the format, so that a failure after them
// finds them read.
QByteArray bigAiff()
{
    const QByteArray markers = be(2, 2) + be(1, 2) + be(10, 4) + QByteArray("\x01a", 2) + be(2, 2) +
                               be(900, 4) + QByteArray("\x01b", 2);
    const QByteArray zone = QByteArray("\x3E\x00\x28\x46\x05\x78", 6) + be(0, 2) + be(1, 2) + be(1, 2) +
                            be(2, 2) + QByteArray(6, '\0');
    return formFile("AIFF", formChunk("MARK", markers) + formChunk("INST", zone) +
                                aiffComm(1, SoundFrames, 16, 44100) +
                                formChunk("SSND", QByteArray(8, '\0') + sound(SoundFrames)) +
                                formChunk("MARK", be(0, 2)));
}

// A format-1 file of a long track of notes and a short one.
QByteArray bigMidi()
{
    QByteArray notes;
    for (int i = 0; i < 10000; ++i)
        notes += QByteArray::fromHex("00903C40") + QByteArray::fromHex("10803C00");
    const QByteArray end = QByteArray::fromHex("00FF2F00");
    return "MThd" + be(6, 4) + be(1, 2) + be(2, 2) + be(96, 2) + "MTrk" + be(quint32(notes.size() + 4), 4) + notes +
           end + "MTrk" + be(4, 4) + end;
}

// A keygroup of the key range, its first zone naming the sound; filler makes
// it as large as asked.
QByteArray keygroup(const QByteArray& sound, int filler = 0)
{
    QByteArray kloc(16, '\0');
    kloc[4] = 36;
    kloc[5] = 96;
    QByteArray zone(46, '\0');
    zone.replace(2, sound.size(), sound);
    zone[34] = 0;
    zone[35] = 127;
    QByteArray body = riffChunk("kloc", kloc) + riffChunk("zone", zone);
    if (filler > 0)
        body += riffChunk("fill", QByteArray(filler, '\0'));
    return riffChunk("kgrp", body);
}

// A SoundFont or DLS file with two chunks after it, one of them large: the
// walk reads the whole file, whatever its header says.
QByteArray grown(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll() + riffChunk("junk", QByteArray(100000, '\0')) + riffChunk("last", QByteArray(8, '\0'));
}

// Instrument definitions of 120 banks of 128 names.
QByteArray bigIns()
{
    QByteArray text = ".Patch Names\r\n";
    for (int bank = 0; bank < 120; ++bank) {
        text += "[Bank " + QByteArray::number(bank) + "]\r\n";
        for (int p = 0; p < 128; ++p)
            text += QByteArray::number(p) + "=Name " + QByteArray::number(bank) + "-" + QByteArray::number(p) + "\r\n";
    }
    text += ".Instrument Definitions\r\n[Big Model]\r\n";
    for (int bank = 0; bank < 120; ++bank)
        text += "Patch[" + QByteArray::number(bank) + "]=Bank " + QByteArray::number(bank) + "\r\n";
    return text;
}

// Runs load on a thread of its own and gives whether it ended within a
// bound far beyond what a refused open takes. One that waits for a pipe's
// writer is let go when the bound has passed: the pipe's write end is
// opened and closed again, so that the test fails instead of hanging.
bool endsPromptly(const std::function<void()>& load, const QString& pipe)
{
    std::unique_ptr<QThread> thread(QThread::create(load));
    thread->start();
    if (thread->wait(QDeadlineTimer(20000)))
        return true;
    const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer);
    thread->wait();
    return false;
}

} // namespace failedreads

Q_DECLARE_METATYPE(failedreads::Load)
Q_DECLARE_METATYPE(failedreads::Position)
Q_DECLARE_METATYPE(FaultyFiles::Fault)

class TestFailedReads : public QObject
{
    Q_OBJECT

    std::unique_ptr<Vesk> m_device;
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase();
    void cleanupTestCase() { m_device.reset(); }

    void everyFormatRefusesAFailedRead_data();
    void everyFormatRefusesAFailedRead();
    void archiveAfterAFailedRead();
    void wholeFileReads();
    void noRegularFile_data();
    void noRegularFile();
    void sampleImportShowsTheFailureOnce();
    void unreadableBankFileIsNotReplaced();
};

void TestFailedReads::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_device = std::make_unique<Vesk>();
}

void TestFailedReads::everyFormatRefusesAFailedRead_data()
{
    using namespace failedreads;
    QTest::addColumn<QString>("file"); // the file whose read fails
    QTest::addColumn<Load>("load");
    QTest::addColumn<Position>("position");
    QTest::addColumn<FaultyFiles::Fault>("fault");

    // A document loads through loadFile; what the user is shown is its
    // docError.
    auto document = [](auto make, const QString& file, auto isEmpty) {
        return Load([make, file, isEmpty] {
            auto doc = make();
            const bool loaded = doc->loadFile(file);
            return Outcome{loaded, doc->docError(), isEmpty(*doc)};
        });
    };
    QList<std::tuple<QString, QString, Load>> formats;

    const QString wav = write(path(QStringLiteral("sound.wav")), bigWav());
    formats.append({"WAV", wav,
                    document([] { return std::make_unique<WAV_Document>(); }, wav,
                             [](WAV_Document& d) {
                                 return d.wave.sampleLength() == 0 && d.loops.isEmpty() &&
                                        d.root.list.isEmpty() && !d.hasInstrument;
                             })});
    const QString aiff = write(path(QStringLiteral("sound.aiff")), bigAiff());
    // The markers, the zone and its loop go with the sound.
    formats.append({"AIFF", aiff,
                    document([] { return std::make_unique<AIFF_Document>(); }, aiff,
                             [](AIFF_Document& d) {
                                 const Sample& s = d.sample;
                                 return s.sampleLength() == 0 && d.markers.isEmpty() &&
                                        s.loopMode == Sample::LoopOff && s.loopStart == 0 && s.loopEnd == 0 &&
                                        s.rootKey == 60 && s.keyLow == 0 && s.keyHigh == 127 &&
                                        s.velocityLow == 0 && s.velocityHigh == 127;
                             })});
    if (QFile::exists(QString::fromLatin1(TimGM6mb))) {
        const QString sf2 = QString::fromLatin1(TimGM6mb);
        formats.append({"SF2", sf2, document([] { return std::make_unique<SF2_Document>(); }, sf2, [](SF2_Document& d) {
                            return d.samples.isEmpty() && d.instruments.isEmpty() && d.sampleData.isEmpty();
                        })});
    } else {
        // The other formats still run; the missing file fails the run only
        // where every part must be there.
        const char* why = "TimGM6mb.sf2 is missing (tools/deps installs timgm6mb-soundfont)";
        if (PartsAreRequired())
            QFAIL(why);
        qInfo("%s: the SF2 rows are left out", why);
    }
    const QString dls =
        write(path(QStringLiteral("bank.dls")), grown(fixturePath(QStringLiteral("instruments/dls/bank.dls"))));
    formats.append({"DLS", dls, document([] { return std::make_unique<GIG_Document>(); }, dls, [](GIG_Document& d) {
                        return d.instruments.isEmpty() && d.wavePool.isEmpty();
                    })});
    // A program of three keygroups, the middle one large, whose zones play
    // the sound beside it; the sound's reads fail in a row of their own.
    const QString zoneSound = write(path(QStringLiteral("Zone.wav")), bigWav());
    const QString akp = write(path(QStringLiteral("Program.akp")),
                              riffFile("APRG", keygroup("Zone") + keygroup("Zone", 100000) + keygroup("None")));
    const Load program = document([] { return std::make_unique<AKP_Document>(); }, akp,
                                  [](AKP_Document& d) { return d.instruments.isEmpty(); });
    formats.append({"AKP", akp, program});
    formats.append({"AKP zone sound", zoneSound, program});
    const QString midi = write(path(QStringLiteral("song.mid")), bigMidi());
    formats.append({"MIDI", midi, document([] { return std::make_unique<MIDI_Document>(); }, midi,
                                           [](MIDI_Document& d) { return d.tracks().isEmpty(); })});

    // A library of more pieces than one read takes.
    Vesk* device = m_device.get();
    const QString vlib = path(QStringLiteral("voices.vlib"));
    {
        VeskVLib_Library library(device);
        FillVoiceLibrary(library, 1500);
        QVERIFY(library.storeFile(vlib));
    }
    formats.append({"Voice Library", vlib,
                    document([device] { return std::make_unique<VeskVLib_Library>(device); }, vlib,
                             [](VeskVLib_Library& d) { return d.nonEmptyPatchesCount() == 0; })});

    const QString xs = path(QStringLiteral("all.x0a"));
    {
        X0V_Document doc;
        doc.newDocument(6);
        doc.initSlots(6);
        XsDocs::putWave(doc, XsDocs::waveform(QStringLiteral("Long"), 5, {SoundFrames}));
        XsDocs::putVoice(doc, 0x3F08, 0, XsDocs::voice(QStringLiteral("Vesk XF"), QStringLiteral("Plays"), {5}));
        QVERIFY(doc.storeFile(xs));
    }
    formats.append({"XS-family file", xs,
                    document([] { return std::make_unique<X0V_Document>(); }, xs, [](X0V_Document& d) {
                        return d.voices.count() + d.waves.count() == 0 && d.chunks().isEmpty();
                    })});

    NativeFileBuilder native;
    for (const char* tag : {"DDVC", "DPVC", "DPFM"}) {
        native.addCount(QByteArray("E") + (tag + 1), 1000);
        native.add(tag, 48 + 1000 * 64);
    }
    const QString es = write(path(QStringLiteral("all.w7a")), native.bytes());
    formats.append({"Native file", es, document([] { return std::make_unique<ES_Document>(); }, es,
                                                [](ES_Document& d) { return d.chunks().isEmpty(); })});

    // A file read in one piece: the reader's own text when it gives one (the
    // board and layout readers, whose text is shown), else the watch of its
    // reads tells the caller why.
    auto watched = [](std::function<bool(QString& error)> load) {
        return Load([load] {
            ReadWatch watch;
            QString error;
            const bool loaded = load(error);
            return Outcome{loaded, error.isEmpty() && watch.failed() ? watch.failure().message() : error, !loaded};
        });
    };
    const QByteArray message = QByteArray::fromHex("F043107F0010000106F7");
    const QString syx = write(path(QStringLiteral("patch.syx")), message.repeated(20000));
    formats.append({"Sysex file", syx, watched([device, syx](QString&) {
                        BulkDump dump;
                        const bool read = dump.fromFile(syx, device);
                        return read && dump.size() == 20000;
                    })});
    const QString ins = write(path(QStringLiteral("big.ins")), bigIns());
    formats.append({"Instrument definitions", ins, watched([ins](QString&) {
                        // A device of its own: a definition renames it.
                        Vesk definedDevice;
                        const bool loaded = definedDevice.loadInsFile(ins, QStringLiteral("Big Model"));
                        const bool renamed = definedDevice.name() == QLatin1String("Big Model");
                        Profile::writeProfileString(QStringLiteral("MidiDevice"), QStringLiteral("InsFile"), QString());
                        return loaded && renamed;
                    })});
    QByteArray boardText;
    {
        QFile source(QStringLiteral(ORVANE_SOURCE_DIR "/resources/vesk/plg/VER150-VL.ini"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        boardText = source.readAll() + "\r\n[Notes]\r\n";
        for (int i = 0; i < 6000; ++i)
            boardText += "Note" + QByteArray::number(i) + "=a line of the board's notes\r\n";
    }
    const QString board = write(path(QStringLiteral("board.ini")), boardText);
    formats.append({"Board definition", board, watched([board](QString& error) {
                        IniFile loaded;
                        return PlgBoards::readBoard(board, loaded, nullptr, &error) && !loaded.isEmpty();
                    })});
    QByteArray xmlText = "<panel>";
    for (int i = 0; i < 5000; ++i)
        xmlText += "<edit name=\"Control " + QByteArray::number(i) + "\" address=\"10 00 00\"/>";
    const QString xml = write(path(QStringLiteral("panel.xml")), xmlText + "</panel>");
    formats.append({"Panel layout", xml, watched([xml](QString& error) {
                        XmlDocument doc;
                        const bool loaded = doc.loadFile(xml);
                        error = doc.errorString();
                        return loaded && doc.root()->childCount() > 0;
                    })});

    for (const auto& [name, file, load] : formats) {
        QVERIFY2(!file.isEmpty(), qPrintable(name));
        for (const auto& [position, label] : {std::pair{First, "first"}, {Middle, "a middle"}, {Last, "the last"}}) {
            const QByteArray row = name.toUtf8() + ", " + label + " read";
            QTest::newRow(row.constData()) << file << load << position << FaultyFiles::Refused;
        }
    }
    // A short read is the file cut while it is read. (At the last read of a
    // file read in one piece, which looks for the end, it is no fault.)
    for (const auto& [name, file, load] : formats) {
        if (name == QLatin1String("MIDI") || name == QLatin1String("WAV") || name == QLatin1String("Panel layout")) {
            const QByteArray row = name.toUtf8() + ", a middle read short";
            QTest::newRow(row.constData()) << file << load << Middle << FaultyFiles::Short;
        }
    }
    // A bad block within what a read asked: the read brings the bytes before
    // it, and the error comes with the next read. It is the system's error,
    // not a file that ended early.
    for (const auto& [name, file, load] : formats) {
        const QByteArray row = name.toUtf8() + ", a middle read in part, then refused";
        QTest::newRow(row.constData()) << file << load << Middle << FaultyFiles::PartThenRefused;
    }
}

void TestFailedReads::everyFormatRefusesAFailedRead()
{
    using namespace failedreads;
    QFETCH(QString, file);
    QFETCH(Load, load);
    QFETCH(Position, position);
    QFETCH(FaultyFiles::Fault, fault);

    ScriptedPrompts prompts;
    FaultyFiles files;
    const Outcome clean = load();
    QVERIFY2(clean.loaded, qPrintable(clean.error));
    const int reads = files.reads(file);
    QVERIFY2(reads >= 3, qPrintable(QStringLiteral("%1 reads").arg(reads)));

    files.reset();
    const int n = position == First ? 1 : position == Middle ? (reads + 1) / 2 : reads;
    files.failRead(file, n, fault);
    const Outcome failed = load();
    QVERIFY(!failed.loaded);
    const QString why = fault == FaultyFiles::Short ? ReadFailure::endedEarly() : FaultyFiles::Reason;
    QCOMPARE(failed.error, QStringLiteral("Cannot read file\n\n%1\n\n%2").arg(GetCompactPath(file), why));
    QVERIFY(failed.empty);
    // The loads tell; nothing of them asks or shows anything.
    QCOMPARE(prompts.calls().size(), 0);
}

void TestFailedReads::archiveAfterAFailedRead()
{
    using namespace failedreads;
    const QString file = write(path(QStringLiteral("bytes.bin")), sound(SoundFrames));
    FaultyFiles files;
    files.failRead(file, 2);
    Archive ar;
    QVERIFY(ar.readFile(file));
    ReadWatch watch;
    QCOMPARE(ar.readUINT(), 0x00070E15u); // the first window
    QVERIFY(ar.readError().isEmpty());

    // Reading on past the window: the second read of the file is refused.
    QByteArray block(Archive::WindowSize, '\x55');
    QVERIFY(ar.seek(Archive::WindowSize + 10));
    QVERIFY(!ar.readRaw(block.data(), 100));
    QCOMPARE(block.left(100), QByteArray(100, '\0'));
    QCOMPARE(block.at(100), '\x55');
    QVERIFY(ar.failed() && ar.eof());
    QCOMPARE(ar.readError(), FaultyFiles::Reason);
    QCOMPARE(watch.failure().path, file);

    // Nothing more comes from it, not even what the window held.
    QVERIFY(ar.seek(0));
    QCOMPARE(ar.readUINT(), 0u);
    QVERIFY(!ar.readRaw(block.data(), Archive::WindowSize));
    QCOMPARE(block, QByteArray(Archive::WindowSize, '\0'));
    QCOMPARE(files.reads(file), 2);
    QVERIFY(!ar.readRaw(nullptr, 4)); // no destination: nothing to fill
    ar.close();

    // Reading past the end of a whole file is the formats' business, not a
    // failed read.
    ReadWatch after;
    QVERIFY(ar.readFile(file));
    QVERIFY(ar.seek(ar.size() - 2));
    QCOMPARE(ar.readUINT(), 0u);
    QVERIFY(ar.failed());
    QVERIFY(ar.readError().isEmpty());
    QVERIFY(!after.failed());
}

void TestFailedReads::wholeFileReads()
{
    using namespace failedreads;
    const QByteArray bytes = sound(SoundFrames);
    const QString file = write(path(QStringLiteral("whole.bin")), bytes);
    FaultyFiles files;
    QByteArray data;
    QVERIFY(ReadFileBytes(file, bytes.size(), data));
    QCOMPARE(data, bytes);
    // Every piece and one more read that finds the end.
    const int reads = files.reads(file);
    QCOMPARE(reads, int(bytes.size() / (64 * 1024)) + 2);

    for (const FaultyFiles::Fault fault :
         {FaultyFiles::Refused, FaultyFiles::Short, FaultyFiles::PartThenRefused}) {
        files.reset();
        files.failRead(file, 2, fault);
        ReadWatch outer;
        {
            ReadWatch inner;
            QVERIFY(!ReadFileBytes(file, bytes.size(), data));
            QVERIFY(data.isEmpty());
            QVERIFY(inner.failed());
        }
        // A watch around another sees it too.
        QCOMPARE(outer.failure().message(),
                 QStringLiteral("Cannot read file\n\n%1\n\n%2")
                     .arg(GetCompactPath(file),
                          fault == FaultyFiles::Short ? ReadFailure::endedEarly() : FaultyFiles::Reason));
        Buffer buffer;
        files.reset();
        files.failRead(file, 1, fault);
        QVERIFY(!buffer.fromFile(file));
        QVERIFY(buffer.isEmpty());
    }
    // Without a fault, a file larger than allowed is no failed read.
    files.reset();
    ReadWatch watch;
    QVERIFY(!ReadFileBytes(file, bytes.size() - 1, data));
    QVERIFY(!watch.failed());
}

void TestFailedReads::noRegularFile_data()
{
    using namespace failedreads;
    QTest::addColumn<Load>("load");
    QTest::addColumn<QString>("file"); // the path that is refused
    QTest::addColumn<QString>("kind");

    const QString wavPipe = NoRegularFiles::makePipe(path(QStringLiteral("pipe.wav")));
    const QString zonePipe = NoRegularFiles::makePipe(path(QStringLiteral("Piped.wav")));
    const QString iniPipe = NoRegularFiles::makePipe(path(QStringLiteral("pipe.ini")));
    QVERIFY(!wavPipe.isEmpty() && !zonePipe.isEmpty() && !iniPipe.isEmpty());
    // A socket cannot be opened at all, not even without waiting: the open
    // fails before there is anything to look at.
    const QString socket = NoRegularFiles::makeSocket(path(QStringLiteral("socket")));
    const QString zoneSocket = NoRegularFiles::makeSocket(path(QStringLiteral("Socket.wav")));
    QVERIFY(!socket.isEmpty() && !zoneSocket.isEmpty());
    const QString piped = write(path(QStringLiteral("Piped.akp")), riffFile("APRG", keygroup("Piped")));
    const QString socketed = write(path(QStringLiteral("Socket.akp")), riffFile("APRG", keygroup("Socket")));

    const auto wav = [](const QString& file) {
        return Load([file] {
            WAV_Document doc;
            const bool loaded = doc.loadFile(file);
            return Outcome{loaded, doc.docError(), doc.root.list.isEmpty() && doc.wave.sampleLength() == 0};
        });
    };
    const auto program = [](const QString& akp) {
        return Load([akp] {
            AKP_Document doc;
            const bool loaded = doc.loadFile(akp);
            return Outcome{loaded, doc.docError(), doc.instruments.isEmpty()};
        });
    };
    // The readers of a file in one piece that give no text of their own:
    // the watch of their reads tells why.
    const auto watched = [](const QString& file, std::function<bool(const QString&)> load) {
        return Load([file, load] {
            ReadWatch watch;
            const bool loaded = load(file);
            return Outcome{loaded, watch.failure().message(), !loaded};
        });
    };
    const auto ini = [watched](const QString& file) {
        return watched(file, [](const QString& file) {
            IniFile ini;
            return ini.loadFile(file) || !ini.isEmpty();
        });
    };
    const auto board = [](const QString& file) {
        return Load([file] {
            IniFile loaded;
            QString error;
            const bool read = PlgBoards::readBoard(file, loaded, nullptr, &error);
            return Outcome{read, error, loaded.isEmpty()};
        });
    };

    QTest::newRow("a pipe as a document") << wav(wavPipe) << wavPipe << "a pipe";
    QTest::newRow("a pipe named by a program's zone") << program(piped) << zonePipe << "a pipe";
    QTest::newRow("a pipe read in one piece") << ini(iniPipe) << iniPipe << "a pipe";
    QTest::newRow("a folder as a document") << wav(m_dir.path()) << m_dir.path() << "a folder";
    QTest::newRow("a device as a document") << wav(QStringLiteral("/dev/null")) << "/dev/null"
                                            << "a device";

    QTest::newRow("a socket as a document") << wav(socket) << socket << "a socket";
    QTest::newRow("a socket named by a program's zone") << program(socketed) << zoneSocket << "a socket";
    QTest::newRow("a socket read in one piece") << ini(socket) << socket << "a socket";
    Vesk* device = m_device.get();
    QTest::newRow("a socket as a sysex file") << watched(socket, [device](const QString& file) {
        BulkDump dump;
        return dump.fromFile(file, device) || !dump.isEmpty();
    }) << socket << "a socket";
    QTest::newRow("a socket as instrument definitions") << watched(socket, [](const QString& file) {
        Vesk definedDevice;
        return definedDevice.loadInsFile(file, QStringLiteral("Big Model"));
    }) << socket << "a socket";
    QTest::newRow("a socket as a panel layout") << Load([socket] {
        XmlDocument doc;
        const bool loaded = doc.loadFile(socket);
        return Outcome{loaded, doc.errorString(), !loaded};
    }) << socket << "a socket";

    // The board reader says "File not found" only of a path where nothing is.
    QTest::newRow("a pipe as a board") << board(iniPipe) << iniPipe << "a pipe";
    QTest::newRow("a folder as a board") << board(m_dir.path()) << m_dir.path() << "a folder";
    QTest::newRow("a device as a board") << board(QStringLiteral("/dev/null")) << "/dev/null"
                                         << "a device";
    QTest::newRow("a socket as a board") << board(socket) << socket << "a socket";
}

void TestFailedReads::noRegularFile()
{
    using namespace failedreads;
    QFETCH(Load, load);
    QFETCH(QString, file);
    QFETCH(QString, kind);

    ScriptedPrompts prompts;
    Outcome outcome;
    QVERIFY2(endsPromptly([&] { outcome = load(); }, file), "the load waited for the pipe's writer");
    QVERIFY(!outcome.loaded);
    QCOMPARE(outcome.error, QStringLiteral("Cannot read file\n\n%1\n\nIt is not a regular file: it is %2")
                                .arg(GetCompactPath(file), kind));
    QVERIFY(outcome.empty);
    QCOMPARE(prompts.calls().size(), 0);
}

void TestFailedReads::sampleImportShowsTheFailureOnce()
{
    using namespace failedreads;
    const QString wav = write(path(QStringLiteral("import.wav")), bigWav());
    FaultyFiles files;
    for (int n = 1; n <= 3; ++n) {
        ScriptedPrompts prompts;
        files.reset();
        files.failRead(wav, n);
        X0V_Document doc;
        doc.newDocument(6);
        doc.initSlots(6);
        QCOMPARE(doc.importWaveform(0, 0, wav), 0);
        QCOMPARE(prompts.calls().size(), 1);
        QCOMPARE(prompts.last(ScriptedPrompts::Kind::Error).text,
                 QStringLiteral("Cannot read file\n\n%1\n\n%2").arg(GetCompactPath(wav), FaultyFiles::Reason));
        // Not read again as an instrument file.
        QVERIFY2(files.reads(wav) <= n, qPrintable(QString::number(files.reads(wav))));

        Sample sample;
        files.reset();
        files.failRead(wav, n);
        sample.fromFile(wav);
        QVERIFY(!sample.isValid());
        QCOMPARE(prompts.calls().size(), 2);
        QCOMPARE(prompts.last(ScriptedPrompts::Kind::Error).text, prompts.calls().at(0).text);
    }
}

void TestFailedReads::unreadableBankFileIsNotReplaced()
{
    const unsigned short userBank = 0x3F08;
    const BankSet voices(m_device.get(), QStringLiteral("VOICES"));
    DeviceBank* bank = voices.find(userBank);
    QVERIFY(bank && m_device->isUserBank(userBank));
    QVERIFY(bank->setPatchName(m_device.get(), 1, QStringLiteral("Kept")));
    const QString file = m_device->getUserBankFile(userBank);
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray before = written.readAll();
    written.close();
    QVERIFY(before.contains("Kept"));

    FaultyFiles files;
    files.failRead(file, 1);
    QVERIFY(!bank->setPatchName(m_device.get(), 2, QStringLiteral("Lost")));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), before);
}

ORVANE_TEST_MAIN(TestFailedReads)
#include "tst_failedreads.moc"
