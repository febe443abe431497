// The resource manager: resource names given by scripts become loaded objects shared by
// name. It reads from one data directory, asks its loaders in registration order and keeps
// every loaded resource until the process ends.
#pragma once

#include "core/Map.h"
#include "core/Singleton.h"
#include "core/String.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "resources/DataLoader.h"
#include "resources/Handle.h"

class Directory;
class Texture;

class ResourceManagerContent
{
public:
    ResourceManagerContent();
    // Deletes the directory and the loaders but not the loaded resources: textures must not
    // be released once the rendering context is gone, so they stay until the process ends.
    ~ResourceManagerContent();
    ResourceManagerContent(const ResourceManagerContent&) = delete;
    ResourceManagerContent& operator=(const ResourceManagerContent&) = delete;

    // Keeps a private copy of directory (replacing the previous one); returns true.
    Bool SetDirectory(const Directory& directory);
    // Register with AddUnique; the manager owns and deletes registered loaders.
    Vector<DataLoader*>& GetLoaders();

    // Loads the first directory entry matching name + "[.]*" as a whole regular expression
    // with the first loader that accepts it, and appends it to the table (loading a name
    // twice keeps both entries; lookups return the first). No matching entry: nothing
    // happens. Throws RunTimeException "Cannot find any loader for the resource <path>"
    // when no loader accepts the entry, LogicException when no directory is set.
    void LoadResource(const String& name);

    // A copy of the first entry of that name (case-sensitive); an empty handle when there
    // is none or when the entry holds another kind of resource.
    Handle<Texture> GetTexture(const String& name);
    Handle<String> GetString(const String& name);

    // Forgets everything: the directory, the loaders and the table, releasing the table's
    // share of every resource. For tests, and for a shutdown made while the rendering
    // context is still current.
    void Clear();

private:
    template <class T>
    Handle<T> Lookup(const String& name);

    Map<String, BaseHandle*> m_resources;
    Directory* m_directory;
    Vector<DataLoader*> m_loaders;
};

inline unsigned int GetLongevity(ResourceManagerContent*)
{
    return 90;
}

typedef Singleton<ResourceManagerContent> ResourceManager;
