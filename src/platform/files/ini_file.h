#pragma once
// Ini files read and written the way the Windows profile functions do it:
// sections and keys found without regard to letter case (the first of
// duplicates wins), blanks around names and values ignored, one pair of
// quotes (' or ") enclosing the whole value dropped, values cut at 559
// characters (the 560-character buffer the system reads into). Writing keeps
// every other line of the file (comments, other sections and keys, their
// order) and replaces the file atomically.
//
// On disk the text is Windows-1250 with CR LF line ends; a file that starts
// with a UTF-8 byte-order mark is read and written back as UTF-8. Lines end at
// CR, LF or CR LF; any bytes read without a crash.

#include "platform/core/atomic_file.h"
#include "platform/core/io_result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace tav {

enum class IniQuoting {
    Bare,          // Key=value
    SingleQuotes,  // Key='value', as the start options form writes them
};

class IniFile {
public:
    static constexpr int kValueLimit = 559;
    using KeyValues = QList<QPair<QString, QString>>;

    IniFile() = default;
    // A missing file is an error here; readProfileString treats it as empty.
    static IoResult<IniFile> load(const QString &path);
    static IniFile parse(QByteArrayView bytes);
    QByteArray serialize() const;
    // Fails, leaving the old file, when a value cannot be written in the
    // file's code page or the file cannot be replaced.
    IoStatus save(const QString &path, const AtomicWriteOptions &options = {}) const;

    // The value as the profile function returns it; nullopt when the section
    // or the key is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &defaultValue) const;

    // Replaces the key's line where it stands, or adds the key at the end of
    // its section, or adds the section at the end of the file. Line breaks in
    // `value` become blanks, so a value can never add lines of its own.
    void setValue(const QString &section, const QString &key, const QString &value, IniQuoting quoting = IniQuoting::Bare);
    // Writes the keys in the given order right after the section header; the
    // section's other lines follow them unchanged.
    void setValuesFirst(const QString &section, const KeyValues &values, IniQuoting quoting = IniQuoting::Bare);

private:
    struct Span {
        qsizetype header = -1;  // line of "[section]"
        qsizetype end = -1;     // one past the section's last line
    };
    std::optional<Span> findSection(const QString &section) const;
    qsizetype findKey(const Span &span, const QString &key) const;
    Span sectionOrAppend(const QString &section);

    QStringList lines_;
    bool utf8_ = false;
};

// One value of an ini file on disk: `defaultValue` when the file, the section
// or the key is missing.
QString readProfileString(const QString &path, const QString &section, const QString &key, const QString &defaultValue = {});

}  // namespace tav
