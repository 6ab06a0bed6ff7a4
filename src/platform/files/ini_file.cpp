/*
 * Keeps an ini file as a plain list of text lines and answers lookups by scanning them afresh, so
 * comments, blank lines and unknown text survive a round trip. parse splits the bytes into lines,
 * classify decides what a line is, and findSection and findKey turn names into line indexes that
 * value reads and the setters edit. An index or span is good only until lines are inserted or
 * removed, so each call looks up its own. Edits stay in memory until save writes the whole text
 * back.
 */
#include "platform/files/ini_file.h"

#include "platform/core/codepage.h"

#include <QFile>

namespace tav {
namespace {

constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
const QByteArray kUtf8Bom("\xEF\xBB\xBF");

struct Line {
    enum Kind { Other, Section, Key } kind = Other;
    QString name;   // section or key, blanks trimmed
    QString value;  // raw value text, blanks trimmed
};

Line classify(const QString &text)
{
    const QString t = text.trimmed();
    if (t.startsWith(u'[')) {
        // The last bracket closes the name, so "[a]b]" is section "a]b", and text after it is
        // dropped. Without a closing bracket the line goes on to the key test.
        const qsizetype close = t.lastIndexOf(u']');
        if (close > 0)
            return {Line::Section, t.mid(1, close - 1).trimmed(), {}};
    }
    if (t.startsWith(u';'))
        return {};
    const qsizetype eq = t.indexOf(u'=');
    // Covers both a missing '=' and a line that starts with one. Only the first '=' splits, so
    // "a=b=c" is key a with value "b=c".
    if (eq <= 0)
        return {};
    const QString name = t.left(eq).trimmed();
    if (name.isEmpty())
        return {};
    return {Line::Key, name, t.mid(eq + 1).trimmed()};
}

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// What the profile function returns for a raw value.
QString profileValue(const QString &raw)
{
    QString v = raw;
    // The size test keeps a lone quote character as it is. Quotes go before the cut, so a quoted
    // text of 559 characters comes back whole, and blanks inside the quotes stay.
    if (v.size() >= 2 && (v.front() == u'\'' || v.front() == u'"') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    v.truncate(IniFile::kValueLimit);
    return v;
}

// serialize puts a line break after each entry of lines_, so no entry may hold one itself. CR LF
// turns into two blanks.
QString oneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

QString keyLine(const QString &key, const QString &value, IniQuoting quoting)
{
    const QString v = oneLine(value);
    return oneLine(key) + u'=' + (quoting == IniQuoting::SingleQuotes ? u'\'' + v + u'\'' : v);
}

}  // namespace

IoResult<IniFile> IniFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return IoResult<IniFile>::failure(QStringLiteral("Nem tudom megnyitni a(z) %1 fájlt: %2").arg(path, file.errorString()));
    if (file.size() > kMaxFileSize)
        return IoResult<IniFile>::failure(QStringLiteral("A(z) %1 fájl túl nagy ini fájlnak").arg(path));
    return parse(file.read(kMaxFileSize));
}

IniFile IniFile::parse(QByteArrayView bytes)
{
    IniFile ini;
    QString text;
    if (bytes.startsWith(kUtf8Bom)) {
        ini.utf8_ = true;
        text = QString::fromUtf8(bytes.sliced(kUtf8Bom.size()));
    } else {
        text = fromCodePage(bytes, CodePage::Cp1250);
    }
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        ini.lines_.append(text.mid(start, i - start));
        // Takes CR LF as one break; otherwise the LF would add an empty line.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break is still a line, while a closing break adds none: "a", CR LF, "b"
    // gives two lines with or without a final CR LF.
    if (start < text.size())
        ini.lines_.append(text.mid(start));
    return ini;
}

QByteArray IniFile::serialize() const
{
    QString text;
    for (const QString &line : lines_)
        text += line + QStringLiteral("\r\n");
    return utf8_ ? kUtf8Bom + text.toUtf8() : toCodePage(text, CodePage::Cp1250);
}

IoStatus IniFile::save(const QString &path, const AtomicWriteOptions &options) const
{
    // Checked before anything is written, and character by character so that the message can name
    // the first one that does not fit. UTF-8 needs no such check.
    if (!utf8_) {
        for (const QString &line : lines_) {
            for (QChar c : line) {
                if (!fitsCodePage(QStringView(&c, 1), CodePage::Cp1250))
                    return IoStatus::failure(
                        QStringLiteral("Nem írhatom a(z) %1 fájlba: a(z) „%2” jel nincs meg az 1250-es kódlapban").arg(path, QString(c)));
            }
        }
    }
    return writeFileAtomically(path, serialize(), options);
}

// With the lines [a], x=1, [b], section a has header 0 and end 2. A later section of the same name
// is never looked at.
std::optional<IniFile::Span> IniFile::findSection(const QString &section) const
{
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const Line l = classify(lines_[i]);
        if (l.kind != Line::Section || !sameName(l.name, section))
            continue;
        Span span{i, lines_.size()};
        for (qsizetype j = i + 1; j < lines_.size(); ++j) {
            if (classify(lines_[j]).kind == Line::Section) {
                span.end = j;
                break;
            }
        }
        return span;
    }
    return std::nullopt;
}

qsizetype IniFile::findKey(const Span &span, const QString &key) const
{
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        const Line l = classify(lines_[i]);
        if (l.kind == Line::Key && sameName(l.name, key))
            return i;
    }
    return -1;
}

IniFile::Span IniFile::sectionOrAppend(const QString &section)
{
    if (auto span = findSection(section))
        return *span;
    lines_.append(u'[' + oneLine(section) + u']');
    return {lines_.size() - 1, lines_.size()};
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const auto span = findSection(section);
    if (!span)
        return std::nullopt;
    const qsizetype at = findKey(*span, key);
    if (at < 0)
        return std::nullopt;
    return profileValue(classify(lines_[at]).value);
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value, IniQuoting quoting)
{
    const Span span = sectionOrAppend(section);
    const QString line = keyLine(key, value, quoting);
    const qsizetype at = findKey(span, key);
    if (at >= 0) {
        lines_[at] = line;
        return;
    }
    // After the section's last non-blank line, so blank separators stay below.
    qsizetype insertAt = span.header + 1;
    // A header at 0, x=1 at 1 and a blank line at 2 give insertAt 2. In a section without text the
    // key goes right under the header.
    for (qsizetype i = span.header + 1; i < span.end; ++i)
        if (!lines_[i].trimmed().isEmpty())
            insertAt = i + 1;
    lines_.insert(insertAt, line);
}

void IniFile::setValuesFirst(const QString &section, const KeyValues &values, IniQuoting quoting)
{
    Span span = sectionOrAppend(section);
    for (const auto &[key, value] : values) {
        // Removes duplicates of the key too. Each removal moves the following lines up by one, so
        // the end shrinks with it and the span never reaches into the next section.
        for (qsizetype at; (at = findKey(span, key)) >= 0; --span.end)
            lines_.removeAt(at);
    }
    qsizetype insertAt = span.header + 1;
    for (const auto &[key, value] : values)
        lines_.insert(insertAt++, keyLine(key, value, quoting));
}

QString readProfileString(const QString &path, const QString &section, const QString &key, const QString &defaultValue)
{
    const auto ini = IniFile::load(path);
    return ini ? ini.value().value(section, key, defaultValue) : defaultValue;
}

}  // namespace tav
