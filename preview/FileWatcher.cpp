/*
 * Turns inotify events into a short list of changed paths, asked for by Poll and never waited for.
 * WatchFile and WatchTree both register folders through AddFolder; a watch with a file name lets
 * only that name through, and one without reports whatever is not filtered out as an editor's
 * leftovers. Poll drains the descriptor, matches each event to its watch by descriptor number and
 * lists each path once. The returned list is a member that the next Poll clears, so callers must
 * use it before then.
 */
#include "preview/FileWatcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace
{
const uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MODIFY;
const uint32_t kFolderEvents = kFileEvents | IN_DELETE_SELF | IN_MOVE_SELF;
} // namespace

FileWatcher::FileWatcher() : m_buffer(64 * 1024)
{
    m_nFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

FileWatcher::~FileWatcher()
{
    if (m_nFd >= 0)
        close(m_nFd);
}

bool FileWatcher::AddFolder(const std::string& folder, const std::string& file, std::string& error)
{
    if (m_nFd < 0)
    {
        error = std::string("inotify is not available: ") + std::strerror(errno);
        return false;
    }
    const int descriptor = inotify_add_watch(m_nFd, folder.c_str(), kFolderEvents);
    if (descriptor < 0)
    {
        error = "cannot watch " + folder + ": " + std::strerror(errno);
        return false;
    }
    m_watches.push_back(Watch{descriptor, folder, file});
    return true;
}

bool FileWatcher::WatchFile(const std::string& path, std::string& error)
{
    const std::filesystem::path file(path);
    // The path needs a folder part: a bare file name has an empty parent, which inotify cannot
    // watch.
    return AddFolder(file.parent_path().string(), file.filename().string(), error);
}

bool FileWatcher::WatchTree(const std::string& folder, std::string& error)
{
    // Only the top folder decides the result; a folder below it that cannot be watched leaves its
    // message in error but does not stop the walk.
    if (!AddFolder(folder, "", error))
        return false;
    std::error_code code;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, code);
         !code && it != std::filesystem::recursive_directory_iterator(); it.increment(code))
        if (it->is_directory(code))
            AddFolder(it->path().string(), "", error);
    return true;
}

const std::vector<FileWatcher::Change>& FileWatcher::Poll()
{
    m_changes.clear();
    if (m_nFd < 0)
        return m_changes;
    for (;;)
    {
        const ssize_t got = read(m_nFd, m_buffer.data(), m_buffer.size());
        // The descriptor does not block, so an empty queue makes read return -1, which ends the
        // loop as the normal case.
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;)
        {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(&m_buffer[at]);
            // Events vary in length: the name's field, padding included, follows the fixed header.
            // Stepping forward before the tests below lets each continue go on to the next event.
            at += ssize_t(sizeof(inotify_event) + event->len);
            const auto watch =
                std::find_if(m_watches.begin(), m_watches.end(),
                             [event](const Watch& w) { return w.descriptor == event->wd; });
            // An event without a name concerns the watched folder itself, not a file in it.
            if (watch == m_watches.end() || event->len == 0)
                continue;
            const std::string name = event->name;
            if (!watch->file.empty())
            {
                // Only the watched file; a save by rename shows as a move to its name.
                if (name != watch->file || !(event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)))
                    continue;
            }
            // Editors' swap and backup files are not content.
            else if (name.empty() || name[0] == '.' || name.back() == '~' ||
                     name.find(".sw") != std::string::npos)
                continue;
            const std::string path = watch->folder + "/" + name;
            if (watch->file.empty() && (event->mask & IN_ISDIR) && (event->mask & IN_CREATE))
            {
                std::string ignored;
                WatchTree(path, ignored);
            }
            if (watch->file.empty() && (event->mask & IN_MODIFY))
                continue; // the close that ends the write follows
            // One save can raise several events, so a path already listed is not added again.
            const bool known = std::any_of(m_changes.begin(), m_changes.end(),
                                           [&](const Change& c) { return c.path == path; });
            if (!known)
                m_changes.push_back(Change{path, watch->file.empty()});
        }
    }
    return m_changes;
}
