// Tells the preview which watched files changed, through inotify: the folder of each watched
// file (editors often save by writing a new file and renaming it over the old one, which a
// watch on the file itself would lose) and whole folder trees. Polled once per frame, never
// blocks.
#pragma once

#include <string>
#include <vector>

class FileWatcher
{
public:
    FileWatcher();
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // False (and a reason) when inotify is not available or the path cannot be watched.
    bool WatchFile(const std::string& path, std::string& error);
    // The folder and every folder below it, and those made later.
    bool WatchTree(const std::string& folder, std::string& error);

    // What changed since the last call (written, moved in, made or removed): the watched file's
    // path, or for a tree "tree" set and the changed file's path. Empty when nothing did.
    struct Change
    {
        std::string path;
        bool inTree = false;
    };
    const std::vector<Change>& Poll();

private:
    struct Watch
    {
        int descriptor;
        std::string folder;
        std::string file; // the one file wanted in the folder; empty for a tree
    };
    bool AddFolder(const std::string& folder, const std::string& file, std::string& error);

    int m_nFd = -1;
    std::vector<Watch> m_watches;
    std::vector<Change> m_changes;
    std::vector<char> m_buffer;
};
