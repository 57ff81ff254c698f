/*
 * Works on the raw RTF text of list tables held as byte arrays. GroupEnd and ChildGroups find
 * brace-delimited groups and skip control words through RtfControlEnd, so that braces inside
 * binary data are not counted. TopLevelNumber finds the numeric parameter of a control word at the
 * top level of a group, and WithNumber rewrites it. AddListTables combines these to give the lists
 * and overrides of one document numbers above the highest ones in the other, then appends them
 * inside the receiving tables and returns the mapping of old to new \ls numbers.
 */
#include "platform/rtf/RtfLists.h"

#include "platform/rtf/RtfReader.h"

#include <algorithm>
#include <limits>

namespace RtfLists {

// Control words are stepped over whole, with the binary data of \binN: its bytes may be braces.
int GroupEnd(const QByteArray& g, int start)
{
    // depth counts open braces from start; the closing brace that brings it back to zero ends the
    // group. Unbalanced input returns the array's size.
    int depth = 0;
    for (int i = start; i < g.size();) {
        const char c = g[i];
        if (c == '\\') {
            i = RtfControlEnd(g, i);
            continue;
        }
        if (c == '{')
            ++depth;
        else if (c == '}' && --depth == 0)
            return i + 1;
        ++i;
    }
    return int(g.size());
}

std::vector<std::pair<int, int>> ChildGroups(const QByteArray& g)
{
    std::vector<std::pair<int, int>> out;
    const int end = GroupEnd(g, 0);
    // The scan runs between the outer group's braces, and each child group is skipped whole
    // through GroupEnd. Nested groups are therefore not listed: "{\a{x}{y{z}}}" gives two ranges.
    for (int i = 1; i < end - 1;) {
        if (g[i] == '\\') {
            i = RtfControlEnd(g, i);
        } else if (g[i] == '{') {
            const int e = GroupEnd(g, i);
            out.emplace_back(i, e);
            i = e;
        } else {
            ++i;
        }
    }
    return out;
}

std::pair<int, int> TopLevelNumber(const QByteArray& g, const QByteArray& word)
{
    // depth is tracked so that only words of the group itself, at depth 1, can match. The name
    // must equal word exactly and carry at least one digit. The returned range starts after the
    // letters, so a minus sign is included: "\ls-3" yields the range of "-3".
    int depth = 0;
    for (int i = 0; i < g.size(); ++i) {
        const char c = g[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        } else if (c == '\\') {
            int j = i + 1;
            while (j < g.size() && IsRtfLetter(g[j]))
                ++j;
            const int digits = j;
            if (j < g.size() && g[j] == '-')
                ++j;
            while (j < g.size() && IsRtfDigit(g[j]))
                ++j;
            if (depth == 1 && g.mid(i + 1, digits - i - 1) == word && j > digits)
                return {digits, j};
            // The jump lands one before the control word's end because the loop adds one. The max
            // keeps the scan moving forward by at least one byte.
            i = std::max(i + 1, RtfControlEnd(g, i) - 1);
        }
    }
    return {-1, -1};
}

QByteArray WithNumber(QByteArray g, const QByteArray& word, int value)
{
    // When the word is absent, g comes back unchanged.
    const auto [a, b] = TopLevelNumber(g, word);
    if (a >= 0)
        g.replace(a, b - a, QByteArray::number(value));
    return g;
}

namespace {

// The index of the first table whose text starts with the given prefix, or -1.
int TableIndex(const QList<QByteArray>& tables, const char* start)
{
    for (int i = 0; i < tables.size(); ++i)
        if (tables[i].startsWith(start))
            return i;
    return -1;
}

int NumberOf(const QByteArray& g, const QByteArray& word)
{
    const auto [a, b] = TopLevelNumber(g, word);
    // -1 when the word has no number at the top level of g.
    return a < 0 ? -1 : g.mid(a, b - a).toInt();
}

} // namespace

std::map<int, int> AddListTables(QList<QByteArray>& into, const QList<QByteArray>& from)
{
    std::map<int, int> lsMap;
    const int li = TableIndex(into, "{\\*\\listtable"), lo = TableIndex(into, "{\\*\\listoverridetable");
    const int fli = TableIndex(from, "{\\*\\listtable"), flo = TableIndex(from, "{\\*\\listoverridetable");
    if (li < 0 || lo < 0 || fli < 0 || flo < 0)
        return lsMap;
    // Both maxima start at 0, so the added numbers are at least 1.
    int maxId = 0, maxLs = 0;
    for (const auto& [a, b] : ChildGroups(into[li]))
        maxId = std::max(maxId, NumberOf(into[li].mid(a, b - a), "listid"));
    for (const auto& [a, b] : ChildGroups(into[lo]))
        maxLs = std::max(maxLs, NumberOf(into[lo].mid(a, b - a), "ls"));
    std::map<int, int> idMap;
    QByteArray lists, overrides;
    for (const auto& [a, b] : ChildGroups(from[fli])) {
        const QByteArray g = from[fli].mid(a, b - a);
        const int id = NumberOf(g, "listid");
        // Lists without \listid are skipped. Once maxId reaches the int limit, later lists are
        // skipped instead of wrapping around.
        if (id < 0 || maxId >= std::numeric_limits<int>::max())
            continue;
        // For example, if into has listids 7 and 12, from's lists 3 and 9 become 13 and 14, and
        // idMap holds {3:13, 9:14}.
        idMap[id] = ++maxId;
        lists += WithNumber(g, "listid", maxId);
    }
    for (const auto& [a, b] : ChildGroups(from[flo])) {
        const QByteArray g = from[flo].mid(a, b - a);
        const int ls = NumberOf(g, "ls");
        // An override is kept only when it has an \ls number and names a list renumbered above.
        // Both its \listid and its \ls are then rewritten to the new numbers.
        const auto id = idMap.find(NumberOf(g, "listid"));
        if (ls < 0 || id == idMap.end() || maxLs >= std::numeric_limits<int>::max())
            continue;
        lsMap[ls] = ++maxLs;
        overrides += WithNumber(WithNumber(g, "listid", id->second), "ls", maxLs);
    }
    // New groups go just before each table's closing brace, so they become its last children.
    into[li].insert(GroupEnd(into[li], 0) - 1, lists);
    into[lo].insert(GroupEnd(into[lo], 0) - 1, overrides);
    return lsMap;
}

} // namespace RtfLists
