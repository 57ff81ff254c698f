#include "platform/ini/IniFile.h"

#include "platform/format/Cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <limits>

#include <sys/stat.h>

EIniFileException::EIniFileException(const QString& fileName)
    : std::runtime_error(("Unable to write to " + fileName).toStdString()), FFileName(fileName)
{}

QString EIniFileException::Message() const
{
    return QStringLiteral("Unable to write to ") + FFileName;
}

namespace {

constexpr qsizetype BufferSize = 2048;

// One line of the file: its bytes as they stand (with the line end) and its text without the
// line end.
struct TLine
{
    QByteArray Raw;
    QString Text;
};

struct TIniText
{
    QList<TLine> Lines;
    bool Utf8 = true;
    QByteArray Eol = "\n";
};

QString TrimBlanks(const QString& s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && (s.at(from) == u' ' || s.at(from) == u'\t'))
        ++from;
    while (to > from && (s.at(to - 1) == u' ' || s.at(to - 1) == u'\t'))
        --to;
    return s.mid(from, to - from);
}

// A carriage return that ends the file ends its last line as well: a line break written after it
// would make the two one Windows line end, and the line's text must read the same before and after.
QByteArray LineEnd(const QByteArray& raw)
{
    if (raw.endsWith("\r\n"))
        return "\r\n";
    if (raw.endsWith('\n'))
        return "\n";
    if (raw.endsWith('\r'))
        return "\r";
    return {};
}

// Reads the file into lines. A missing file gives no lines; false when it exists and cannot be
// read.
bool Load(const QString& fileName, TIniText& ini)
{
    QFile file(fileName);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;

    if (bytes.contains("\r\n"))
        ini.Eol = "\r\n";

    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        end = end < 0 ? bytes.size() : end + 1;
        TLine line;
        line.Raw = bytes.mid(pos, end - pos);
        QByteArray content = line.Raw.left(line.Raw.size() - LineEnd(line.Raw).size());
        if (pos == 0 && content.startsWith("\xEF\xBB\xBF"))
            content.remove(0, 3);
        // Each line on its own, so that one line in the old code page does not garble the rest.
        // A value that ends in "å" is one lead byte at the line's end: a decoder that waits for
        // more input would not count it as an error, and the value would come back as U+FFFD.
        if (IsWholeUtf8(content)) {
            line.Text = QString::fromUtf8(content);
        } else {
            line.Text = DecodeWindows1252(content);
            ini.Utf8 = false;
        }
        ini.Lines << line;
        pos = end;
    }
    return true;
}

bool IsSectionLine(const QString& text, QString* name)
{
    const QString t = TrimBlanks(text);
    if (!t.startsWith(u'['))
        return false;
    if (name) {
        qsizetype close = t.indexOf(u']');
        if (close < 0)
            close = t.size();
        *name = TrimBlanks(t.mid(1, close - 1));
    }
    return true;
}

// Splits a key line; false for comments, section lines, blank lines and lines without "=".
bool IsKeyLine(const QString& text, QString* key, QString* value)
{
    const QString t = TrimBlanks(text);
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'['))
        return false;
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0)
        return false;
    const QString k = TrimBlanks(text.left(eq));
    if (k.isEmpty())
        return false;
    if (key)
        *key = k;
    if (value)
        *value = TrimBlanks(text.mid(eq + 1));
    return true;
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The lines of the first section of that name: [first, end) after its header line; first is -1
// when the section is missing.
void FindSection(const TIniText& ini, const QString& section, qsizetype& first, qsizetype& end)
{
    first = -1;
    end = -1;
    QString name;
    for (qsizetype i = 0; i < ini.Lines.size(); ++i) {
        if (!IsSectionLine(ini.Lines.at(i).Text, &name))
            continue;
        if (first >= 0) {
            end = i;
            return;
        }
        if (SameName(name, section))
            first = i + 1;
    }
    if (first >= 0)
        end = ini.Lines.size();
}

qsizetype FindKey(const TIniText& ini, qsizetype first, qsizetype end, const QString& ident, QString* key,
                  QString* value)
{
    for (qsizetype i = first; i < end; ++i) {
        QString k;
        if (IsKeyLine(ini.Lines.at(i).Text, &k, value) && SameName(k, ident)) {
            if (key)
                *key = k;
            return i;
        }
    }
    return -1;
}

QString Truncated(const QString& s)
{
    if (s.size() < BufferSize)
        return s;
    qsizetype n = BufferSize - 1;
    if (s.at(n - 1).isHighSurrogate())
        --n;
    return s.left(n);
}

// The file counts as read-only when its owner may not write it, the way a read-only file
// attribute works, even for a user whom the system would let write it anyway.
bool IsReadOnly(const QString& fileName)
{
    struct stat st;
    const QByteArray path = QFile::encodeName(fileName);
    if (::stat(path.constData(), &st) != 0)
        return false;
    return S_ISREG(st.st_mode) && ((st.st_mode & S_IWUSR) == 0 || !QFileInfo(fileName).isWritable());
}

} // namespace

TIniFile::TIniFile(const QString& FileName) : FFileName(FileName) {}

QString TIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) const
{
    TIniText ini;
    if (!Load(FFileName, ini))
        return Truncated(Default);
    qsizetype first, end;
    FindSection(ini, Section, first, end);
    QString value;
    if (first < 0 || FindKey(ini, first, end, Ident, nullptr, &value) < 0)
        return Truncated(Default);
    return Truncated(value);
}

void TIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    const QString section = TrimBlanks(Section);
    const QString ident = TrimBlanks(Ident);
    const auto hasBreak = [](const QString& s) {
        return s.contains(u'\n') || s.contains(u'\r');
    };
    if (section.isEmpty() || section.contains(u']') || hasBreak(section) || ident.isEmpty() ||
        ident.contains(u'=') || ident.startsWith(u';') || ident.startsWith(u'[') || hasBreak(ident))
        throw EIniFileException(FFileName);
    QString value = Value;
    value.replace(u'\r', u' ').replace(u'\n', u' ');

    TIniText ini;
    if (!Load(FFileName, ini))
        throw EIniFileException(FFileName);

    QList<qsizetype> changed; // lines whose bytes must be made from their text
    const auto terminate = [&](qsizetype i) {
        if (i < 0)
            return;
        const QByteArray eol = LineEnd(ini.Lines.at(i).Raw);
        if (eol.isEmpty())
            ini.Lines[i].Raw += ini.Eol;
        else if (eol == "\r")
            ini.Lines[i].Raw += '\n';
    };
    const auto insert = [&](qsizetype at, const QString& text) {
        ini.Lines.insert(at, TLine{QByteArray(), text});
        for (qsizetype& c : changed) {
            if (c >= at)
                ++c;
        }
        changed << at;
    };

    qsizetype first, end;
    FindSection(ini, section, first, end);
    if (first >= 0) {
        QString key;
        const qsizetype at = FindKey(ini, first, end, ident, &key, nullptr);
        if (at >= 0) {
            // Keeps the key as the file spells it.
            ini.Lines[at].Text = key + u'=' + value;
            changed << at;
        } else {
            qsizetype last = end;
            while (last > first && TrimBlanks(ini.Lines.at(last - 1).Text).isEmpty())
                --last;
            terminate(last - 1);
            insert(last, ident + u'=' + value);
        }
    } else {
        terminate(ini.Lines.size() - 1);
        if (!ini.Lines.isEmpty() && !TrimBlanks(ini.Lines.last().Text).isEmpty())
            insert(ini.Lines.size(), QString());
        insert(ini.Lines.size(), u'[' + section + u']');
        insert(ini.Lines.size(), ident + u'=' + value);
    }

    // A file in the old code page stays in it while the new lines fit; otherwise the whole file
    // becomes UTF-8.
    bool toUtf8 = false;
    if (!ini.Utf8) {
        QByteArray probe;
        for (const qsizetype c : changed) {
            if (!EncodeWindows1252(ini.Lines.at(c).Text, probe))
                toUtf8 = true;
        }
    }
    if (toUtf8) {
        for (qsizetype i = 0; i < ini.Lines.size(); ++i) {
            if (!changed.contains(i))
                changed << i;
        }
    }
    for (const qsizetype c : changed) {
        TLine& line = ini.Lines[c];
        QByteArray eol = LineEnd(line.Raw);
        if (eol.isEmpty())
            eol = ini.Eol;
        QByteArray bytes;
        // A line whose old-code-page bytes happen to be whole UTF-8 ("Ã¥") would read back as
        // other characters ("å"); UTF-8 reads back as written, line by line.
        if (ini.Utf8 || toUtf8 || !EncodeWindows1252(line.Text, bytes) || IsWholeUtf8(bytes))
            bytes = line.Text.toUtf8();
        line.Raw = bytes + eol;
    }

    QByteArray out;
    for (const TLine& line : std::as_const(ini.Lines))
        out += line.Raw;

    if (IsReadOnly(FFileName))
        throw EIniFileException(FFileName);
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EIniFileException(FFileName);
    // A short file sits in the write buffer until commit, which does not report a failure to flush
    // it: a disk that fills up would give a cut settings file in place of the whole one.
    if (file.write(out) != out.size() || !file.flush()) {
        file.cancelWriting();
        throw EIniFileException(FFileName);
    }
    if (!file.commit())
        throw EIniFileException(FFileName);
}

int TIniFile::ReadInteger(const QString& Section, const QString& Ident, int Default) const
{
    const QString text = ReadString(Section, Ident, QString());
    if (text.size() >= 3 && text.at(0) == u'0' && (text.at(1) == u'x' || text.at(1) == u'X')) {
        bool ok = false;
        const qulonglong v = text.mid(2).toULongLong(&ok, 16);
        // toULongLong takes a sign and blanks; a hexadecimal number here is bare digits.
        for (qsizetype i = 2; ok && i < text.size(); ++i) {
            const QChar c = text.at(i);
            ok = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        }
        if (!ok || v > 0xFFFFFFFFull)
            return Default;
        return static_cast<int>(static_cast<quint32>(v));
    }
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    if (i == text.size())
        return Default;
    for (qsizetype k = i; k < text.size(); ++k) {
        if (text.at(k) < u'0' || text.at(k) > u'9')
            return Default;
    }
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 10);
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return Default;
    return static_cast<int>(v);
}

void TIniFile::WriteInteger(const QString& Section, const QString& Ident, int Value)
{
    WriteString(Section, Ident, QString::number(Value));
}
