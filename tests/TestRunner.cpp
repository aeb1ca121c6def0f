// The main of every area's test executable: runs the test objects that one
// file of the area registered, with a private settings and data folder.
//   tst_<area>                 lists the area's test files
//   tst_<area> <file> [args]   runs that file's objects with QtTest's args
// The exit code is 0 when every test function ran and passed, 1 when one
// failed, and OrvaneTest::SkippedExitCode when none failed but one skipped
// (a part of the machine missing, or the machine's nature): ctest then
// reports the file as skipped, not passed, since not all of it was tested.
#include "TestEnvironment.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Registration
{
    QString name; // the file's name without "tst_" and ".cpp"
    const char* file;
    OrvaneTest::Factory factory;
    bool gui;
};

std::vector<Registration>& registry()
{
    static std::vector<Registration> list;
    return list;
}

// Whether QtTest's arguments choose its output themselves, or ask only for
// a listing: the runner then adds no output of its own.
bool choosesOutput(const std::vector<char*>& args)
{
    static const char* const own[] = {"-o",        "-txt",  "-xml",      "-lightxml", "-junitxml",
                                      "-xunitxml", "-csv",  "-teamcity", "-tap",      "-functions",
                                      "-datatags", "-help", "--help"};
    for (size_t i = 1; i < args.size(); ++i) {
        for (const char* option : own) {
            if (args[i] && std::strcmp(args[i], option) == 0)
                return true;
        }
    }
    return false;
}

// The skipped test functions in QtTest's TAP output: "ok <n> - <function> #
// SKIP <reason>".
int skipsIn(const QString& tapFile)
{
    QFile file(tapFile);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    int skipped = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (line.startsWith("ok ") && line.contains(" # SKIP"))
            ++skipped;
    }
    return skipped;
}

} // namespace

bool OrvaneTest::registerTest(const char* sourceFile, Factory factory, bool gui)
{
    QString name = QFileInfo(QString::fromLocal8Bit(sourceFile)).completeBaseName();
    if (name.startsWith(QLatin1String("tst_")))
        name = name.mid(4);
    registry().push_back({name, sourceFile, factory, gui});
    return true;
}

int main(int argc, char** argv)
{
    if (argc < 2 || argv[1][0] == '-') {
        for (const Registration& r : registry())
            std::printf("%s\n", qPrintable(r.name));
        return argc < 2 ? 0 : 1;
    }
    const QString wanted = QString::fromLocal8Bit(argv[1]);
    std::vector<const Registration*> chosen;
    bool gui = false;
    for (const Registration& r : registry()) {
        if (r.name == wanted) {
            chosen.push_back(&r);
            gui = gui || r.gui;
        }
    }
    if (chosen.empty()) {
        std::fprintf(stderr, "No test file \"%s\" in this executable\n", argv[1]);
        return 2;
    }

    TestEnvironment env;

    // QtTest sees the program name followed by its own options. Unless they
    // choose the output, it goes to the console as usual and, as TAP, to a
    // file of the run that tells the skipped functions.
    std::vector<char*> args;
    args.push_back(argv[0]);
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    const QString tapFile = QDir(env.root()).filePath(QStringLiteral("results.tap"));
    QByteArray console = "-,txt";
    QByteArray tap = QFile::encodeName(tapFile) + ",tap";
    QByteArray outputOption = "-o";
    const bool countSkips = !choosesOutput(args);
    if (countSkips)
        args.insert(args.end(), {outputOption.data(), console.data(), outputOption.data(), tap.data()});
    int count = int(args.size());
    args.push_back(nullptr);

    // The application sees the program's name alone: a program's window
    // opens the file its first argument names, and these arguments are
    // QtTest's (a function to run, the outputs).
    int appCount = 1;
    char* appArgs[] = {argv[0], nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (gui)
        app = std::make_unique<QApplication>(appCount, appArgs);
    else
        app = std::make_unique<QCoreApplication>(appCount, appArgs);
    app->setAttribute(Qt::AA_Use96Dpi, true);

    int failed = 0;
    int skipped = 0;
    for (const Registration* r : chosen) {
        QTest::setMainSourcePath(r->file);
        std::unique_ptr<QObject> test(r->factory());
        failed += QTest::qExec(test.get(), count, args.data());
        if (countSkips)
            skipped += skipsIn(tapFile);
    }
    if (failed > 0)
        return 1;
    return skipped > 0 ? OrvaneTest::SkippedExitCode : 0;
}
