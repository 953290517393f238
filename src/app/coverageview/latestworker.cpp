/*
 * Keeps at most one job thread. submit either starts a job or sets the running job's cancel flag
 * and parks the new job. The thread posts its delivery back as a queued call, and finished joins
 * the thread, then starts the parked job or delivers.
 */
#include "latestworker.h"

#include <utility>

LatestWorker::LatestWorker(QObject *parent) : QObject(parent) {}

LatestWorker::~LatestWorker()
{
    if (worker.joinable()) {
        runningCancel->store(true);
        worker.join(); // the delivery it posted dies with this object, unrun
    }
}

void LatestWorker::submit(Job job)
{
    if (worker.joinable()) {
        runningCancel->store(true);
        waiting = std::move(job);
        return;
    }
    start(std::move(job));
    emit busyChanged();
}

void LatestWorker::cancel()
{
    waiting = nullptr;
    if (worker.joinable())
        runningCancel->store(true);
}

void LatestWorker::start(Job job)
{
    // Each run gets its own flag, which its thread shares.
    auto cancelFlag = std::make_shared<std::atomic<bool>>(false);
    runningCancel = cancelFlag;
    worker = std::thread([this, cancelFlag, job = std::move(job)] {
        Delivery delivery = job(*cancelFlag);
        QMetaObject::invokeMethod(
            this, [this, delivery = std::move(delivery)] { finished(delivery); },
            Qt::QueuedConnection);
    });
}

void LatestWorker::finished(const Delivery &delivery)
{
    worker.join();
    // A set flag means submit or cancel came after this run started, so its delivery is dropped.
    const bool superseded = runningCancel->load();
    runningCancel.reset();
    if (waiting) {
        start(std::exchange(waiting, nullptr));
        return; // still busy
    }
    emit busyChanged();
    if (!superseded && delivery)
        delivery();
}
