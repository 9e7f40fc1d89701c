/*
 * Turns the folders set at build time into the paths that the real-server tests start and read.
 */
#include "x11/BuildPaths.h"

namespace fw::test {

QString framewellPath()
{
    return QStringLiteral(FW_FRAMEWELL_PATH);
}

QString testClientPath()
{
    return QStringLiteral(FW_TEST_CLIENT_PATH);
}

QString testDataPath(const QString& name)
{
    // The macro and suffix join as one literal, so a name of "x" gives the source folder plus
    // "/tests/data/x".
    return QStringLiteral(FW_SOURCE_DIR "/tests/data/") + name;
}

QString sourcePath(const QString& name)
{
    return QStringLiteral(FW_SOURCE_DIR "/") + name;
}

} // namespace fw::test
