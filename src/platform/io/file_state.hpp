#pragma once
#include <sys/stat.h>

// Whether two stats of a path show the same file or folder in the same state: the same one
// (device and inode), of the same kind and size, last changed at the same moments. Making,
// removing or renaming a file in a folder changes the folder's times; rewriting a file, or
// changing who may read it, changes its own.
inline bool looksTheSame(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mode == b.st_mode && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}
