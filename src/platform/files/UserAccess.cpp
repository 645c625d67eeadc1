#include "platform/files/UserAccess.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

namespace UserAccess {

bool writable(const struct stat& st) {
    const uid_t user = ::geteuid();
    if (user == 0) return st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH);
    if (st.st_uid == user) return st.st_mode & S_IWUSR;
    if (st.st_gid == ::getegid()) return st.st_mode & S_IWGRP;
    // The process's groups do not change while it runs; ask once, not per file.
    static const std::vector<gid_t> groups = [] {
        std::vector<gid_t> list(size_t(std::max(0, ::getgroups(0, nullptr))));
        const int count = list.empty() ? 0 : ::getgroups(int(list.size()), list.data());
        list.resize(size_t(std::max(0, count)));
        return list;
    }();
    if (std::find(groups.begin(), groups.end(), st.st_gid) != groups.end()) return st.st_mode & S_IWGRP;
    return st.st_mode & S_IWOTH;
}

}  // namespace UserAccess
