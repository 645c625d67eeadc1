#pragma once

#include <QString>

// Program-wide state set at start-up.
extern QString DatabasePath;  // Windows path of Atari.mdb: working directory & "\Atari.mdb"
extern QString AtariFolder;   // the Atari root folder as stored in Config.AtariDir
