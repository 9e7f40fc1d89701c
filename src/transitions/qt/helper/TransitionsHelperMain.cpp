// framewell-transitions: draws the stack transitions for the program, out of its process, so that
// the OpenGL driver (Mesa's with LLVM: tens of megabytes and a dozen threads that stay for the
// life of the process once loaded) goes with this helper a few seconds after the last transition.
// The program starts it with no arguments when a transition comes in sight and talks to it over
// its standard input and output (transitions/TransitionStream.h). Its panels are the program's
// transition panels: unmanaged, casting no shadow, letting clicks through, titled "Framewell
// transition". It ends when its input closes (the program let it go, or went away).
#include "base/LibraryFiles.h"
#include "base/QtClock.h"
#include "overlay/OverlayWindow.h"
#include "platform/x11/SessionBus.h"
#include "platform/x11/X11Stacking.h"
#include "transitions/qt/GlTransitionPresenter.h"
#include "transitions/qt/helper/TransitionHelperSession.h"

#include <QApplication>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    // The answers go out on a descriptor of their own: what a library prints on the standard
    // output lands on the error channel, which the program keeps in its debug log.
    const int answers = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (answers < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 1;
    // A write to a program that went away fails, and the helper ends.
    std::signal(SIGPIPE, SIG_IGN);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Not a client of the user's session: nothing to restore at the next login. It shows no
    // text and no control: the desktop's platform theme (GTK's, loaded whole) would only slow
    // its start.
    qunsetenv("SESSION_MANAGER");
    qputenv("QT_QPA_PLATFORMTHEME", "generic");
    fw::steerLibrariesClearOfUnreadableFiles();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    fw::keepSessionBusFromLaunching();

    fw::X11Stacking stacking;
    fw::OverlayWindow::setStacking(&stacking);
    fw::QtClock clock;
    int status = 0;
    {
        fw::GlTransitionPresenter presenter(clock, &stacking);
        fw::TransitionHelperSession session(clock, presenter, STDIN_FILENO, answers);
        session.start();
        status = app.exec();
    }
    fw::OverlayWindow::setStacking(nullptr);
    return status;
}
