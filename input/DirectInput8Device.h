// The process-wide input system, created once at engine start and released when the engine
// terminates (and again, harmlessly, when the singleton dies at exit).
#pragma once

#include "core/Singleton.h"
#include "core/Types.h"

class InputSystem;

class DirectInput8DeviceContent
{
public:
    DirectInput8DeviceContent() = default;
    DirectInput8DeviceContent(const DirectInput8DeviceContent&) = delete;
    DirectInput8DeviceContent& operator=(const DirectInput8DeviceContent&) = delete;
    ~DirectInput8DeviceContent();

    // Does nothing when the interface exists already. Throws RunTimeException
    // "cannot create DirectInput8 device" when the input system cannot start.
    void Create();

    // Gives up the interface; the field is cleared first, so a second call does nothing. Throws
    // RunTimeException "cannot release DirectInput8 device" when devices still hold it (the
    // interface then lives on until the last of them is released).
    void Release();

    // Null until created.
    InputSystem* GetInterface() const { return m_pInterface; }

private:
    InputSystem* m_pInterface = nullptr;
};

inline unsigned int GetLongevity(DirectInput8DeviceContent*)
{
    return 1;
}

using DirectInput8Device = Singleton<DirectInput8DeviceContent>;
