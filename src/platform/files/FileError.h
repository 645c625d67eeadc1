#pragma once

#include <QString>
#include <cerrno>

// The failures of the file layer, as errno values, and their words for the
// user. Besides the system's own, the walls refuse with errno values that no
// file call of ours gives, so that each keeps its own words.
//
// ELOOP keeps one meaning here: a link stands at a name that is not
// followed (a lock file, the log, a name a walk must not leave through).
namespace FileError {

// A FIFO, a socket or a device where a plain file is wanted.
inline constexpr int NotPlain = ENOSTR;
// A link, or a chain of them, that leads to no file.
inline constexpr int BrokenLink = ENOLINK;
// A chain of links that leads round in a loop (or is too long to follow).
inline constexpr int LinkLoop = ELNRNG;

// A failure as the end of a sentence for the user ("... cannot be read
// (%1)"): strerror, with the walls' own words.
QString text(int error);

}  // namespace FileError
