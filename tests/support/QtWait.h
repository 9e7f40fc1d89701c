#pragma once
// Handles the Qt events that come within `ms` milliseconds, waiting for them without spinning.
// QCoreApplication::processEvents(flags, ms) never waits: it drops WaitForMoreEvents and returns
// as soon as nothing is pending, so a loop around it keeps a processor busy for the whole wait;
// on two cores that starved the servers and window managers the tests were waiting for. Here the
// loop sleeps until an event arrives, a short timer waking it at the latest.
//
//   while (!done() && timer.elapsed() < bound)
//       fw::test::waitForQtEvents();

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace fw::test {

inline void waitForQtEvents(int ms = 5)
{
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(ms);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace fw::test
