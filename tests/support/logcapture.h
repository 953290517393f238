// Captures the program's diagnostic lines while it is alive, for whole-line comparisons.
#pragma once

#include <QStringList>
#include <QtGlobal>

class LogCapture
{
public:
    // Warnings and worse still reach the previous handler too when forwarded: under a test runner
    // they then show in its output (and count as its warnings).
    enum class Others
    {
        Keep,
        KeepAndForward
    };

    explicit LogCapture(Others whatElse = Others::Keep)
        : previous(qInstallMessageHandler(&LogCapture::handler)),
          forwardOthers(whatElse == Others::KeepAndForward)
    {
        active() = this;
    }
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
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        LogCapture *self = active();
        if (!self)
            return;
        (type == QtDebugMsg ? self->captured : self->others) << text;
        if (type != QtDebugMsg && self->forwardOthers && self->previous)
            self->previous(type, context, text);
    }

    QtMessageHandler previous;
    bool forwardOthers;
};
