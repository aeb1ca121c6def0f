// Paths that are there but name no regular file, made for the tests of the
// readers that must refuse them at once: a pipe, whose open would wait for a
// writer, and a Unix socket, which cannot be opened at all. Each is made at
// the path given, in a folder of the test, and gives that path, or an empty
// one when the system refused to make it.
#pragma once

#include <QString>

namespace NoRegularFiles {

QString makePipe(const QString& path);
// A socket bound to the path and closed again: the name stays, with no one
// listening behind it.
QString makeSocket(const QString& path);

} // namespace NoRegularFiles
