#pragma once

#include "platform/IniFile.h"

#include <QString>

// The settings folder and its orvalle.ini: $ORVALLE_CONFIG_DIR, else
// $XDG_CONFIG_HOME/orvalle, else ~/.config/orvalle.
namespace Settings {

QString folder();   // created on demand
QString iniPath();  // folder()/orvalle.ini

// The parsed orvalle.ini; read again when the file or the folder changes.
const IniFile& ini();

// Forget what was read (tests change ORVALLE_CONFIG_DIR between cases).
void reload();

}  // namespace Settings
