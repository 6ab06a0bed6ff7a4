// Ini files are edited by hand and by other programs: any bytes must parse,
// and a key written must read back after a save.
#include "platform/files/ini_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    tav::IniFile ini = tav::IniFile::parse(bytes);
    for (const char *key : {"BackGround", "UserId", "Splash", "Server", "ServerTrusted"}) {
        const auto v = ini.value(QStringLiteral("Defaults"), QString::fromLatin1(key));
        if (v && v->size() > tav::IniFile::kValueLimit)
            std::abort();
    }
    ini.setValue(QStringLiteral("Defaults"), QStringLiteral("Splash"), QStringLiteral("YES"), tav::IniQuoting::SingleQuotes);
    ini.setValuesFirst(QStringLiteral("defaults"), {{QStringLiteral("UserId"), QStringLiteral("Kovács\r\nX=1")}});
    const tav::IniFile back = tav::IniFile::parse(ini.serialize());
    if (back.value(QStringLiteral("DEFAULTS"), QStringLiteral("splash")) != QStringLiteral("YES"))
        std::abort();
    if (back.value(QStringLiteral("Defaults"), QStringLiteral("UserId")) != QStringLiteral("Kovács  X=1"))
        std::abort();
    return 0;
}
