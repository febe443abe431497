// A data loader recognises one kind of directory entry and turns its bytes into a
// resource handle for the resource manager.
#pragma once

#include "core/Types.h"
#include "resources/Handle.h"

class File;

class DataLoader
{
public:
    // The manager deletes its registered loaders through this interface.
    virtual ~DataLoader() = default;

    virtual Bool CanLoad(File& file) = 0;
    // A new heap handle owning the resource built from the entry.
    virtual BaseHandle* MakeHandle(File& file) = 0;
};
