// DesignDocument: the main window's designs, as QML sees them.
//
// A design keeps a column's steering as a .velarix file (design/design.h); an export found in a
// simulator project can be traced back to the state that wrote it (design/identify.h). This object
// asks for the files, reads them and says what happened; the window applies what it reads through
// its own controls (main.qml's applySteering), so that the controller hears exactly the calls a
// user's changes make and logs them as usual. Opening is therefore two calls:
//
//   var plan = designDocument.read(path);      // empty when there is nothing to apply
//   if (plan.model !== undefined) {
//       applySteering(plan.model, plan.focalMin, plan.focalMax, plan.balance, plan.columnHeight);
//       designDocument.finishOpening();        // heights, name, notes, message
//   }
//
// The audience zone of an opened design is kept as `audience` (with `hasAudience`) for the
// coverage window to show, and saved with the next design; whoever edits the zone writes it back
// through the same property (an empty map forgets it).
// The room, the fit's objective and its spill limit live in the coverage model alone: an opened
// design sets them there, and a saved design takes them from there.
#pragma once

#include "design/design.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

class CoverageModel;
class Velarix;

class DesignDocument : public QObject
{
    Q_OBJECT

    // The window's controller (a Velarix), whose state a saved design holds and against which an
    // opened design is compared; and the coverage preview, which holds the two heights.
    Q_PROPERTY(QObject *controller READ controllerObject WRITE setController NOTIFY linksChanged)
    Q_PROPERTY(QObject *coverage READ coverageObject WRITE setCoverage NOTIFY linksChanged)

    // The design last opened or saved: its file's base name ("stage-left") and its notes. Opening
    // an export names it after the export and forgets the notes.
    Q_PROPERTY(QString name READ name NOTIFY designChanged)
    Q_PROPERTY(QString notes READ notes NOTIFY designChanged)
    // The state, the heights or the zone on screen differ from the design as it was opened or
    // saved (an opened export: from the state it restored).
    Q_PROPERTY(bool modified READ isModified NOTIFY modifiedChanged)
    // The audience zone: "near", "far" (metres from the column) and "farListeningHeight".
    Q_PROPERTY(bool hasAudience READ hasAudience NOTIFY audienceChanged)
    Q_PROPERTY(QVariantMap audience READ audience WRITE setAudience NOTIFY audienceChanged)

    // What the last open or save (of a design or an export) did, or the one-line reason it
    // failed.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY messageChanged)

public:
    explicit DesignDocument(QObject *parent = nullptr);

    // Registers the type as "DesignDocument" in the QML module "VelarixDesign" 1.0.
    static void declareQML();

    // Asks for a design or an export to open, starting in the documents folder (later in the
    // last folder used); empty when cancelled. Clears the last message.
    Q_INVOKABLE QString chooseFileToOpen();
    // Asks where to save the design, proposing the design's name (or a dated one); the answer
    // ends in ".velarix". Empty when cancelled, or (with the message saying why) while the
    // audience zone on screen cannot be. Clears the last message.
    Q_INVOKABLE QString chooseDesignFile();

    // Reads a design (.velarix, or any file that holds a JSON object) or identifies an export.
    // Returns what the window is to apply: "model", "focalMin", "focalMax", "balance" and, for a
    // design, "columnHeight"; an empty map, with the message saying why, when nothing is to be
    // applied (then nothing changes).
    Q_INVOKABLE QVariantMap read(const QString &path);
    // After the window applied what read() returned: sets the coverage heights of a design, takes
    // its name, notes and zone, and says what was opened and which values the controller (or the
    // coverage preview) did not take as they were.
    Q_INVOKABLE void finishOpening();

    // Writes the design of the controller's state, the coverage heights and the kept zone and
    // notes to `path`, completely or not at all, and says so. Writes nothing while the audience
    // zone on screen cannot be.
    Q_INVOKABLE bool save(const QString &path);

    // The local file a dropped URL names; empty for anything else.
    Q_INVOKABLE QString localFile(const QUrl &url) const;

    Q_INVOKABLE void clearMessage() { setMessage(QString(), false); }

    QObject *controllerObject() const;
    QObject *coverageObject() const;
    void setController(QObject *object);
    void setCoverage(QObject *object);

    QString name() const { return designName; }
    QString notes() const { return kept.notes; }
    bool isModified() const { return modified; }
    bool hasAudience() const { return kept.hasAudience; }
    QVariantMap audience() const;
    void setAudience(const QVariantMap &zone);

    QString message() const { return lastMessage; }
    bool messageIsError() const { return lastMessageIsError; }

signals:
    void linksChanged();
    void designChanged();
    void audienceChanged();
    void messageChanged();
    void modifiedChanged();

private:
    enum class Pending
    {
        Nothing,
        Design,
        Export
    };

    void setMessage(const QString &text, bool isError);
    QString startFolder() const;
    // Says why the file was not opened; nothing is pending afterwards.
    void refuse(const QString &fileName, const QString &reason);
    // The design the window shows now: the controller's state, the coverage heights and the zone
    // on screen.
    Design shownDesign() const;
    // Takes what is on screen as the design opened or saved.
    void takeBaseline();
    void updateModified();

    Velarix *controller = nullptr;
    CoverageModel *coverage = nullptr;

    // What read() handed to the window, until finishOpening().
    Pending pending = Pending::Nothing;
    Design pendingDesign;
    QString pendingPath;
    int pendingMatches = 0;

    // The open design's name, notes and audience zone (the steering lives in the controller).
    QString designName;
    Design kept;
    Design baseline; // as opened or saved, while designName is not empty
    bool modified = false;

    QString lastMessage;
    bool lastMessageIsError = false;
    QString lastFolder;
};
