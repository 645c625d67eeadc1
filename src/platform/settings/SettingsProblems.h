#pragma once

#include <QString>

// What is wrong with orvalle.ini, said by each program as it starts.
namespace SettingsProblems {

// orvalle.ini stands there but cannot be read: the message naming it and
// the reason; empty when it was read or is not there. Run on the defaults,
// a drive letter could point at another folder than the user's, so a
// program that gets this message runs nothing.
QString unreadable();

// The [Drives] keys that name no drive letter: one message naming them,
// said once at the start; empty when there are none. The program goes on
// without them.
QString ignoredDriveKeys();

}  // namespace SettingsProblems
