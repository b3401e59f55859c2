#pragma once

#include <QString>

// Asks the user for the password of an encrypted PDF.
class PdfPasswordProvider
{
public:
    virtual ~PdfPasswordProvider();

    // Sets *ok to true when the user gave a password, to false when the
    // user cancelled.
    virtual QString requestPassword(const QString &filePath, bool *ok) = 0;
};
