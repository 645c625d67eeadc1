#include "maintenance/frmUtility.h"

// "Remove Duplicates" stays disabled: deleting files by the names of their
// copies is not offered to the user. The operations themselves are in
// maintenance/DuplicateFinder.h.
void frmUtility::Command1_Click() {}
