#include "maintenance/frmUtility.h"

void frmUtility::cmdRebuild_Click() {}
