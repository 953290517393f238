// Splitting the coverage prediction's costly loops over the two cores of the machines it runs on.
#pragma once

#include <system_error>
#include <thread>

// Runs work(begin, end) over [0, count) in two halves, one of them on a second thread when the
// machine has a second core; the halves must write to disjoint places.
template <typename Work> void inTwoHalves(int count, const Work &work)
{
    if (std::thread::hardware_concurrency() < 2 || count < 2) {
        work(0, count);
        return;
    }
    const int middle = count / 2;
    std::thread helper;
    try {
        helper = std::thread([&work, middle] { work(0, middle); });
    } catch (const std::system_error &) {
        work(0, count); // no thread to be had: do it all here
        return;
    }
    work(middle, count);
    helper.join();
}
