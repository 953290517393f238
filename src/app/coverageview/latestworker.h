// LatestWorker: one costly computation at a time on a thread of its own, for a window that must
// stay responsive while it runs.
//
// Only the newest request matters: submitting while a job runs asks the running one to stop (its
// cancel flag turns true) and keeps the new one waiting until the running one has returned; a job
// waiting is replaced by a newer one. A job returns what to do with its result, and that runs on
// the thread that owns the worker (the GUI thread) unless the job was superseded or cancelled
// meanwhile. So at most one worker thread exists per LatestWorker, and a burst of requests (a
// model typed through, a height dragged) costs one computation for the last of them.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class LatestWorker : public QObject
{
    Q_OBJECT

public:
    using Delivery = std::function<void()>;
    // Runs on the worker thread; it may look at `cancel` to stop early.
    using Job = std::function<Delivery(const std::atomic<bool> &cancel)>;

    explicit LatestWorker(QObject *parent = nullptr);
    // Asks a running job to stop and waits for it; nothing is delivered afterwards.
    ~LatestWorker() override;

    void submit(Job job);
    // Forgets the waiting job and asks the running one to stop; neither delivers.
    void cancel();
    // A job is running or waiting.
    bool isBusy() const { return worker.joinable(); }

signals:
    void busyChanged();

private:
    void start(Job job);
    void finished(const Delivery &delivery);

    std::thread worker;
    std::shared_ptr<std::atomic<bool>> runningCancel;
    Job waiting;
};
