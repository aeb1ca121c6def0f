// Voices and drum kits, their banks, and the default voice data.
#include "RequiredPart.h"
#include "TestEnvironment.h"
#include "Vesk.h"
#include "XS_Voice.h"
#include "XS_Waves.h"
#include "XsTestFiles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace XsTest;

namespace {


// A voice of the model's layout with elements whose memory and number are
// given, all used.
XS_Voice* voiceWith(const QString& model, const QList<QPair<int, int>>& elements, int id = 0x3F0800)
{
    // The returned voice is owned by the caller. The buffer holds room up to the element after the
    // last, plus an 80-byte tail.
    auto* v = new XS_Voice(model);
    v->setId(id);
    const int size = XS_Voice::elementSize(model);
    // For two elements this allocates elementOffset(model, 2) + 80. The 80 matches the three tail
    // blocks of 4+8, 4+12 and 4+48 bytes that defaultData walks.
    v->data.allocate(XS_Voice::elementOffset(model, int(elements.size())) + 80);
    // The element count is a 4-byte value at ElementCountOffset. The accessors bound it against
    // the data, as accessorsStayInsideTheData checks.
    v->data.writeValue(XS_Voice::ElementCountOffset, quint32(elements.size()), 4);
    for (int e = 0; e < elements.size(); ++e) {
        // Each element starts with a 4-byte length equal to elementSize. The wave number sits
        // right after that many bytes, which elementWaveforms reads.
        v->data.writeValue(XS_Voice::elementOffset(model, e), quint32(size), 4);
        v->setElementUsed(e, true);
        v->setElementMem(e, elements.at(e).first);
        v->setElementWave(e, elements.at(e).second);
    }
    return v;
}

// One keybank makes this a waveform with content. The bare XS_Waveform given id 129 in
// waveformReferences has none and is listed as "--------".
XS_Waveform* wave(int id, const QString& name)
{
    auto* w = new XS_Waveform(name);
    w->setId(id);
    w->addKeybank(new XS_Keybank);
    return w;
}

} // namespace

class TestVoice : public QObject
{
    Q_OBJECT

private slots:
    // The bank word is 0x3F00 plus the bank. Type 1 is a user voice bank, 2 a drum bank and 0 any
    // other. An empty name means the model has no such bank: USER4 exists on "Vesk XF" only, and
    // "V90 XS" names only the drum bank.
    void banks_data()
    {
        QTest::addColumn<int>("bankWord");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("xs");
        QTest::addColumn<QString>("xf");
        QTest::addColumn<QString>("v90");
        QTest::newRow("USER1") << 0x3F08 << 1 << "USER1" << "USER1" << "";
        QTest::newRow("USER3") << 0x3F0A << 1 << "USER3" << "USER3" << "";
        QTest::newRow("USER4") << 0x3F0B << 1 << "" << "USER4" << "";
        QTest::newRow("below the user banks") << 0x3F07 << 1 << "" << "" << "";
        QTest::newRow("drums") << 0x3F28 << 2 << "DR:USER" << "DR:USER" << "DR:USER";
        QTest::newRow("drum range") << 0x3F20 << 2 << "" << "" << "";
        QTest::newRow("preset") << 0x3F40 << 0 << "" << "" << "";
    }

    void banks()
    {
        QFETCH(int, bankWord);
        QFETCH(int, type);
        QFETCH(QString, xs);
        QFETCH(QString, xf);
        QFETCH(QString, v90);
        XS_Voice voice(XS);
        voice.setPatch(Patch(static_cast<unsigned short>(bankWord), 5));
        QCOMPARE(int(voice.bank()), bankWord);
        QCOMPARE(voice.bankType(), type);
        QCOMPARE(voice.bankName(), xs);
        // BankName is asked for the other models directly, because the voice itself is built for
        // XS.
        QCOMPARE(XS_Voice::BankName(XF, voice.bank()), xf);
        QCOMPARE(XS_Voice::BankName(QStringLiteral("V90 XS"), voice.bank()), v90);
    }

    void idAndFileName()
    {
        XS_Voice voice;
        // The id packs bank word and program: 0x3F08 shifted left 8 plus 5 gives 0x3F0805. The
        // file name is that id as six upper-case hex digits followed by "-Voice.vce".
        voice.setId(int(Patch(static_cast<unsigned short>(0x3F08), 5).toUInt()));
        QCOMPARE(voice.filename, QStringLiteral("3F0805-Voice.vce"));
        QCOMPARE(voice.patch().program, 5);
        QCOMPARE(voice.id(), 0x3F0805);
    }

    // The committed default voice and drum kit are what the generator
    // writes from its table.
    void defaultDataRegenerates()
    {
        REQUIRE_TOOL(python, "python3");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess gen;
        // The script path is joined at compile time from ORVANE_SOURCE_DIR. The generator writes
        // both files into the temporary directory.
        gen.start(python, {QStringLiteral(ORVANE_SOURCE_DIR "/tools/gen_x0v_init.py"), dir.path()});
        QVERIFY(gen.waitForFinished(60000));
        QVERIFY2(gen.exitStatus() == QProcess::NormalExit && gen.exitCode() == 0,
                 gen.readAllStandardError().constData());
        for (const QString& name : {QStringLiteral("x0v_voice.bin"), QStringLiteral("x0v_drumkit.bin")}) {
            QFile generated(dir.filePath(name));
            // The built copy is read from the Qt resource under ":/vesk/data/". The comparison is
            // byte for byte.
            QFile built(QStringLiteral(":/vesk/data/") + name);
            QVERIFY(generated.open(QIODevice::ReadOnly) && built.open(QIODevice::ReadOnly));
            QVERIFY2(generated.readAll() == built.readAll(),
                     qPrintable(name + QStringLiteral(" differs from the generator's output")));
        }
    }

    void defaultData_data()
    {
        QTest::addColumn<bool>("kit");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("elements");
        // Names are 20 characters padded with spaces. The voice has 8 elements in 1640 bytes, the
        // kit 73 in 11000.
        QTest::newRow("voice") << false << 1640 << "Full Concert Grand  " << 8;
        QTest::newRow("drum kit") << true << 11000 << "Power Standard Kit 1" << 73;
    }

    // Blocks of the stated lengths in a row; every element used with a
    // preset wave, so the voice names no waveform.
    void defaultData()
    {
        QFETCH(bool, kit);
        QFETCH(int, size);
        QFETCH(QString, name);
        QFETCH(int, elements);
        XS_Voice voice(XS);
        // A file name is set first, so updateWaveformInfo must visibly clear it for a voice that
        // names no waveform.
        voice.rel_filenames = QStringList{QStringLiteral("0001-Waveform.wfm")};
        kit ? voice.initDrumKit() : voice.initVoice();
        QCOMPARE(voice.data.size(), size);
        QCOMPARE(voice.name(), name);
        QCOMPARE(voice.elementCount(XS), elements);
        int at = 0;
        // Four header blocks, each a 4-byte length and its body: 124+168+48+48+16 = 404. The 4
        // skipped below makes 408. Each element takes 144, so the voice gives 408+8*144+80 = 1640
        // and the kit 408+73*144+80 = 11000.
        for (int length : {124, 168, 48, 48}) {
            QCOMPARE(int(voice.data.readValue(at, 4)), length);
            at += 4 + length;
        }
        at += 4;
        for (int e = 0; e < elements; ++e) {
            QCOMPARE(int(voice.data.readValue(at, 4)), 140);
            QVERIFY(voice.isElementUsed(e));
            // Memory 0 for every element is why waveforms() comes back empty for the default data.
            QCOMPARE(voice.elementMem(e), 0);
            at += 144;
        }
        for (int length : {8, 12, 48}) {
            QCOMPARE(int(voice.data.readValue(at, 4)), length);
            at += 4 + length;
        }
        QCOMPARE(at, size);
        QVERIFY(voice.waveforms(XS).isEmpty());
        voice.updateWaveformInfo(XS);
        QVERIFY(voice.rel_filenames.isEmpty());
    }

    void nameAndCategories()
    {
        // Without data getCategory1 gives -1, and the setters change nothing, so hasData stays
        // false.
        XS_Voice voice(XS);
        QCOMPARE(voice.getCategory1(), -1);
        voice.setName(QStringLiteral("nothing to write to"));
        voice.setCategory1(5);
        QVERIFY(!voice.hasData());

        voice.initVoice();
        // Only the first 20 characters are kept: "...UVWXY" is cut after T.
        voice.setName(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"));
        QCOMPARE(voice.name(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
        // The category is stored as two 7-bit bytes, high part first: 1000 = 7*128 + 104, giving
        // bytes 7 and 104 at 32 and 33.
        voice.setCategory1(1000);
        QCOMPARE(voice.data.at(32), 7);
        QCOMPARE(voice.data.at(33), 104);
        QCOMPARE(voice.getCategory1(), 1000);
        // Setting the second category must leave the first one's bytes alone.
        voice.setCategory2((3 << 7) + 2);
        QCOMPARE(voice.getCategory2(), (3 << 7) + 2);
        QCOMPARE(voice.getCategory1(), 1000);
    }

    void categoryNamesFromTheInstrument()
    {
        Vesk device;
        XS_Voice voice(XS);
        QCOMPARE(voice.printCategory(&device), QString());
        voice.initVoice();
        // The initialized voice's category is printed through the device's category names.
        QCOMPARE(voice.printCategory(&device), QStringLiteral("Ap:A.PIANO"));
        voice.setCategory(QStringLiteral("Ba:E.BASS"), &device);
        // "Ba:E.BASS" is main 5, sub 2, stored as 5*128+2 = 642. An unknown name leaves the stored
        // value unchanged.
        QCOMPARE(voice.getCategory1(), (5 << 7) + 2);
        voice.setCategory(QStringLiteral("no such category"), &device);
        QCOMPARE(voice.getCategory1(), (5 << 7) + 2);
        voice.setCategory1(1 << 7 | 99);
        // With sub 99 the device has no sub name, so only the main part "Ap" is printed.
        QCOMPARE(voice.printCategory(&device), QStringLiteral("Ap"));
    }

    void elementWaveforms_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("memory");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("id");
        // The id the element resolves to depends on model and memory. For "Vesk XF", FL1 5 gives
        // 133 = 128+5 and FL2 5 gives 2181 = 2176+5, while preset memory, XS memory 2 and "V90 XS"
        // give 0.
        QTest::newRow("XS user") << XS << 1 << 5 << 5;
        QTest::newRow("XS memory 2") << XS << 2 << 5 << 0;
        QTest::newRow("XF user") << XF << 1 << 128 << 128;
        QTest::newRow("XF FL1") << XF << 2 << 5 << 133;
        QTest::newRow("XF FL2") << XF << 3 << 5 << 2181;
        QTest::newRow("XF preset") << XF << 0 << 5 << 0;
        QTest::newRow("V90") << QStringLiteral("V90 XS") << 1 << 5 << 0;
    }

    void elementWaveforms()
    {
        QFETCH(QString, model);
        QFETCH(int, memory);
        QFETCH(int, number);
        QFETCH(int, id);
        std::unique_ptr<XS_Voice> voice(voiceWith(model, {{memory, number}}));
        QCOMPARE(voice->elementWaveform(model, 0), id);
        // The wave number is little-endian at the element's size.
        const int at = XS_Voice::elementOffset(model, 0) + XS_Voice::elementSize(model);
        // Only the low byte of the wave number is compared here, at the byte right after the
        // element's size.
        QCOMPARE(voice->data.at(at), number & 0xFF);
        if (id != 0) {
            // Setting waveform 0 marks the element unused. Marking it used again brings back the
            // same id, because memory and number were kept.
            voice->setElementWaveform(model, 0, 0);
            QVERIFY(!voice->isElementUsed(0));
            QCOMPARE(voice->elementWaveform(model, 0), 0);
            voice->setElementUsed(0, true);
            QCOMPARE(voice->elementWaveform(model, 0), id);
            // A different id written through setElementWaveform reads back unchanged.
            voice->setElementWaveform(model, 0, id == 5 ? 1024 : 4224);
            QCOMPARE(voice->elementWaveform(model, 0), id == 5 ? 1024 : 4224);
        }
    }

    // Voice data come from files: a count past the data, a short buffer or
    // an element index past the elements never reads or writes outside the
    // elements the data hold.
    void accessorsStayInsideTheData()
    {
        std::unique_ptr<XS_Voice> voice(voiceWith(XS, {{1, 1}, {1, 2}}));
        // "tail" is every byte from where a third element would start. Writes to index 2, to a
        // huge index and to -1 must all leave it as it was.
        const QByteArray tail = voice->data.bytes().mid(XS_Voice::elementOffset(XS, 2));
        voice->setElementWaveform(XS, 2, 7);
        voice->setElementWaveform(XS, 5000000, 7);
        voice->setElementWaveform(XS, -1, 7);
        voice->setElementUsed(2, true);
        voice->setElementWave(2, 9);
        QCOMPARE(voice->data.bytes().mid(XS_Voice::elementOffset(XS, 2)), tail);
        QCOMPARE(voice->elementWaveform(XS, 2), 0);

        // The count word claims 0x7FFFFFFF elements, but elementCount stops at the 2 elements the
        // data can hold.
        voice->data.writeValue(XS_Voice::ElementCountOffset, 0x7FFFFFFF, 4);
        QCOMPARE(voice->elementCount(XS), 2);
        QCOMPARE(voice->waveforms(XS), (ints{1, 2}));
        // Data that end with the second element hold one of the wider
        // elements of "Vesk XF".
        voice->data.setBytes(voice->data.bytes().left(XS_Voice::elementOffset(XS, 2)));
        QCOMPARE(voice->elementCount(XS), 2);
        QCOMPARE(voice->elementCount(XF), 1);

        XS_Voice shortVoice(XS);
        // 30 bytes hold the 20-byte name but not the category bytes at 32 and 33, so the category
        // reads -1. No setter grows or alters the buffer.
        shortVoice.data.setBytes(QByteArray(30, 'A'));
        QCOMPARE(shortVoice.name(), QString(20, QLatin1Char('A')));
        QCOMPARE(shortVoice.getCategory1(), -1);
        QCOMPARE(shortVoice.elementCount(XS), 0);
        shortVoice.setCategory1(1000);
        shortVoice.setElementWaveform(XS, 0, 5);
        QCOMPARE(shortVoice.data.bytes(), QByteArray(30, 'A'));
        shortVoice.data.setBytes(QByteArray(10, 'A'));
        // A 10-byte buffer is shorter than the name field, and setName still writes nothing.
        shortVoice.setName(QStringLiteral("longer than the data"));
        QCOMPARE(shortVoice.data.bytes(), QByteArray(10, 'A'));
    }

    void waveformReferences()
    {
        XS_Waves waves;
        waves.addWave(XF, wave(5, QStringLiteral("12:Piano")));
        waves.addWave(XF, wave(2181, QStringLiteral("Pad")));
        auto* emptySlot = new XS_Waveform;
        emptySlot->setId(129);
        waves.addWave(XF, emptySlot);
        // Elements resolve to: FL2 5 → 2181, USR 5 → 5, FL1 1 → 129, USR 5 → 5 again, USR 60 → 60,
        // and preset memory → none. waveforms() therefore lists 5, 60, 129 and 2181 once each.
        std::unique_ptr<XS_Voice> voice(voiceWith(XF, {{3, 5}, {1, 5}, {2, 1}, {1, 5}, {1, 60}, {0, 9}}));

        QCOMPARE(voice->waveforms(XF), (ints{5, 60, 129, 2181}));
        // Each waveform appears as label|name. Ids missing from waves (60) or holding an empty
        // waveform (129) show "--------", and "12:Piano" shows as "Piano".
        QCOMPARE(voice->waveformInfo(XF, waves), QStringLiteral("FL1:1|--------|FL2:5|Pad|USR:5|Piano|USR:60|--------"));
        voice->updateWaveformInfo(XF);
        QCOMPARE(voice->rel_filenames.size(), 4);
        QCOMPARE(voice->rel_filenames.first(), QStringLiteral("0005-Waveform.wfm"));

        // 60 and 129 are removed and the file names are rebuilt to match. It returns true only
        // when something changed, so a second call gives false.
        QVERIFY(voice->removeInvalidWaveforms(XF, waves));
        QCOMPARE(voice->waveforms(XF), (ints{5, 2181}));
        QCOMPARE(voice->rel_filenames, (QStringList{"0005-Waveform.wfm", "2181-Waveform.wfm"}));
        QVERIFY(!voice->removeInvalidWaveforms(XF, waves));

        // Old and new ids pair by position: 2181 → 6 and 5 → 2200. The third old id, 7, has no
        // partner. Element 0 was FL2 and now points at user memory 1, and the file names take
        // four-digit ids.
        voice->remapWaveforms(XF, ints{2181, 5, 7}, ints{6, 2200});
        QCOMPARE(voice->waveforms(XF), (ints{6, 2200}));
        QCOMPARE(voice->elementWaveform(XF, 0), 6);
        QCOMPARE(voice->elementMem(0), 1);
        QCOMPARE(voice->rel_filenames, (QStringList{"0006-Waveform.wfm", "2200-Waveform.wfm"}));

        XS_Voice noData(XF);
        noData.rel_filenames = QStringList{QStringLiteral("kept")};
        // Without data there is nothing to remap, and the file names are left as they were.
        noData.remapWaveforms(XF, ints{1}, ints{2});
        QCOMPARE(noData.rel_filenames, QStringList{QStringLiteral("kept")});
    }

    void voiceBanks()
    {
        XS_Voices voices;
        for (int p = 0; p < 3; ++p) {
            auto* v = new XS_Voice(XS);
            v->setPatch(Patch(static_cast<unsigned short>(0x3F09), p));
            if (p != 1)
                v->initVoice();
            QVERIFY(voices.addVoice(v));
        }
        auto* drum = new XS_Voice(XS);
        drum->setPatch(Patch(static_cast<unsigned short>(0x3F28), 0));
        drum->initDrumKit();
        QVERIFY(voices.addVoice(drum));
        QCOMPARE(voices.banks().size(), 2);
        // count() skips the voice without data: the first bank holds 3 voices but counts 2, plus
        // the drum kit, for 3 in all. getByIndex follows the same order, so index 1 is program 2
        // and index 2 is the kit.
        QCOMPARE(voices.count(), 3);
        QCOMPARE(voices.banks().first()->count(), 2);
        QCOMPARE(voices.getByIndex(1)->patch().program, 2);
        QCOMPARE(voices.getByIndex(2), drum);
        QVERIFY(!voices.getByIndex(3));
        QVERIFY(!voices.lookupVoice(0x3F0901)->hasData());

        // An id already held is copied over, wherever it is.
        XS_Voice incoming(XS);
        incoming.setPatch(Patch(static_cast<unsigned short>(0x3F09), 1));
        incoming.initDrumKit();
        incoming.dataIndex = 3;
        // An id already held returns false and copies data and dataIndex into the held voice. No
        // fourth entry is added to the bank.
        QVERIFY(!voices.addVoice(&incoming));
        QCOMPARE(voices.banks().first()->voices.size(), 3);
        XS_Voice* held = voices.lookupVoice(0x3F0901);
        QCOMPARE(held->data.size(), 11000);
        QCOMPARE(held->dataIndex, 3);

        XS_Voice copy;
        // readPatch copies the stored voice, including its model. An absent program or a null
        // collection gives false.
        QVERIFY(copy.readPatch(&voices, Patch(static_cast<unsigned short>(0x3F28), 0)));
        QCOMPARE(copy.model, XS);
        QCOMPARE(copy.name(), QStringLiteral("Power Standard Kit 1"));
        QVERIFY(!copy.readPatch(&voices, Patch(static_cast<unsigned short>(0x3F28), 9)));
        QVERIFY(!copy.readPatch(nullptr, copy.patch()));
        QVERIFY(copy.toPatchDump(XS, nullptr));

        XS_Voice noId;
        // A voice without an id is refused. deleteData empties the data but keeps the voices, so
        // lookups still find them.
        QVERIFY(!voices.addVoice(&noId));
        voices.deleteData();
        QCOMPARE(voices.count(), 0);
        QVERIFY(voices.lookupVoice(0x3F2800));
    }

    void archiveForm()
    {
        std::unique_ptr<XS_Voice> voice(voiceWith(XF, {{1, 3}}));
        voice->favorite = 1;
        voice->filter = 1;
        voice->updateWaveformInfo(XF);
        // The voice is written to bytes and read back. The reader must end exactly at eof, and
        // writing the copy again must give identical bytes.
        const QByteArray bytes = written([&voice](Archive& a) { QVERIFY(voice->toArchive(a)); });
        Reader in(bytes);
        XS_Voice back;
        QVERIFY(back.fromArchive(in.archive));
        QVERIFY(in.archive.eof());
        QCOMPARE(back.model, XF);
        QCOMPARE(back.filter, quint8(1));
        QCOMPARE(back.rel_filenames, voice->rel_filenames);
        QCOMPARE(written([&back](Archive& a) { back.toArchive(a); }), bytes);
        // info() ends with the size of the data that was read back.
        QVERIFY(back.info().endsWith(QStringLiteral("\ndvce size = %1").arg(voice->data.size())));

        // A voice of another model reads the model text only.
        Reader again(bytes);
        XS_Voice other(XS);
        // A voice built for another model reads the model text and stops, keeping its own model
        // and no data. The position is 4 plus the length of the model name.
        QVERIFY(other.fromArchive(again.archive));
        QVERIFY(!other.hasData());
        QCOMPARE(other.model, XS);
        QCOMPARE(again.archive.pos(), qint64(4 + XF.size()));
    }
};

ORVANE_TEST_GUILESS_MAIN(TestVoice)
#include "tst_voice.moc"
