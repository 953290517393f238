// The save flow, driven through the real (non-native) Qt dialogs: the proposed name and folder,
// cancelling, the format choice, refused files, replacing a file, and failures while writing.
#include "app/savedialogs.h"
#include "controller/velarix.h"
#include "dialogdriver.h"
#include "exporttestsupport.h"
#include "testfiles.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#if defined(Q_OS_UNIX)
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

constexpr char kFailureText[] = "Unable to save this file. Please try again...";

QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// One click on a save button: the dialogs it opened and how they were answered.
struct SaveRun
{
    QList<SeenSaveDialog> saveDialogs;
    QStringList messages;     // texts of the program's own message boxes
    QStringList details;      // and their details
    int replaceQuestions = 0; // the dialog's own "already exists" questions
    QStringList saved;        // the files reported as written
};

// The program's own message boxes (not the dialog's replace questions): their texts go to
// `messages`, and OK is all they offer, for they only inform.
void takeProgramMessages(const QList<SeenMessageBox> &boxes, SaveRun &run)
{
    for (const SeenMessageBox &box : boxes) {
        if (box.asksToReplace)
            continue;
        run.messages << box.text;
        run.details << box.detail;
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
}

// Saves as a user would: in the save dialog types `answer` and accepts (or cancels when it is
// empty), confirms replacing a file, and dismisses message boxes.
SaveRun save(Velarix &controller, const QString &fileFormat, const QString &answer)
{
    DialogDriver driver;
    driver.answerWith(answer);
    QSignalSpy saved(&ExportNotices::instance(), &ExportNotices::saved);
    controller.saveAsFile(fileFormat);

    SaveRun run{driver.saveDialogs(), {}, {}, driver.replaceQuestions(), {}};
    takeProgramMessages(driver.messageBoxes(), run);
    for (const QList<QVariant> &arguments : saved)
        run.saved << arguments.value(0).toString();
    return run;
}

const QStringList kGllFilter{"GLL Configuration Files (*.xglc)"};
const QStringList kCattFilter{"CTA Files (*.cta)"};

#if defined(Q_OS_UNIX)
// Lets files grow to at most `bytes` while it lives; past that a write fails with EFBIG (the
// signal that would otherwise end the process is ignored meanwhile). Holds for root as well.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        applied = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool applied = false;

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};
#endif

} // namespace

class TestSaveFlow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstSaveProposesDatedNameInDocuments();
    void cancelChangesNothing();
    void formatChoice_data();
    void formatChoice();
    void typedNames_data();
    void typedNames();
    void nextSaveStartsInLastFolder();
    void refusedFile_data();
    void refusedFile();
    void savingAgainReplacesTheFile();
    void writeFailureKeepsExistingFile();

private:
    QScopedPointer<QTemporaryDir> home;
    QString documents;
    QString work; // a folder where the tests save
};

void TestSaveFlow::init()
{
    // A fresh home for every test: its documents folder does not exist yet.
    home.reset(new QTemporaryDir);
    QVERIFY(home->isValid());
    qputenv("HOME", home->path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home->path() + "/.config").toLocal8Bit());
    documents = home->path() + "/Documents";
    work = home->path() + "/work";
    QVERIFY(QDir().mkpath(work));
    work = canonical(work);
}

void TestSaveFlow::firstSaveProposesDatedNameInDocuments()
{
    QVERIFY(!QFileInfo::exists(documents));
    Velarix controller;
    const SaveRun run = save(controller, QStringLiteral("ease"), QString());

    QVERIFY(QFileInfo(documents).isDir()); // made for the dialog
    QCOMPARE(run.saveDialogs.size(), 1);
    const SeenSaveDialog &dialog = run.saveDialogs.first();
    QCOMPARE(dialog.caption, QStringLiteral("Save Model as..."));
    QCOMPARE(dialog.directory, canonical(documents));
    QCOMPARE(dialog.fileName, today() + "-Velarix_KR330M_custom.xglc");
    QCOMPARE(dialog.filters, kGllFilter);
    QCOMPARE(run.messages, QStringList());
}

void TestSaveFlow::cancelChangesNothing()
{
    Velarix controller;
    controller.updateModel(4);
    const SaveRun first = save(controller, QStringLiteral("catt"), QString());
    const SaveRun second = save(controller, QStringLiteral("catt"), QString());

    QCOMPARE(controller.lastSavedFile(), QString());
    QCOMPARE(entriesOf(documents), QStringList());
    QCOMPARE(first.messages, QStringList());
    QCOMPARE(second.saveDialogs.size(), 1);
    QCOMPARE(second.saveDialogs[0].directory, first.saveDialogs[0].directory);
    QCOMPARE(second.saveDialogs[0].fileName, today() + "-Velarix_KR470T_custom.CTA");
}

void TestSaveFlow::formatChoice_data()
{
    QTest::addColumn<QString>("fileFormat");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("ease") << "ease" << kGllFilter << "xglc" << defaultGllText();
    QTest::newRow("catt") << "catt" << kCattFilter << "CTA" << defaultCattText();
    QTest::newRow("EASE is not ease") << "EASE" << kCattFilter << "CTA" << defaultCattText();
    QTest::newRow("ease with a blank") << "ease " << kCattFilter << "CTA" << defaultCattText();
    QTest::newRow("empty") << "" << kCattFilter << "CTA" << defaultCattText();
}

void TestSaveFlow::formatChoice()
{
    QFETCH(QString, fileFormat);
    QFETCH(QStringList, filters);
    QFETCH(QString, extension);
    QFETCH(QByteArray, content);

    Velarix controller;
    const QString target = work + "/column." + extension;
    const SaveRun run = save(controller, fileFormat, target);

    QCOMPARE(run.saveDialogs.size(), 1);
    QCOMPARE(run.saveDialogs[0].filters, filters);
    QCOMPARE(run.saveDialogs[0].fileName, today() + "-Velarix_KR330M_custom." + extension);
    QCOMPARE(run.messages, QStringList());
    QCOMPARE(run.saved, QStringList(target));
    QCOMPARE(controller.lastSavedFile(), target);
    QCOMPARE(contentOf(target), content); // no byte-order mark, no NUL, CR LF as written
    QCOMPARE(entriesOf(work), QStringList("column." + extension));
}

// The name typed in the dialog: a plain one gets the format's extension; one with the other
// format's extension (in any letter case) is refused with the failure message, nothing written.
void TestSaveFlow::typedNames_data()
{
    QTest::addColumn<QString>("fileFormat");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written"); // empty when refused
    QTest::addColumn<QString>("detail");
    QTest::newRow("ease, plain") << "ease"
                                 << "stage"
                                 << "stage.xglc" << QString();
    QTest::newRow("catt, plain") << "catt"
                                 << "stage"
                                 << "stage.CTA" << QString();
    QTest::newRow("catt, lower case") << "catt"
                                      << "stage.cta"
                                      << "stage.cta" << QString();
    QTest::newRow("ease, another extension") << "ease"
                                             << "stage.v2"
                                             << "stage.v2" << QString();
    QTest::newRow("ease, a CATT-CTA name")
        << "ease"
        << "stage.CTA" << QString()
        << "%1/stage.CTA has the extension of a CATT-CTA file (.CTA), not of an EASE file "
           "(.xglc).";
    QTest::newRow("catt, an EASE name")
        << "catt"
        << "stage.Xglc" << QString()
        << "%1/stage.Xglc has the extension of an EASE file (.xglc), not of a CATT-CTA file "
           "(.CTA).";
}

void TestSaveFlow::typedNames()
{
    QFETCH(QString, fileFormat);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QString, detail);

    Velarix controller;
    const SaveRun run = save(controller, fileFormat, work + "/" + typed);
    if (written.isEmpty()) {
        QCOMPARE(run.messages, QStringList(kFailureText));
        QCOMPARE(run.details, QStringList(detail.arg(work)));
        QCOMPARE(run.saved, QStringList());
        QCOMPARE(entriesOf(work), QStringList());
        return;
    }
    QCOMPARE(run.messages, QStringList());
    QCOMPARE(run.saved, QStringList(work + "/" + written));
    QCOMPARE(controller.lastSavedFile(), work + "/" + written);
    QCOMPARE(entriesOf(work), QStringList(written));
    QCOMPARE(contentOf(work + "/" + written),
             fileFormat == "ease" ? defaultGllText() : defaultCattText());
}

void TestSaveFlow::nextSaveStartsInLastFolder()
{
    Velarix controller;
    save(controller, QStringLiteral("ease"), work + "/x.xglc");
    QVERIFY(QFileInfo::exists(work + "/x.xglc"));

    for (const char *format : {"catt", "ease"}) {
        const SaveRun run = save(controller, QLatin1String(format), QString());
        QCOMPARE(run.saveDialogs.size(), 1);
        QCOMPARE(run.saveDialogs[0].directory, work);
        QCOMPARE(run.saveDialogs[0].fileName,
                 today() + "-Velarix_KR330M_custom." +
                     (QLatin1String(format) == "ease" ? "xglc" : "CTA"));
    }
}

void TestSaveFlow::refusedFile_data()
{
    QTest::addColumn<QString>("blocker"); // what stands where the folder should be
    QTest::newRow("missing folder") << QString();
    QTest::newRow("a file in the folder's place") << QStringLiteral("not a folder\n");
}

void TestSaveFlow::refusedFile()
{
    QFETCH(QString, blocker);
    const QString folder = work + "/later";
    if (!blocker.isNull()) {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(blocker.toLatin1());
    }
    const QStringList before = entriesOf(work);

    Velarix controller;
    const QString refused = folder + "/column.xglc";
    const SaveRun run = save(controller, QStringLiteral("ease"), refused);

    QCOMPARE(run.messages, QStringList(kFailureText));
    // The detail names the file and the reason.
    QCOMPARE(run.details.size(), 1);
    QVERIFY2(run.details[0].startsWith(refused + " could not be written: "),
             qPrintable(run.details[0]));
    QCOMPARE(run.saved, QStringList());
    QCOMPARE(controller.lastSavedFile(), refused);
    QCOMPARE(entriesOf(work), before);
    if (!blocker.isNull())
        QCOMPARE(contentOf(folder), blocker.toLatin1());

    // The next save starts in the refused file's folder (once it can be opened there).
    QVERIFY(QFile::remove(folder) || blocker.isNull());
    QVERIFY(QDir().mkpath(folder));
    const SaveRun next = save(controller, QStringLiteral("ease"), QString());
    QCOMPARE(next.saveDialogs.size(), 1);
    QCOMPARE(next.saveDialogs[0].directory, canonical(folder));
}

void TestSaveFlow::savingAgainReplacesTheFile()
{
    Velarix controller;
    controller.updateModel(5);
    const QString target = work + "/column.xglc";
    const SaveRun first = save(controller, QStringLiteral("ease"), target);
    QCOMPARE(first.saveDialogs[0].fileName, today() + "-Velarix_KR560M_custom.xglc");
    QCOMPARE(contentOf(target).size(), 80776);

    // Back to the default column: a shorter text that must replace the longer one entirely.
    controller.updateModel(1);
    const SaveRun second = save(controller, QStringLiteral("ease"), target);
    QCOMPARE(second.saveDialogs[0].fileName, today() + "-Velarix_KR330M_custom.xglc");
    QCOMPARE(second.replaceQuestions, 1);
    QCOMPARE(second.messages, QStringList());
    QCOMPARE(contentOf(target), defaultGllText());
    QCOMPARE(entriesOf(work), QStringList("column.xglc"));
}

void TestSaveFlow::writeFailureKeepsExistingFile()
{
#if !defined(Q_OS_UNIX)
    QSKIP("needs a file-size limit (RLIMIT_FSIZE)");
#else
    // The file opens, but the text cannot be written in full (as on a full disk): the failure
    // is reported like a refused file, and the user's existing file survives untouched.
    const QString target = work + "/column.xglc";
    const QByteArray previous = "the user's earlier export\r\n";
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(previous);
    }

    Velarix controller;
    SaveRun run;
    {
        FileSizeLimit limit(4096);
        QVERIFY(limit.applied);
        run = save(controller, QStringLiteral("ease"), target);
    }
    QCOMPARE(run.replaceQuestions, 1);
    QCOMPARE(run.messages, QStringList(kFailureText));
    QCOMPARE(run.details, QStringList(target + " could not be written: File too large."));
    QCOMPARE(controller.lastSavedFile(), target);
    QCOMPARE(contentOf(target), previous);
    QCOMPARE(entriesOf(work), QStringList("column.xglc")); // no temporary file left behind

    // Without the limit the same save goes through.
    const SaveRun retry = save(controller, QStringLiteral("ease"), target);
    QCOMPARE(retry.messages, QStringList());
    QCOMPARE(contentOf(target), defaultGllText());
#endif
}

int main(int argc, char *argv[])
{
    // The platform's native dialog could not be driven from here.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    // The program's own dialogs, as start-up installs them.
    installSaveDialogs();
    TestSaveFlow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_saveflow.moc"
