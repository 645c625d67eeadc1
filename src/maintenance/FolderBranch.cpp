#include "maintenance/FolderBranch.h"

#include <sys/stat.h>

#include <QFile>
#include <algorithm>

bool FolderBranch::enter(const QString& hostFolder) {
    struct stat st;
    std::pair<quint64, quint64> id{0, 0};
    if (::stat(QFile::encodeName(hostFolder).constData(), &st) == 0) {
        id = {quint64(st.st_dev), quint64(st.st_ino)};
        if (std::find(branch_.begin(), branch_.end(), id) != branch_.end()) return false;
    }
    branch_.push_back(id);
    return true;
}
