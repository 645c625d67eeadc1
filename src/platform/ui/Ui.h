#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

// User-interface services of the platform: message and input boxes, yielding
// to pending events, the seconds timer, screen metrics and ending the program.
// The program uses the Qt backend; tests install a scripted one that answers
// from a queue and records every text shown.
namespace Ui {

// Message box buttons and icons, combined by addition.
enum : int {
    OkOnly = 0,
    OkCancel = 1,
    YesNo = 4,
    Critical = 16,
    Question = 32,
    Exclamation = 48,
    Information = 64,
};
// Answers.
enum : int { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

inline const QString ProgramTitle = QStringLiteral("Orvalle");

// Raised by endProgram() under a backend that stands in for the user (tests), so a test sees the end
// of the program without the test process ending.
struct ProgramEnded : std::exception {
    const char* what() const noexcept override { return "program ended"; }
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual int msgBox(const QString& prompt, int buttons, const QString& title) = 0;
    // Cancel gives an empty text.
    virtual QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) = 0;
    [[noreturn]] virtual void endProgram() = 0;
    virtual void beep() = 0;
};

// A title left empty shows the program's title.
int msgBox(const QString& prompt, int buttons = OkOnly, const QString& title = QString());
QString inputBox(const QString& prompt, const QString& title = QString(),
                 const QString& defaultText = QString());
[[noreturn]] void endProgram();
void beep();

// Handles pending window events (the program's DoEvents).
void doEvents();
// Handles pending window events but the user's input and timers, which stay
// queued: the window repaints during a wait that must not be interrupted by
// another handler (a click starting a second launch in the middle of one).
void repaintWhileWaiting();
// Seconds since midnight, local time (the platform's Timer).
double timer();
// Twips per pixel of the screen (15 at the designed size).
constexpr int TwipsPerPixel = 15;
int screenWidthTwips();

// Runs an event handler: a RuntimeError or other failure is shown in a
// message box titled with the program's title and the program goes on.
// ProgramEnded passes through.
void guard(const std::function<void()>& handler);

// Installs a backend (tests); nullptr restores the Qt one.
void setBackend(Backend* backend);

}  // namespace Ui
