// A launcher for the tests that need two at once: the real start-up, with
// every message written to standard output instead of shown, and a splash
// that says READY and holds the start-up until standard input closes.

#include "foundation/a_form.h"
#include "foundation/class_registry.h"
#include "launcher/run_start.h"
#include "platform/ui/scripted_ui_host.h"

#include <QApplication>
#include <QMetaObject>
#include <iostream>
#include <string>

namespace {

class PrintingHost : public tav::ScriptedUiHost {
public:
    int messageBox(const QString &text, int style, const QString &title) override
    {
        std::cout << "BOX " << style << ' ' << text.toStdString() << std::endl;
        return ScriptedUiHost::messageBox(text, style, title);
    }
};

class WaitingSplash : public tav::a_form {
public:
    explicit WaitingSplash(QWidget *parent) : a_form(parent)
    {
        std::cout << "READY" << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
};

}  // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    PrintingHost host;
    tav::ScopedUiHost scoped(host);
    tav::ClassRegistry::instance().add(QStringLiteral("splash"), [](const tav::FormArguments &, QWidget *parent, std::shared_ptr<tav::DataScope>) -> tav::a_form * {
        return new WaitingSplash(parent);
    });
    tav::run_start program;
    const bool started = program.start();
    std::cout << (started ? "STARTED" : "ENDED") << std::endl;
    return started ? 0 : program.exitCode();
}
