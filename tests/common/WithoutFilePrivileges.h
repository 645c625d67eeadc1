#pragma once

#include <functional>

// Runs work on a thread of its own that has given up the capabilities with
// which root passes over file modes, so that a file's mode applies as it does
// to any user (the rest of the test program keeps them). Returns false, with
// work not run, when they could not be given up.
bool runWithoutFilePrivileges(const std::function<void()>& work);
