#pragma once

#include <QString>

// A failure inside the PDF layer: a call into the PDF library that did not
// give what it should, or a damaged structure in the file. Thrown by the
// layer's own calls; each operation catches it at its boundary and logs it
// through PdfnetQtTools::handleException.
class PdfnetException
{
public:
    PdfnetException(const QString &message, const char *file, int line, const char *function);

    QString message() const { return m_message; }
    const char *fileName() const { return m_file; }
    int lineNumber() const { return m_line; }
    const char *function() const { return m_function; }

private:
    QString m_message;
    const char *m_file;
    int m_line;
    const char *m_function;
};

#define PDFNET_THROW(message) throw PdfnetException((message), __FILE__, __LINE__, Q_FUNC_INFO)
