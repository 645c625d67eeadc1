#pragma once

#include <QString>

class UserMessages;

// How each of our outside programs meets orvalle.ini as it starts.
namespace SettingsAtStart {

// False when the program must run nothing: orvalle.ini stands there but
// cannot be read. That is said on stderr, in orvalle-cmd.log and to the user
// (a box where the program shows boxes). [Drives] keys that name no drive
// letter are noted in the log. program names the lines ("orvalle-arcx").
bool usable(UserMessages& messages, const QString& program);

}  // namespace SettingsAtStart
