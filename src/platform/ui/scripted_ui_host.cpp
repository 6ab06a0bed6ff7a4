/*
 * Records each call as a Call in one shared list and hands back answers the test queued
 * beforehand, so the code under test runs without waiting for a user. Queues must be filled before
 * the call that draws on them, since each take removes the oldest entry. The wait and status texts
 * are kept apart from the list as the current state, while the list keeps the history.
 */
#include "platform/ui/scripted_ui_host.h"

namespace tav {

QList<ScriptedUiHost::Call> ScriptedUiHost::calls(Kind kind) const
{
    // Builds a new list of copies, so it does not follow later calls; messages() and screenLines()
    // filter through it.
    QList<Call> out;
    for (const Call &c : calls_)
        if (c.kind == kind)
            out << c;
    return out;
}

QStringList ScriptedUiHost::messages() const
{
    QStringList out;
    for (const Call &c : calls(Kind::MessageBox))
        out << c.text;
    return out;
}

QStringList ScriptedUiHost::screenLines() const
{
    QStringList out;
    for (const Call &c : calls(Kind::ScreenLine))
        out << c.text;
    return out;
}

void ScriptedUiHost::screenLine(const QString &text)
{
    Call c(Kind::ScreenLine);
    c.text = text;
    calls_.append(c);
}

// Drops unused answers and paths along with the recorded calls, so a test must queue again
// afterwards.
void ScriptedUiHost::clear()
{
    calls_.clear();
    answers_.clear();
    paths_.clear();
    printers_.clear();
    waitText_.clear();
    statusText_.clear();
}

int ScriptedUiHost::messageBox(const QString &text, int style, const QString &title)
{
    Call c(Kind::MessageBox);
    c.text = text;
    c.style = style;
    c.title = title;
    // The answer is settled before the call is recorded, so the record holds what the caller gets;
    // an empty queue with style 36 records 6.
    c.answer = answers_.isEmpty() ? msgbox::defaultAnswer(style) : answers_.dequeue();
    calls_ << c;
    return c.answer;
}

void ScriptedUiHost::notice(const QString &text, double timeoutSeconds, NoticeMode mode)
{
    Call c(Kind::Notice);
    c.text = text;
    c.timeoutSeconds = timeoutSeconds;
    c.mode = mode;
    calls_ << c;
}

void ScriptedUiHost::clearNotice()
{
    calls_ << Call(Kind::ClearNotice);
}

void ScriptedUiHost::showWait(const QString &text)
{
    Call c(Kind::ShowWait);
    c.text = text;
    calls_ << c;
    waitText_ = text;
}

void ScriptedUiHost::clearWait()
{
    calls_ << Call(Kind::ClearWait);
    waitText_.clear();
}

void ScriptedUiHost::setStatusText(const QString &text)
{
    Call c(Kind::StatusText);
    c.text = text;
    calls_ << c;
    statusText_ = text;
}

QString ScriptedUiHost::fileDialog(Kind kind, const FileDialogRequest &request)
{
    Call c{kind};
    c.file = request;
    // The open, save and folder dialogs share this one queue, so paths must be queued in the order
    // the dialogs appear, whatever their kind.
    c.path = paths_.isEmpty() ? QString() : paths_.dequeue();
    calls_ << c;
    return c.path;
}

QString ScriptedUiHost::openFileName(const FileDialogRequest &request)
{
    return fileDialog(Kind::OpenFile, request);
}

QString ScriptedUiHost::saveFileName(const FileDialogRequest &request)
{
    return fileDialog(Kind::SaveFile, request);
}

QString ScriptedUiHost::chooseFolder(const FileDialogRequest &request)
{
    return fileDialog(Kind::ChooseFolder, request);
}

QString ScriptedUiHost::choosePrinter(const QString &current)
{
    Call c(Kind::ChoosePrinter);
    c.title = current;
    c.path = printers_.isEmpty() ? QString() : printers_.dequeue();
    calls_ << c;
    return c.path;
}

void ScriptedUiHost::showText(const QString &title, const QString &text, NoticeMode mode)
{
    Call c(Kind::ShowText);
    c.title = title;
    c.text = text;
    c.mode = mode;
    calls_ << c;
}

}  // namespace tav
