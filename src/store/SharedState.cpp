/*
 * Storage for the two program-wide paths declared in the header.
 */
#include "store/SharedState.h"

QString DatabasePath;
QString AtariFolder;
