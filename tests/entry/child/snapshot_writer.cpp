// Writes a list snapshot of many rows, the way a closing form writes it, so
// that a test can kill the writer while it works: snapshot_writer <path> <rows>.
// It says "start" on its output just before the write begins.

#include "platform/table/local_table.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3)
        return 2;
    const tav::FieldList fields = {{QStringLiteral("cikkid"), tav::Type::Integer, 4},
                                   {QStringLiteral("nev"), tav::Type::Character, 30}};
    tav::RowStore rows(fields);
    const int count = arguments.at(2).toInt();
    for (int i = 1; i <= count; ++i)
        rows.append({tav::Value::integer(i), tav::Value::character(QStringLiteral("Tétel %1").arg(i))});
    std::fputs("start\n", stdout);
    std::fflush(stdout);
    return tav::LocalTable::writeTable(arguments.at(1), fields, &rows).number == 0 ? 0 : 1;
}
