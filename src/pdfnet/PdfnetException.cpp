/*
 * Keeps the message with uncopied file and function pointers, which must outlive the exception.
 */
#include "PdfnetException.h"

PdfnetException::PdfnetException(const QString &message, const char *file, int line,
                                 const char *function)
    : m_message(message)
    , m_file(file)
    , m_line(line)
    , m_function(function)
{ }
