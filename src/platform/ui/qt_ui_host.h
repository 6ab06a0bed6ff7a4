#pragma once
// The UI host on Qt Widgets: QMessageBox with the Windows icons and buttons
// (captions in Hungarian), a frameless passing notice in the top right corner
// of the active window, a wait window, QFileDialog, QPrintDialog and a text
// viewer.

#include "platform/ui/ui_host.h"

#include <functional>
#include <memory>

class QWidget;

namespace tav {

class QtUiHost : public UiHost {
public:
    QtUiHost();
    ~QtUiHost() override;
    QtUiHost(const QtUiHost &) = delete;
    QtUiHost &operator=(const QtUiHost &) = delete;

    // Without a QApplication nothing can be shown: messageBox() then writes
    // the text to the log and returns the default button's answer, the
    // dialogs return '' and notices and wait windows are dropped.
    int messageBox(const QString &text, int style, const QString &title) override;
    void notice(const QString &text, double timeoutSeconds, NoticeMode mode) override;
    void clearNotice() override;
    void showWait(const QString &text) override;
    void clearWait() override;
    // The status bar of the active main window (else of the first one shown);
    // nothing when the program has none.
    void setStatusText(const QString &text) override;
    QString openFileName(const FileDialogRequest &request) override;
    QString saveFileName(const FileDialogRequest &request) override;
    QString chooseFolder(const FileDialogRequest &request) override;
    // Qt's printer dialog; the name of the printer it was left on.
    QString choosePrinter(const QString &current) override;
    // A maximised window over a read-only page in a fixed-width font, named
    // "text_view"; NoWait leaves it to delete itself when closed.
    void showText(const QString &title, const QString &text, NoticeMode mode) override;
    // Goes to the sink the main window sets, else to the log.
    void screenLine(const QString &text) override;
    void setScreenLineSink(std::function<void(const QString &)> sink);

    // The notice and the wait window while they are shown, else nullptr.
    QWidget *noticeWidget() const;
    QWidget *waitWidget() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

}  // namespace tav
