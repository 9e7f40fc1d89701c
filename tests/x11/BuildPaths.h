#pragma once
// Where the build put the programs and files the real-server tests start and read. Only
// BuildPaths.cpp is compiled with the folders, so every other test file compiles alike in any
// clone of the tree and the compiler cache serves it there.

#include <QString>

namespace fw::test {

QString framewellPath();                    // the program, as built
QString testClientPath();                   // the test's own small client
QString testDataPath(const QString& name);  // a file under tests/data
QString sourcePath(const QString& name);    // a file of the source tree

} // namespace fw::test
