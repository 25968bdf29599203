#pragma once

#include <QString>

// The maker's web address, shown on the main window, the entry screen and in Help.
inline QString makerWebAddress()
{
    return QStringLiteral("www.tavrolet.example");
}

inline QString applicationTitle()
{
    return QStringLiteral("Tavrolet");
}
