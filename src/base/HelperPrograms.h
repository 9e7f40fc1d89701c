#pragma once
// Where the small programs that run beside ours are (framewell-video, framewell-transitions):
// beside the program in a build folder, else in the installed libexec folder, named relative to
// the program's own folder so that any prefix works.

#include <QString>

namespace fw {

QString helperProgramPath(const QString& name);

} // namespace fw
