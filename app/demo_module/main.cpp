// The demo database's module program (demo.exe in the module folder): shows
// the command line the launcher started it with and the user it names.
// With TAV_MODULE_ARGS_FILE set it writes the arguments it received to that
// file instead, one a line, and ends.

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The six fields: data source, user, password, trusted switch, SQL login
// name and password; blanks of the user and the password come as '['.
QStringList fields(const QStringList &arguments)
{
    return arguments.size() > 1 ? arguments.at(1).split(QLatin1Char(',')) : QStringList();
}

int writeArguments(const QString &path, const QStringList &arguments)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    for (const QString &argument : arguments.mid(1))
        out.write(argument.toUtf8() + '\n');
    return out.flush() ? 0 : 1;
}

}  // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const QString argsFile = qEnvironmentVariable("TAV_MODULE_ARGS_FILE");
    if (!argsFile.isEmpty())
        return writeArguments(argsFile, arguments);

    QStringList shown = fields(arguments);
    // The secrets stay off the screen.
    for (const int secret : {2, 5})
        if (secret < shown.size() && !shown.at(secret).isEmpty())
            shown[secret] = QStringLiteral("***");
    const QString user = shown.value(1).replace(QLatin1Char('['), QLatin1Char(' '));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Tavirka bemutató modul"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Felhasználó: ") + user));
    layout->addWidget(new QLabel(QStringLiteral("Kapcsolat: ") + shown.value(0)));
    layout->addWidget(new QLabel(QStringLiteral("Kapott parancssor: ") + shown.join(QLatin1Char(','))));
    window.resize(480, 120);
    window.show();
    return app.exec();
}
