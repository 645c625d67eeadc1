#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/ui/Ui.h"

namespace Ui {

// Stands in for the user while it lives: answers come from queues, in order; an
// empty queue answers Ok / the default text. Every shown text is recorded.
class ScriptedBackend : public Backend {
public:
    ScriptedBackend();            // installs itself
    ~ScriptedBackend() override;  // restores the Qt backend

    void queueMsgBoxAnswer(int answer) { msgBoxAnswers.append(answer); }
    void queueInput(const QString& text) { inputs.append(text); }
    void queueInputCancel() { inputs.append(QString()); }

    struct Shown {
        QString kind;  // "msgbox" or "input"
        QString prompt;
        QString title;
        int buttons = 0;
    };
    QList<Shown> shown;
    int beeps = 0;
    bool ended = false;

    int msgBox(const QString& prompt, int buttons, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    [[noreturn]] void endProgram() override;
    void beep() override { ++beeps; }

    QList<int> msgBoxAnswers;
    QStringList inputs;
};

}  // namespace Ui
