#pragma once
// A UI host for tests: it records every call and gives the answers the test
// queued, without showing anything.

#include "platform/ui/ui_host.h"

#include <QList>
#include <QQueue>
#include <QString>

namespace tav {

class ScriptedUiHost : public UiHost {
public:
    enum class Kind {
        MessageBox, Notice, ClearNotice, ShowWait, ClearWait, StatusText, OpenFile, SaveFile, ScreenLine,
        ChooseFolder, ChoosePrinter, ShowText
    };

    // One call as the host received it; fields that do not belong to the
    // kind stay empty.
    struct Call {
        explicit Call(Kind k) : kind(k) {}
        Kind kind;
        QString text;               // message, notice, wait text, screen line, shown text
        int style = 0;              // message box
        QString title;              // message box, shown text; the printer proposed
        double timeoutSeconds = 0;  // notice
        NoticeMode mode = NoticeMode::Wait;  // notice, shown text
        FileDialogRequest file;     // file dialogs
        int answer = 0;             // what the message box returned
        QString path;               // what the file or folder dialog or the printer chooser returned
    };

    // A message box takes the oldest queued answer; with none queued it takes
    // the answer of the box's default button (what Enter would press: 1 for
    // an OK box, 6 for a question of style 36, 7 for 36 + 256).
    void queueAnswer(int answer) { answers_.enqueue(answer); }
    // A file or folder dialog takes the oldest queued path; with none queued
    // it is cancelled ('').
    void queuePath(const QString &path) { paths_.enqueue(path); }
    // The printer chooser takes the oldest queued name; with none queued it
    // is cancelled ('').
    void queuePrinter(const QString &name) { printers_.enqueue(name); }

    const QList<Call> &calls() const { return calls_; }
    // Only the calls of one kind, in order.
    QList<Call> calls(Kind kind) const;
    // The texts of the message boxes shown, in order.
    QStringList messages() const;
    qsizetype unusedAnswers() const { return answers_.size(); }
    qsizetype unusedPaths() const { return paths_.size(); }
    // The text of the open wait window; empty when none is open.
    const QString &waitText() const { return waitText_; }
    // What the status line shows now.
    const QString &statusText() const { return statusText_; }
    void clear();

    int messageBox(const QString &text, int style, const QString &title) override;
    void notice(const QString &text, double timeoutSeconds, NoticeMode mode) override;
    void clearNotice() override;
    void showWait(const QString &text) override;
    void clearWait() override;
    void setStatusText(const QString &text) override;
    QString openFileName(const FileDialogRequest &request) override;
    QString saveFileName(const FileDialogRequest &request) override;
    QString chooseFolder(const FileDialogRequest &request) override;
    QString choosePrinter(const QString &current) override;
    void showText(const QString &title, const QString &text, NoticeMode mode) override;
    void screenLine(const QString &text) override;
    // The screen lines printed, in order.
    QStringList screenLines() const;

private:
    QString fileDialog(Kind kind, const FileDialogRequest &request);

    QList<Call> calls_;
    QQueue<int> answers_;
    QQueue<QString> paths_;
    QQueue<QString> printers_;
    QString waitText_;
    QString statusText_;
};

}  // namespace tav
