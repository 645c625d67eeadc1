#pragma once

#include <QString>
#include <memory>

class QCoreApplication;

// Where the platform shows a dialog, a message box titled "Orvalle" when a
// desktop can be reached; without one the log line is all there is. Tests
// name a file in ORVALLE_CMD_MESSAGES that takes the message instead.
//
// It owns the program's application object: a plain one, replaced by a
// widget application only when there is something to show, so that the
// program runs without a window system.
class UserMessages {
public:
    UserMessages(int& argc, char** argv);
    ~UserMessages();

    void show(const QString& text);

private:
    int& argc_;
    char** argv_;
    std::unique_ptr<QCoreApplication> app_;
};
