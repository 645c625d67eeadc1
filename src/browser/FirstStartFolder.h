#pragma once

#include <QString>

// The first start's answer to the folder question, made into the Atari folder
// that is stored. Kept apart from the window so that every kind of answer can
// be tried without one.
namespace FirstStartFolder {

struct Answer {
    // The folder as stored: blanks around it removed, a host path in its
    // drive-letter form, ending in "\". Empty when nothing was answered (or
    // blanks only) and when the answer is refused.
    QString folder;
    // Why the answer cannot be taken, for a message box; empty otherwise.
    QString refusal;
};

// A host path (absolute, or beginning with "~") is taken through the drive
// map ("/home/you/Atari" -> "D:\Atari\" with D: at /home/you); it is refused
// when no drive covers it or when one of its names cannot stand in a
// drive-letter path. A drive-letter folder ("E:\Games", "E:") is kept as
// typed. Anything else (a bare name, a relative path, a digit or symbol in
// place of the drive letter) is refused, and so is a folder holding a line
// break or a double quote, a folder on a drive that the drive map lacks,
// and one whose path holds "__" (which the scans leave out).
Answer fromAnswer(const QString& answer);

}  // namespace FirstStartFolder
