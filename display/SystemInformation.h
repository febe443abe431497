// Operating-system version record. Linux has no code of its own in the version table, so the
// code stays at "not identified"; the uname text is kept for reference.
#pragma once

#include "core/String.h"
#include "core/Types.h"

class SystemInformation
{
public:
    static constexpr Int32 Unidentified = 9;

    // Throws BadCallException "cannot retrieve OS version informations" when uname fails.
    SystemInformation();

    Int32 GetVersion() const { return m_nVersion; }
    bool Is64BitEmulation() const { return m_b64BitEmulation; }
    // "sysname release machine", for example "Linux 6.1.0 x86_64".
    const String& GetDescription() const { return m_description; }

private:
    Int32 m_nVersion;
    bool m_b64BitEmulation;
    String m_description;
};
