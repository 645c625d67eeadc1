/*
 * Shows a message to the user: it is written to the file named in ORVALLE_CMD_MESSAGES when that
 * is set, otherwise shown as a box when a desktop is reachable.
 */
#include "cmd/UserMessages.h"

#include <QApplication>
#include <QFile>

#include "platform/ui/Desktop.h"
#include "platform/ui/Ui.h"

UserMessages::UserMessages(int& argc, char** argv)
    : argc_(argc), argv_(argv), app_(std::make_unique<QCoreApplication>(argc_, argv_)) {}

UserMessages::~UserMessages() = default;

void UserMessages::show(const QString& text) {
    const QString record = qEnvironmentVariable("ORVALLE_CMD_MESSAGES");
    // A named file takes the message in place of any box, even when it cannot be opened.
    if (!record.isEmpty()) {
        QFile file(record);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write((Ui::ProgramTitle + QStringLiteral("\n") + text + QStringLiteral("\n\n")).toUtf8());
        return;
    }
    if (!Desktop::reachable()) return;
    // The plain application is destroyed before the widget one is made, as only one may exist at a
    // time.
    if (!qobject_cast<QApplication*>(app_.get())) {
        app_.reset();
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    Ui::msgBox(text, Ui::OkOnly + Ui::Exclamation, Ui::ProgramTitle);
}
