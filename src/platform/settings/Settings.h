#pragma once

#include <QString>

#include "platform/settings/IniFile.h"

// The settings folder and its orvalle.ini: $ORVALLE_CONFIG_DIR, else
// $XDG_CONFIG_HOME/orvalle, else ~/.config/orvalle.
namespace Settings {

QString folder();   // created on demand
QString iniPath();  // folder()/orvalle.ini

// The parsed orvalle.ini; read again when the file or the folder changes.
// A file that stands there but cannot be read keeps what was read before
// (nothing at the first reading), and iniError() says why.
const IniFile& ini();

// Why orvalle.ini, read now if it changed, could not be read: 0 when it was
// read or is not there (the defaults), else an errno for FileError::text.
int iniError();

// Forget what was read (tests change ORVALLE_CONFIG_DIR between cases).
void reload();

}  // namespace Settings
