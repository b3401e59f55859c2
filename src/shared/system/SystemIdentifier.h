#pragma once

#include <QString>

// The identifier of this installation, sent with web queries.
class SystemIdentifier
{
public:
    enum Format { InstallIdFormat = 0 };

    // Read from the setting "installIdentifier", or made and stored there on
    // first use; the same text for the whole run. Safe from any thread.
    static QString installId();
    // installId for InstallIdFormat, empty for any other format.
    static QString identifier(int format);
};
