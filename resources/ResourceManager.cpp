/*
 * Turns names into typed handles in two steps. LoadResource finds a file in the directory, takes
 * the first loader that accepts it and stores the handle that loader makes; Lookup, behind both
 * getters, later finds the entry and copies the handle out. The directory and the loaders must
 * therefore be in place before loading, and a getter does not load a missing name itself.
 */
#include "resources/ResourceManager.h"

#include "core/Exception.h"
#include "files/Directory.h"
#include "files/File.h"

#include <memory>

ResourceManagerContent::ResourceManagerContent() : m_directory(nullptr)
{
}

ResourceManagerContent::~ResourceManagerContent()
{
    delete m_directory;
    for (DataLoader* loader : m_loaders)
        delete loader;
    m_loaders.Clear();
    m_resources.Clear();
}

Bool ResourceManagerContent::SetDirectory(const Directory& directory)
{
    // Copied before the old one is deleted, so a copy that throws leaves the previous directory in
    // use.
    Directory* copy = new Directory(directory);
    delete m_directory;
    m_directory = copy;
    return true;
}

Vector<DataLoader*>& ResourceManagerContent::GetLoaders()
{
    return m_loaders;
}

void ResourceManagerContent::LoadResource(const String& name)
{
    if (m_directory == nullptr)
        throw LogicException(String("Cannot load the resource ") + name + ": no directory is set");

    std::unique_ptr<File> file(m_directory->FindFile(name + "[.]*"));
    if (!file)
        return;

    DataLoader* chosen = nullptr;
    for (DataLoader* loader : m_loaders)
    {
        if (loader->CanLoad(*file))
        {
            chosen = loader;
            break;
        }
    }
    if (chosen == nullptr)
    {
        throw RunTimeException(String("Cannot find any loader for the resource ") +
                               file->GetAbsolutePath());
    }

    std::unique_ptr<BaseHandle> handle(chosen->MakeHandle(*file));
    file.reset();
    // Release comes after Add: should Add throw, the unique_ptr still deletes the handle.
    // Afterwards the table holds the bare pointer, which Clear deletes.
    m_resources.Add(name, handle.get());
    handle.release();
}

template <class T>
Handle<T> ResourceManagerContent::Lookup(const String& name)
{
    auto found = m_resources.Find(name);
    if (found == m_resources.End())
        return Handle<T>();
    Handle<T>* handle = dynamic_cast<Handle<T>*>(found->value);
    return handle != nullptr ? *handle : Handle<T>();
}

Handle<Texture> ResourceManagerContent::GetTexture(const String& name)
{
    return Lookup<Texture>(name);
}

Handle<String> ResourceManagerContent::GetString(const String& name)
{
    return Lookup<String>(name);
}

void ResourceManagerContent::Clear()
{
    for (auto& entry : m_resources)
        delete entry.value;
    m_resources.Clear();
    for (DataLoader* loader : m_loaders)
        delete loader;
    m_loaders.Clear();
    delete m_directory;
    // Null makes a later LoadResource throw and the destructor's delete do nothing.
    m_directory = nullptr;
}
