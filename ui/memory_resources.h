#pragma once
// Files Qt reads by a resource path (":/..."), served from bytes the program already holds.
// Qt opens what a style sheet names itself, by path, wherever it is asked for; a name that
// leads into memory is one Qt can never wait on. The bytes are laid out as the compiled
// resource trees that Qt's resource system reads (its "qres" format, version 1: a header,
// a tree of nodes, their names and their data), and registered under a root of their own.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace quorv {

// One file of a tree: a bare name (no "/") and its bytes.
using TMemoryFile = std::pair<QString, QByteArray>;

// The compiled tree of `files`, one folder holding them all.
QByteArray MemoryResourceTree(const std::vector<TMemoryFile>& files);

// Registers `files` below a root named after their bytes, and gives that root, such as
// "/quorv-memory-0f3a...": each file is then read as ":" + root + "/" + its name. The same
// files give the same root and are registered once. They stay registered for the rest of
// the process, since Qt may read them again whenever a window is polished. An empty root
// when Qt refuses the tree.
QString RegisterMemoryResources(const std::vector<TMemoryFile>& files);

}  // namespace quorv
