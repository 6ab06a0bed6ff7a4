/*
 * Turns message-box style numbers into answer codes and keeps the process-wide pointer to the
 * current host.
 */
#include "platform/ui/ui_host.h"

#include "platform/ui/qt_ui_host.h"

namespace tav {

namespace msgbox {

QList<int> buttonAnswers(int style)
{
    switch (style & 0x0F) {
    case OkCancel: return {AnswerOk, AnswerCancel};
    case AbortRetryIgnore: return {AnswerAbort, AnswerRetry, AnswerIgnore};
    case YesNoCancel: return {AnswerYes, AnswerNo, AnswerCancel};
    case YesNo: return {AnswerYes, AnswerNo};
    case RetryCancel: return {AnswerRetry, AnswerCancel};
    default: return {AnswerOk};
    }
}

int defaultAnswer(int style)
{
    const QList<int> answers = buttonAnswers(style);
    // Moves the default-button part down to a zero-based index: 36 + 256 gives 256 / 256 = 1, so
    // Yes/No answers 7.
    const int index = (style & 0xF00) / DefaultButton2;
    return answers.value(index < answers.size() ? index : 0);
}

}  // namespace msgbox

namespace {
UiHost *currentHost = nullptr;  // nullptr: the built-in Qt host
}

UiHost &uiHost()
{
    if (currentHost)
        return *currentHost;
    // Built on the first call that finds no host set, then reused.
    static QtUiHost builtIn;
    return builtIn;
}

UiHost *setUiHost(UiHost *host)
{
    UiHost *previous = currentHost;
    currentHost = host;
    return previous;
}

}  // namespace tav
