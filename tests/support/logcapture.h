// Captures the program's diagnostic lines while it is alive, for whole-line comparisons.
#pragma once

#include <QStringList>
#include <QtGlobal>

class LogCapture
{
public:
    LogCapture() : previous(qInstallMessageHandler(&LogCapture::handler)) { active() = this; }
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        active() = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // The lines logged so far, and forgets them.
    QStringList take()
    {
        QStringList taken;
        taken.swap(captured);
        return taken;
    }

    // Debug-level lines only; anything else (warnings) is kept separately.
    QStringList captured;
    QStringList others;

private:
    static LogCapture *&active()
    {
        static LogCapture *current = nullptr;
        return current;
    }
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (LogCapture *self = active())
            (type == QtDebugMsg ? self->captured : self->others) << text;
    }

    QtMessageHandler previous;
};
