/*
 * Fills the record once, at construction, from a single uname call, and throws rather than leave a
 * half-filled object.
 */
#include "display/SystemInformation.h"

#include "core/Exception.h"

#include <sys/utsname.h>

SystemInformation::SystemInformation() : m_nVersion(Unidentified), m_b64BitEmulation(false)
{
    struct utsname name;
    if (uname(&name) != 0)
        throw BadCallException("cannot retrieve OS version informations");
    m_description = String::Format("%s %s %s", name.sysname, name.release, name.machine);
}
