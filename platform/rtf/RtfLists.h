#pragma once

// The list tables of a document as written (\listtable and \listoverridetable groups): reading and
// changing the numbers that tie paragraphs (\lsN) to overrides and overrides to lists (\listid).

#include <QByteArray>
#include <QList>

#include <map>
#include <utility>
#include <vector>

namespace RtfLists {

// The end (one past the closing brace) of the group that starts at g[start].
int GroupEnd(const QByteArray& g, int start);
// The child groups of the group that starts at g[0], as [start, end) ranges.
std::vector<std::pair<int, int>> ChildGroups(const QByteArray& g);
// Where the number of a control word at the top level of a group stands: [start, end) of its
// digits, or start -1.
std::pair<int, int> TopLevelNumber(const QByteArray& g, const QByteArray& word);
QByteArray WithNumber(QByteArray g, const QByteArray& word, int value);

// Adds the lists and overrides of from to into under numbers of their own, so that neither
// document's numbering takes the other's; returns the new \ls number of each of from's overrides.
// Nothing is added when into has no list tables of both kinds.
std::map<int, int> AddListTables(QList<QByteArray>& into, const QList<QByteArray>& from);

} // namespace RtfLists
