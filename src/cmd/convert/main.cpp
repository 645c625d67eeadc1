// orvalle-convert: the picture converter that "Take Picture" starts as
// "i_view32.exe PICTURE /convert=JPEG".
#include <strings.h>

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "cmd/BatchInterpreter.h"
#include "cmd/SettingsAtStart.h"
#include "cmd/UserMessages.h"
#include "cmd/convert/ConvertArguments.h"
#include "cmd/convert/PictureConversion.h"
#include "platform/CommandLineOptions.h"
#include "platform/processes/FileSizeSignal.h"

namespace {

const char* const kUsage =
    "usage: orvalle-convert PICTURE /convert=FILE\n"
    "\n"
    "Converts the picture PICTURE (PNG, BMP, JPEG ...) into FILE, in the format\n"
    "that FILE's extension names (.jpg: JPEG). Both may be host paths or Windows\n"
    "paths (D:\\Atari\\snapshot.png); unquoted blanks in them are kept. FILE is\n"
    "written whole or not at all. When it cannot be (a missing or unreadable\n"
    "picture, a missing folder, a full drive), a message box says why, and a\n"
    "line in orvalle-cmd.log in the settings folder.\n"
    "Exit code 0 when FILE was written, 1 otherwise.\n";

// The pieces of the file to write may look like options ("Dash -X.jpg"):
// only the words before "/convert=" are read as options.
int optionsEnd(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (::strncasecmp(argv[i], "/convert=", 9) == 0) return i;
    return argc;
}

}  // namespace

int main(int argc, char** argv) {
    FileSizeSignal::takeOver();
    if (const int end = CommandLineOptions::check(optionsEnd(argc, argv), argv, kUsage); end >= 0) return end;
    UserMessages messages(argc, argv);
    if (!SettingsAtStart::usable(messages, QStringLiteral("orvalle-convert"))) return 1;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const ConvertArguments::Paths paths = ConvertArguments::parse(arguments);
    if (paths.source.isEmpty()) return CommandLineOptions::refuse(kUsage);

    const PictureConversion::Result result = PictureConversion::convert(paths.source, paths.target);
    if (result.ok) return 0;
    std::fprintf(stderr, "%s\n", result.problem.toLocal8Bit().constData());
    appendCmdLog(QStringLiteral("orvalle-convert: ") + result.problem + QStringLiteral("; nothing written"));
    // Started by "Take Picture" and not waited for: nobody else would tell.
    messages.show(result.message);
    return 1;
}
